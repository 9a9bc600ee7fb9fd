// vantorq-cli: the panel's configuration, event log and firmware from a terminal.
#include <CLI/CLI.hpp>

#include <cstdio>

#include <libusb.h>

#include "cli/commands.hpp"
#include "cli/help_text.hpp"
#include "cli/suggestion.hpp"

int main(int argc, char** argv) {
  using namespace vq::cli;
  (void)libusb_setlocale("ru");  // libusb's own error texts in Russian where it has them
  CLI::App app{"VantorQ: утилита настройки прибора 630М-Q", "vantorq-cli"};
  use_russian_help(app);
  app.set_version_flag("--version", "vantorq-cli " VQ_VERSION, "Показать версию программы и выйти");
  app.require_subcommand(1);
  // Global options may also follow the subcommand: `vantorq-cli identify --device sim`.
  app.fallthrough();

  GlobalOptions g;
  app.add_option("--device", g.device,
                 "Где прибор: usb; sim — встроенный виртуальный прибор с демонстрационным содержимым (живёт один "
                 "запуск; сохраняет записанное `sim serve`); sim:empty; tcp:ХОСТ:ПОРТ или unix:ПУТЬ (мост)")
      ->capture_default_str();
  app.add_option("--pacing", g.pacing,
                 "Паузы протокола: panel (как нужно настоящему прибору) или none; для usb по умолчанию panel")
      ->check(one_of({"panel", "none"}));
  app.add_option("--timeout", g.timeout_ms, "Время ожидания ответа, мс")->capture_default_str();
  app.add_option("--trace", g.trace_file, "Записывать строки журнала обмена в ФАЙЛ");
  app.add_option("--data-dir", g.data_dir, "Папка данных (Conf, Base, Report)");
  app.add_option("--rs485", g.rs485, "Адаптер USB–RS-485 модуля реле: ftdi, ftdi:N или serial:ПУТЬ");
  app.add_option("--usb-id", g.usb_ids,
                 "USB VID:PID прибора (шестнадцатеричные); можно повторять. Без него — VANTORQ_USB_IDS, а без "
                 "этого — идентификаторы из настроек программы (Настройки программы → Система)");
  app.add_flag("--portable", g.portable, "Читать файл настроек рядом с программой, как vantorq --portable");

  Action action;
  add_identify_command(app, g, action);
  add_config_command(app, g, action);
  add_log_command(app, g, action);
  add_firmware_command(app, g, action);
  add_sim_command(app, g, action);
  add_usb_command(app, g, action);
  add_completion_command(app, action);
  name_help_groups(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with 0; a bad command line is 2, as with other tools.
    if (e.get_exit_code() == 0) return app.exit(e);
    const Slip slip = find_slip(app, argc, argv);
    // An unknown word is the one thing to tell: CLI11 would only miss the command it meant.
    const std::string why = slip.word.empty() ? command_line_failure(e)
                            : slip.word.starts_with("-") ? "неизвестный параметр " + slip.word
                                                          : "неизвестная команда " + slip.word;
    std::fprintf(stderr, "vantorq-cli: %s\n", why.c_str());
    if (!slip.meant.empty()) std::fprintf(stderr, "Возможно, имелось в виду: %s\n", slip.meant.c_str());
    std::fprintf(stderr, "Справка: vantorq-cli --help\n");
    return 2;
  }
  set_run_options(g);
  return action ? finish_command(action()) : 0;
}
