/*
 * Keeps the list of firmware files shown for writing. A folder scan adds every regular, non-link
 * file whose name matches a mask, sorted and with its header read. A file whose header cannot be
 * read is reported as skipped rather than failing the scan. Single files come from the open dialog
 * or a drop; they are refused on a duplicate name and carry their full version text and their own
 * folder. Each row formats its own size and write time for display.
 */
#include "firmware/catalogue.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "shell/messages.hpp"
#include "util/system_error_text.hpp"

namespace vq::firmware {
namespace fs = std::filesystem;
namespace {

// Folds ASCII letters only; any other byte is compared as it is.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// '?' matches one character and '*' matches any run, including an empty one; letters compare
// without case. For example, "517*.tsk" matches "517A.TSK".
bool glob(std::string_view mask, std::string_view name) {
  // Iterative matcher with one back-tracking point: linear enough for file names.
  std::size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && fold(mask[m]) == fold(name[n])))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch after a star, the star takes one more character and matching retries from
      // the character after the star.
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

Error message_error(int id) { return Error{id, shell::msg(id), {}}; }

// For example, "fw/./" becomes "fw". A root path has no relative part, so it keeps its separator.
fs::path without_trailing_separator(const fs::path& folder) {
  fs::path p = folder.lexically_normal();
  if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
  return p;
}

// One row as the open dialog and a drop add it: three version numbers, the file's own folder.
Result<CatalogueRow> hand_added_row(const fs::path& file) {
  auto header = read_header(file);
  if (!header) return std::unexpected(header.error());
  std::error_code ec;
  CatalogueRow row;
  row.name = file.filename().string();
  // Uses the full version text, while folder scans use model_version_text.
  row.version_text = full_version_text(*header);
  row.size = fs::file_size(file, ec);
  if (ec) return fail(ErrorKind::io, "Не удалось открыть файл ПО: " + file.string(), system_error_text(ec));
  row.written = fs::last_write_time(file, ec);
  row.folder = without_trailing_separator(fs::absolute(file, ec).parent_path());
  return row;
}

}  // namespace

std::string CatalogueRow::size_text() const { return std::to_string(size) + shell::msg(15028); }

std::string CatalogueRow::date_text() const {
  const auto sys = std::chrono::file_clock::to_sys(written);
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
  std::tm local{};
  localtime_r(&t, &local);
  return stamp_text(local);
}

// A time of exactly 00:00:00 shows the date alone; any other time shows date and time.
std::string stamp_text(const std::tm& local) {
  char buf[32];
  const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  std::strftime(buf, sizeof buf, midnight ? "%d.%m.%Y" : "%d.%m.%Y %H:%M:%S", &local);
  return buf;
}

// A mask ending in ".*" also matches names without any extension; for example, "517*.*" matches
// "517A".
bool mask_matches(std::string_view mask, std::string_view name) {
  if (glob(mask, name)) return true;
  return mask.ends_with(".*") && glob(mask.substr(0, mask.size() - 2), name);
}

bool Catalogue::has_name(std::string_view name) const {
  return std::any_of(rows_.begin(), rows_.end(), [&](const CatalogueRow& r) { return r.name == name; });
}

ListReport Catalogue::list_soft_files(const fs::path& base, std::string_view mask, int start_mode) {
  ListReport report;
  // Only the device-firmware start mode lists files; any other mode returns an empty report.
  if (start_mode != kDeviceFirmwareMode) return report;
  const fs::path folder = without_trailing_separator(base);

  std::vector<fs::directory_entry> found;
  std::error_code ec;
  // The scan stops at the first iteration error, keeping the entries found before it.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Symbolic links are left out as the original search left out reparse points.
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    if (mask_matches(mask, it->path().filename().string())) found.push_back(*it);
  }
  // A stable order whatever the file system returns: by name, letters folded, then exactly.
  const auto key = [](const fs::directory_entry& e) {
    std::string name = e.path().filename().string(), folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), fold);
    return std::pair{folded, name};
  };
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });

  for (const auto& entry : found) {
    auto header = read_header(entry.path());
    if (!header) {
      // A bad header is recorded and the scan continues with the next file.
      report.skipped.push_back(header.error());
      continue;
    }
    CatalogueRow row;
    row.name = entry.path().filename().string();
    row.version_text = model_version_text(*header);
    row.size = entry.file_size(ec);
    row.written = entry.last_write_time(ec);
    row.folder = folder;
    rows_.push_back(std::move(row));
    ++report.added;
  }
  return report;
}

ListReport Catalogue::list_all_soft_files(const fs::path& base, int start_mode) {
  ListReport all;
  // Runs one scan per mask and sums the added counts and skipped errors.
  for (auto mask : kShowAllMasks) {
    auto one = list_soft_files(base, mask, start_mode);
    all.added += one.added;
    all.skipped.insert(all.skipped.end(), one.skipped.begin(), one.skipped.end());
  }
  return all;
}

Result<> Catalogue::add_file(const fs::path& file) {
  // Duplicates are detected by file name only, whatever the folder.
  if (has_name(file.filename().string())) return fail(message_error(15031));
  auto row = hand_added_row(file);
  if (!row) return std::unexpected(row.error());
  rows_.push_back(std::move(*row));
  return {};
}

// Stops at the first refused file; files added before it stay in the catalogue.
Result<> Catalogue::add_dropped(std::span<const fs::path> files) {
  for (const auto& file : files) {
    // Case matters: ".TSK" is refused like any other extension.
    if (file.extension().string() != ".tsk") return fail(message_error(15269));
    if (auto r = add_file(file); !r) return r;
  }
  return {};
}

}  // namespace vq::firmware
