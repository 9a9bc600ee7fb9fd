/*
 * Chooses the program's data folder and creates it with its Conf, Base, Report and Help
 * subfolders. resolve_data_dir takes the first of these: a non-empty option, VANTORQ_DATA_DIR,
 * XDG_DATA_HOME/vantorq, HOME/.local/share/vantorq, or vantorq-data under the working directory.
 * ensure_data_dir then creates each folder in turn.
 */
#include "shell/data_folders.hpp"
#include "util/system_error_text.hpp"

#include <cstdlib>
#include <system_error>

namespace vq::shell {
namespace {
std::optional<std::filesystem::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset, so the search moves on to the next choice.
  if (!v || !*v) return std::nullopt;
  return std::filesystem::path(v);
}
}  // namespace

std::filesystem::path resolve_data_dir(const std::optional<std::filesystem::path>& option) {
  if (option && !option->empty()) return *option;
  if (auto p = env_path("VANTORQ_DATA_DIR")) return *p;
  if (auto p = env_path("XDG_DATA_HOME")) return *p / "vantorq";
  if (auto p = env_path("HOME")) return *p / ".local" / "share" / "vantorq";
  return std::filesystem::current_path() / "vantorq-data";
}

Result<> ensure_data_dir(const std::filesystem::path& dir) {
  for (const char* sub : {"", "Conf", "Base", "Report", "Help"}) {
    const auto p = *sub ? dir / sub : dir;
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    // The is_directory check also refuses a path that already exists as something other than a
    // folder.
    if (ec || !std::filesystem::is_directory(p))
      return fail("Не удалось создать папку " + p.string() + (ec ? ": " + system_error_text(ec) : ""));
  }
  return {};
}

}  // namespace vq::shell
