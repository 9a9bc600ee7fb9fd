/*
 * Saves and loads configuration files around memory::save_configuration and load_configuration,
 * adding the progress, status and trace lines the window shows. On save, page list entry 14 is
 * copied into the service page image first. On load, telephone_channel_cleanup and then
 * pages_to_page_list run on the loaded configuration.
 */
#include "settings/config_files.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "memory/config_file.hpp"
#include "settings/full_transfer.hpp"
#include "shell/messages.hpp"

namespace vq::settings {
namespace {

std::string now_text() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

}  // namespace

Result<> save_settings_file(memory::Configuration& config, const std::filesystem::path& file,
                            link::Progress* progress, link::Trace* trace) {
  link::trace_line(trace, "Saving...");
  if (progress) progress->percent(0);
  link::status_message(progress, 15075);
  link::trace_line(trace, "Start saving file - " + now_text());

  // The window has stored its service page into page-list entry 14 (StoreServicePage).
  auto& service = config.page(memory::PageId::service);
  const auto& entry = config.page_list_entry(memory::PageId::service);
  // The two recipient bytes are read before the copy overwrites the image and are put back after
  // it, so from the image only they survive. If the entry is shorter than the image, the image's
  // tail is kept too.
  const std::uint8_t sim_notices = service.byte_at(memory::kSimNoticeRecipients);
  const std::uint8_t test_notices = service.byte_at(memory::kTestNoticeRecipients);
  auto d = service.data();
  std::copy_n(entry.data.begin(), std::min<std::size_t>(d.size(), entry.data.size()), d.begin());
  service.set_byte(memory::kSimNoticeRecipients, sim_notices);
  service.set_byte(memory::kTestNoticeRecipients, test_notices);

  auto saved = memory::save_configuration(config, file, progress);
  link::trace_line(trace, "End saving file - " + now_text());
  if (progress) progress->percent(0);
  // Progress is reset whether or not saving worked; the final status message follows only success.
  if (!saved) return saved;
  link::status_message(progress, 15077);
  return {};
}

Result<> open_settings_file(memory::Configuration& config, const std::filesystem::path& file,
                            link::Progress* progress, link::Trace* trace) {
  link::trace_line(trace, "Loading...");
  if (progress) progress->percent(0);
  link::status_message(progress, 15078);
  auto loaded = memory::load_configuration(config, file, progress);
  // On failure the follow-up steps are skipped and the configuration stays as load_configuration
  // left it.
  if (!loaded) {
    if (progress) progress->percent(0);
    return loaded;
  }
  telephone_channel_cleanup(config);
  pages_to_page_list(config);
  link::trace_line(trace, "loading from file...");
  // The window fills its service page from page-list entry 14 (FillServicePage).
  link::status_message(progress, 15079);
  if (progress) progress->percent(0);
  return {};
}

}  // namespace vq::settings
