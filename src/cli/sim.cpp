/*
 * Runs a built-in virtual panel: serve sets up its identity and chunk size, then optionally starts
 * a relay module on a pseudo-terminal in its own thread and serves the panel over a bridge. Both
 * run until SIGINT or SIGTERM sets g_stop. That shared flag ends the bridge loop, the relay thread
 * and the idle wait alike. firmware-samples writes the sample firmware files to a folder instead.
 */
#include <atomic>
#include <csignal>
#include <cstdio>

#include "cli/commands.hpp"
#include "cli/help_text.hpp"
#include "firmware/catalogue.hpp"
#include "shell/data_folders.hpp"
#include "sim/sample_firmware.hpp"
#include "link/bridge_server.hpp"
#include "sim/demo_panel.hpp"
#include "sim/relay_module.hpp"

#include <thread>

namespace vq::cli {
namespace {

// Set by the signal handler and by a bridge failure; read by the bridge, the relay thread and the
// idle loop.
std::atomic<bool> g_stop{false};

extern "C" void on_stop_signal(int) { g_stop = true; }

struct ServeOptions {
  std::string listen;
  int device_type = 630;
  int platform = 0x61;
  std::string firmware = "2.4.7";
  int chunk = 254;
  bool empty = false;
  bool rs485_pty = false;
  int idle_timeout_s = 10;
};

// The conversion count must be exactly 3, so a trailing character as in "2.4.7b" is refused. Each
// part must also be at most 255, so "2.4.256" is refused.
Result<std::array<std::uint8_t, 3>> parse_version(const std::string& text) {
  std::array<std::uint8_t, 3> v{};
  unsigned a = 0, b = 0, c = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%u.%u.%u%c", &a, &b, &c, &tail) != 3 || a > 255 || b > 255 || c > 255)
    return fail("Версия ПО должна иметь вид X.Y.Z (числа 0..255): " + text);
  v = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c)};
  return v;
}

int serve(const ServeOptions& o) {
  auto version = parse_version(o.firmware);
  if (!version) return report_failure(version.error());
  // The panel starts with the demonstration content unless --empty is given.
  auto made = sim::make_panel(!o.empty);
  sim::VirtualPanel& panel = *made;
  // The casts keep every value, since --device-type and --platform are checked to 0..0xFFFF.
  panel.identity().device_type = static_cast<std::uint16_t>(o.device_type);
  panel.identity().platform = static_cast<std::uint16_t>(o.platform);
  panel.identity().version = *version;
  panel.set_chunk_size(static_cast<std::size_t>(o.chunk));

  // The handlers are installed before the relay thread and the listener start, so either can be
  // stopped by Ctrl+C.
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);

  // The relay module on a pseudo-terminal, for --rs485 serial:PATH.
  sim::RelayModule relay;
  std::optional<sim::RelayPty> pty;
  std::thread relay_thread;
  if (o.rs485_pty) {
    auto opened = sim::open_relay_pty();
    if (!opened) return report_failure(opened.error());
    pty.emplace(std::move(*opened));
    std::printf("Виртуальный модуль реле RS-485: serial:%s\n", pty->slave_path().c_str());
    std::fflush(stdout);
    // The thread uses pty and relay by reference; they outlive it because the thread is joined
    // before serve returns.
    relay_thread = std::thread([&] { pty->serve(relay, g_stop); });
  }
  int rc = 0;
  // With --listen the bridge serves until stopped. Otherwise, with only --rs485-pty, the main
  // thread polls g_stop every 100 ms.
  if (!o.listen.empty()) {
    link::ServeOptions options;
    options.idle_timeout = std::chrono::seconds(o.idle_timeout_s);
    options.on_listening = [](const std::string& uri) {
      std::printf("Виртуальный прибор ждёт подключения: %s\n", uri.c_str());
      std::fflush(stdout);
    };
    options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    if (auto r = link::serve_bridge(panel, o.listen, g_stop, options); !r) {
      // A bridge failure also raises g_stop so the relay thread ends and the join below returns.
      g_stop = true;
      rc = report_failure(r.error());
    }
  } else {
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Joined on every path that started the thread, before pty and relay are destroyed.
  if (relay_thread.joinable()) relay_thread.join();
  return rc;
}

}  // namespace

void add_sim_command(CLI::App& app, const GlobalOptions& g, Action& action) {
  auto* sim = app.add_subcommand("sim", "Встроенный виртуальный прибор");
  sim->require_subcommand(1);
  auto* cmd = sim->add_subcommand("serve", "Обслуживать виртуальный прибор через мост до остановки (Ctrl+C); записанное в него хранится, пока он работает");
  // Static because the action reads it after this function has returned.
  static ServeOptions o;
  auto* listen = cmd->add_option("--listen", o.listen, "tcp:ХОСТ:ПОРТ (порт 0 — любой свободный) или unix:ПУТЬ");
  auto* pty = cmd->add_flag("--rs485-pty", o.rs485_pty,
                            "Также обслуживать виртуальный модуль реле на псевдотерминале (для --rs485 serial:ПУТЬ)");
  cmd->add_option("--device-type", o.device_type, "Код типа прибора, который сообщает прибор")
      ->check(in_range(0, 0xFFFF))
      ->capture_default_str();
  cmd->add_option("--platform", o.platform, "Код платформы, который сообщает прибор")
      ->check(in_range(0, 0xFFFF))
      ->capture_default_str();
  cmd->add_option("--firmware", o.firmware, "Версия ПО, которую сообщает прибор, X.Y.Z")->capture_default_str();
  cmd->add_option("--chunk", o.chunk, "Байт данных в ответе на чтение одним кадром (1..254)")
      ->check(in_range(1, 254))
      ->capture_default_str();
  // 0 means never disconnect; the upper bound is one day in seconds.
  cmd->add_option("--idle-timeout", o.idle_timeout_s,
                  "Сколько секунд клиент может молчать, прежде чем его отключат ради следующего (0 — не отключать)")
      ->check(in_range(0, 86400))
      ->capture_default_str();
  cmd->add_flag("--empty", o.empty, "Начать пустым, без демонстрационных настроек и журнала");
  auto* samples = sim->add_subcommand("firmware-samples",
                                      "Записать учебные файлы ПО для виртуального прибора и виртуального модуля реле");
  // Static for the same reason as o: the deferred action reads it.
  static std::string samples_dir;
  samples->add_option("-o,--output", samples_dir, "Папка для файлов (по умолчанию Base в папке данных)");
  samples->callback([&action, &g] {
    action = [&g] {
      const auto folder = samples_dir.empty() ? firmware::firmware_folder(shell::resolve_data_dir(g.data_dir))
                                              : std::filesystem::path(samples_dir);
      auto written = sim::write_sample_firmware(folder);
      if (!written) return report_failure(written.error());
      const auto files = sim::sample_firmware_files();
      // Each written path is paired with the entry at the same index of sample_firmware_files to
      // name its device.
      for (std::size_t i = 0; i < written->size(); ++i)
        std::printf("%s (%s)\n", (*written)[i].string().c_str(), files[i].device.c_str());
      std::printf("Учебные файлы: настоящий прибор их не получит (vantorq-cli записывает их только в виртуальные)\n");
      return 0;
    };
  });
  // Refuses serve with neither --listen nor --rs485-pty, since such a panel could not be reached.
  cmd->callback([&action, listen, pty] {
    if (listen->count() + pty->count() == 0)
      throw CLI::ValidationError("нужен --listen или --rs485-pty");
    action = [] { return serve(o); };
  });
}

}  // namespace vq::cli
