/*
 * Adds the "usb" command and its two subcommands: "list" prints the USB devices that could be the
 * panel, marks those whose id is among the configured ones and ends with the ids in use and their
 * source; "udev-rule" prints udev rules for the configured ids. Each subcommand's callback only
 * stores its work in `action`, to be run after parsing. Because the lambdas capture `options` and
 * `action` by reference, both must outlive the parsed app.
 */
#include <algorithm>
#include <cstdio>

#include "cli/commands.hpp"
#include "link/usb_device_list.hpp"
#include "link/usb_udev_rule.hpp"
#include "util/terminal_text.hpp"

namespace vq::cli {
namespace {

// A failure to read the configured ids does not stop the listing. The devices are then searched
// with no configured ids, and the error text is printed where the ids would be. Only a failure of
// the device search itself ends in report_failure.
int list(const GlobalOptions& options) {
  const auto configured = configured_usb_ids(options);
  auto found = link::list_usb_candidates(configured ? configured->ids : std::vector<link::UsbId>{});
  if (!found) return report_failure(found.error());
  // Stays false for every device when the ids could not be read, so no line gets the marker.
  auto is_configured = [&](const link::UsbId& id) {
    return configured && std::find(configured->ids.begin(), configured->ids.end(), id) != configured->ids.end();
  };
  if (found->empty()) std::printf("%s\n", std::string(link::kTextNoUsbCandidates).c_str());
  for (const auto& c : *found)
    std::printf("%s%s\n", terminal_safe(c.describe()).c_str(), is_configured(c.id) ? "  [прибор]" : "");
  // What the panel is looked for by, so that a mismatch shows at a glance.
  if (!configured)
    std::printf("USB-идентификаторы прибора: %s\n", terminal_safe(configured.error().text).c_str());
  else if (configured->ids.empty())
    std::printf("%s\n", std::string(link::kTextNoUsbIds).c_str());
  else
    std::printf("USB-идентификаторы прибора: %s (%s)\n", link::usb_ids_text(configured->ids).c_str(),
                link::usb_id_source_name(configured->source).c_str());
  return 0;
}

int udev_rule(const GlobalOptions& options) {
  auto configured = configured_usb_ids(options);
  if (!configured) return report_failure(configured.error());
  // An empty id list is reported as a failure, with the same text that list prints, rather than
  // printing no rule at all.
  if (configured->ids.empty()) return report_failure(Error{0, std::string(link::kTextNoUsbIds), {}});
  std::fputs(link::udev_rules(configured->ids).c_str(), stdout);
  return 0;
}

}  // namespace

void add_usb_command(CLI::App& app, const GlobalOptions& options, Action& action) {
  auto* usb = app.add_subcommand("usb", "Прибор на USB: возможные устройства и правило udev");
  // Exactly one of "list" or "udev-rule" must follow, so a bare "usb" is rejected by the parser.
  usb->require_subcommand(1);
  usb->add_subcommand("list",
                      "Устройства USB, которые могут быть прибором (интерфейс производителя с одной конечной точкой "
                      "bulk OUT и одной bulk IN): идентификаторы, путь на шине, изготовитель и изделие, может ли этот "
                      "пользователь их открыть")
      ->callback([&options, &action] { action = [&options] { return list(options); }; });
  usb->add_subcommand("udev-rule",
                      "Показать правило udev для заданных идентификаторов (--usb-id, VANTORQ_USB_IDS или настройки программы)")
      ->callback([&options, &action] { action = [&options] { return udev_rule(options); }; });
}

}  // namespace vq::cli
