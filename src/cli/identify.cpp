/*
 * Registers the identify subcommand. Its callback only stores a deferred action, run after
 * parsing, which opens the link and finds the panel byte-wise. The action then prints either one
 * identification line or a JSON document with the name, type, platform, dotted firmware string,
 * version array and link name.
 */
#include <cstdio>

#include "cli/commands.hpp"
#include "cli/json_output.hpp"
#include "link/system_search.hpp"

namespace vq::cli {

void add_identify_command(CLI::App& app, const GlobalOptions& options, Action& action) {
  auto* cmd = app.add_subcommand("identify", "Найти прибор и показать его тип и версию ПО");
  // Static because the stored action reads the flag after this function has returned.
  static bool json = false;
  cmd->add_flag("--json", json, "То же в виде документа JSON");
  cmd->callback([&options, &action] {
    action = [&options]() -> int {
      auto ctx = Context::open(options);
      if (!ctx) return report_failure(ctx.error());
      auto found = link::connect_panel((*ctx)->session(), link::SearchKind::byte_wise);
      if (!found) return report_failure(found.error());
      if (!json) {
        std::printf("%s\n", link::identification_line(*found).c_str());
        return 0;
      }
      // The three version parts are copied to int once, so the dotted string and the array agree;
      // parts 2, 4, 7 give "2.4.7" and [2,4,7].
      const int v[3] = {found->version[0], found->version[1], found->version[2]};
      print_json({{"name", link::device_name(*found)},
                  {"device_type", found->device_type},
                  {"platform", found->platform},
                  {"firmware", std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2])},
                  {"version", {v[0], v[1], v[2]}},
                  {"link", link_name(options)}});
      return 0;
    };
  });
}

}  // namespace vq::cli
