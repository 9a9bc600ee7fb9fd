/*
 * Reads and writes the user's settings as an INI file with a single [System] section.
 * load_preferences fills a Preferences from that section, using a per-key default for any missing
 * key. save_preferences rewrites only [System] and carries over the comment lines before the first
 * section and every other section. preferences_path puts the file beside the program in portable
 * mode and under the user configuration folder otherwise. Language codes and the USB id line pass
 * through the same filters on load and on save.
 */
#include "shell/preferences.hpp"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>

#include "memory/ini_file.hpp"
#include "util/atomic_file.hpp"
#include "util/system_error_text.hpp"

namespace vq::shell {
namespace {

constexpr std::string_view kSection = "System";
// Size limit handed to read_whole_file, together with its too-large message, when save_preferences
// reads the existing file.
constexpr std::uint64_t kMaxPreferencesSize = 1u << 20;

// A non-empty XDG_CONFIG_HOME wins, then HOME/.config. With neither set, the current directory is
// used, so the file ends up at ./vantorq/vantorq.ini.
std::filesystem::path config_home() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config";
  return std::filesystem::current_path();
}

// ASCII-only case-insensitive comparison, so a header written as [system] or [SYSTEM] is still
// taken as the section being replaced.
bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Trailing carriage returns go too, so lines from a file with CRLF endings compare and re-save
// like LF lines.
std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// A language code is a short code of letters; anything else falls back to Russian.
std::string clean_language(std::string_view code) {
  // Examples: "en" stays "en" with its case kept, "pt-BR" becomes "RU" because of the hyphen, and
  // "" or the nine-letter "ENGLISHUS" become "RU".
  if (code.empty() || code.size() > 8) return "RU";
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return "RU";
  return std::string(code);
}

// A value never spills into a line of its own.
std::string one_line(std::string_view value) {
  // CR and LF are removed rather than replaced, so "1234\n5678" becomes "12345678", and the result
  // is then trimmed.
  std::string out;
  for (char c : value)
    if (c != '\n' && c != '\r') out += c;
  return trim(out);
}

}  // namespace

// Portable mode keeps vantorq.ini next to the executable named by program_path; otherwise it lives
// in a vantorq subfolder of config_home().
std::filesystem::path preferences_path(const std::filesystem::path& program_path, bool portable) {
  if (portable) return program_path.parent_path() / "vantorq.ini";
  return config_home() / "vantorq" / "vantorq.ini";
}

Preferences load_preferences(const std::filesystem::path& file) {
  Preferences p;
  auto ini = memory::IniFile::load(file);
  // A file that is missing or that IniFile cannot load yields a default-constructed Preferences,
  // not an error.
  if (!ini) return p;
  p.show_all_soft = ini->read_integer(kSection, "ShowAllSoft", 1) != 0;
  p.default_mode = static_cast<int>(ini->read_integer(kSection, "DefaultMode", 0));
  // The default is the DefaultMode just read, so a file without DefaultSystem gets the same value
  // for both.
  p.default_system = static_cast<int>(ini->read_integer(kSection, "DefaultSystem", p.default_mode));
  p.language = clean_language(ini->read_string(kSection, "Language", "RU"));
  p.first_run = ini->read_integer(kSection, "FirstRun", 1) != 0;
  p.usb_ids = trim(ini->read_string(kSection, "UsbIds", ""));
  return p;
}

Result<> save_preferences(const std::filesystem::path& file, const Preferences& prefs) {
  // Keep every line outside [System] as it stands; [System] is written afresh.
  std::string preamble;  // comments before the first section stay on top
  std::string kept;
  std::error_code ec;
  // A missing file is not an error: nothing is carried over and a fresh file is written.
  if (std::filesystem::exists(file, ec)) {
    auto old = read_whole_file(file, "файл настроек", kMaxPreferencesSize, "Файл настроек слишком большой: ");
    if (!old) return std::unexpected(old.error());
    std::istringstream in(std::string(old->begin(), old->end()));
    std::string line;
    bool in_system = false;
    bool in_preamble = true;
    while (std::getline(in, line)) {
      const std::string t = trim(line);
      // After trimming, a line starting with [ and ending with ] is a header; every following line
      // belongs to that section until the next header.
      if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        in_system = ieq(t.substr(1, t.size() - 2), kSection);
        in_preamble = false;
      }
      // Blank lines are dropped from both the preamble and the kept sections, and each kept line
      // is written back trimmed, so "  ; note  " becomes "; note".
      if (in_preamble) {
        if (!t.empty()) preamble += t + "\n";
      } else if (!in_system && !t.empty()) {
        kept += t + "\n";
      }
    }
  }
  std::ostringstream out;
  out << preamble << "[System]\n"
      << "ShowAllSoft=" << (prefs.show_all_soft ? 1 : 0) << "\n"
      << "DefaultMode=" << prefs.default_mode << "\n"
      << "DefaultSystem=" << prefs.default_system << "\n"
      << "Language=" << clean_language(prefs.language) << "\n"
      << "FirstRun=" << (prefs.first_run ? 1 : 0) << "\n";
  // UsbIds is written only when non-empty, so clearing it removes the key and a later load reads
  // the "" default.
  if (const std::string ids = one_line(prefs.usb_ids); !ids.empty()) out << "UsbIds=" << ids << "\n";
  if (!kept.empty()) out << "\n" << kept;

  // The folder may not exist yet on a first save, so it is created before the file.
  std::filesystem::create_directories(file.parent_path(), ec);
  // create, write_all and commit run in that order; each runs only if the previous one returned 0,
  // and the first nonzero code becomes the error message.
  PendingFile pending(file);
  const std::string text = out.str();
  int err = pending.create();
  if (err == 0) err = pending.write_all(text);
  if (err == 0) err = pending.commit();
  if (err != 0) return fail("Не удалось записать файл настроек " + file.string() + ": " + system_error_text(err));
  return {};
}

}  // namespace vq::shell
