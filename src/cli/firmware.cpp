// `vantorq-cli firmware`: the firmware catalogue, the file checks and the write over USB.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "cli/commands.hpp"
#include "cli/json_output.hpp"
#include "cli/terminal_progress.hpp"
#include "firmware/catalogue.hpp"
#include "firmware/file_checks.hpp"
#include "firmware/firmware_write.hpp"
#include "firmware/firmware_write_rs485.hpp"
#include "shell/data_folders.hpp"
#include "shell/messages.hpp"
#include "sim/sample_firmware.hpp"
#include "util/terminal_text.hpp"

namespace vq::cli {
namespace {

struct FirmwareOptions {
  std::string dir;
  std::string file;
  bool yes = false;
  bool json = false;
};

// The window's file rules first (nothing is sent for a file that cannot be firmware), then
// the file as the catalogue lists it after the connection, then the header checks.
Result<firmware::Catalogue> catalogue_of(const std::string& file, firmware::FirmwareLink over) {
  if (auto rules = firmware::check_file_rules(file, over); !rules) return std::unexpected(rules.error());
  firmware::Catalogue catalogue;
  if (auto added = catalogue.add_file(file); !added) return std::unexpected(added.error());
  return catalogue;
}

Result<> check_connected(const firmware::Catalogue& catalogue, const std::string& file,
                         const firmware::ConnectedDevice& device) {
  if (auto mask = firmware::check_catalogue_mask(file, device.mask, device.name); !mask) return mask;
  if (auto checked = firmware::check_file(&catalogue.rows().front(), device.info); !checked)
    return std::unexpected(checked.error());
  return {};
}

// A sample file's body is filler: it goes to the virtual devices only (the built-in panel,
// a bridge to `sim serve`, the virtual relay module on its pseudo-terminal), never to a
// device on USB or behind an RS-485 adapter.
Result<> refuse_sample_for_real_device(const GlobalOptions& g, const std::string& file) {
  // Only a regular file is looked into (opening a FIFO would wait); the file rules refuse the rest.
  std::error_code kind_ec;
  if (!std::filesystem::is_regular_file(file, kind_ec)) return {};
  std::ifstream in(file, std::ios::binary);
  Bytes head(sim::kSampleMarkerAt + sim::kSampleMarker.size());
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  if (!in || !sim::is_sample_firmware(head)) return {};
  bool virtual_device = false;
  if (!g.rs485.empty()) {
    std::error_code ec;
    const auto path = g.rs485.starts_with("serial:") ? std::filesystem::canonical(g.rs485.substr(7), ec)
                                                     : std::filesystem::path();
    virtual_device = !ec && path.string().starts_with("/dev/pts/");
  } else {
    virtual_device = g.device != "usb";
  }
  if (virtual_device) return {};
  return fail("Файл " + file + " — учебный файл ПО для виртуальных приборов (vantorq-cli sim firmware-samples); " +
              "в настоящий прибор он не записывается");
}

int firmware_list(const GlobalOptions& g, const FirmwareOptions& o) {
  const auto base = o.dir.empty() ? firmware::firmware_folder(shell::resolve_data_dir(g.data_dir))
                                  : std::filesystem::path(o.dir);
  // A folder named by --dir that is not there is a mistake to tell, not an empty catalogue.
  std::error_code ec;
  if (!o.dir.empty() && !std::filesystem::is_directory(base, ec))
    return report_failure(Error{0,
                                std::filesystem::exists(base, ec) ? "Это не папка: " + terminal_safe(o.dir)
                                                                  : "Нет такой папки: " + terminal_safe(o.dir),
                                {}});
  firmware::Catalogue catalogue;
  const auto report = catalogue.list_all_soft_files(base, firmware::kDeviceFirmwareMode);
  if (o.json) {
    auto files = nlohmann::ordered_json::array();
    for (const auto& row : catalogue.rows())
      files.push_back({{"name", row.name},
                       {"version", row.version_text},
                       {"size", row.size},
                       {"date", row.date_text()},
                       {"folder", row.folder.string()}});
    auto skipped = nlohmann::ordered_json::array();
    for (const auto& e : report.skipped) skipped.push_back(e.full());
    print_json({{"folder", base.string()}, {"files", std::move(files)}, {"skipped", std::move(skipped)}});
    return 0;
  }
  for (const auto& e : report.skipped) std::fprintf(stderr, "%s\n", terminal_safe(e.full()).c_str());
  for (const auto& row : catalogue.rows())
    std::printf("%s\t%s\t%s\t%s\t%s\n", terminal_safe(row.name).c_str(), row.version_text.c_str(),
                row.size_text().c_str(), row.date_text().c_str(), terminal_safe(row.folder.string()).c_str());
  if (catalogue.rows().empty()) std::fprintf(stderr, "В папке %s нет файлов ПО\n", terminal_safe(base.string()).c_str());
  return 0;
}

// Where a firmware file goes: the panel over the run's link, or the relay module behind the
// USB–RS-485 adapter named by --rs485. The same options are checked the same way for both
// (Context), the file is checked before anything is sent, and the link is closed after.
class FirmwareTarget {
 public:
  static Result<FirmwareTarget> open(const GlobalOptions& g) {
    FirmwareTarget t;
    t.over_ = g.rs485.empty() ? firmware::FirmwareLink::usb : firmware::FirmwareLink::rs485;
    auto ctx = t.relay() ? Context::open_rs485(g) : Context::open(g);
    if (!ctx) return std::unexpected(ctx.error());
    t.ctx_ = std::move(*ctx);
    return t;
  }
  FirmwareTarget(FirmwareTarget&&) = default;
  ~FirmwareTarget() { close(); }

  // Connects and checks the file against the device found; a file that does not fit is
  // refused before a byte of it is sent.
  Result<firmware::ConnectedDevice> connect_and_check(const std::string& file, link::Progress* progress) {
    auto catalogue = catalogue_of(file, over_);
    if (!catalogue) return std::unexpected(catalogue.error());
    auto device = relay() ? firmware::connect_rs485(ctx_->rs485_session(), progress)
                          : firmware::connect_usb(ctx_->session(), progress);
    if (!device) return device;
    if (auto checked = check_connected(*catalogue, file, *device); !checked) return std::unexpected(checked.error());
    return device;
  }
  Result<> write(const std::string& file, link::Progress* progress) {
    return relay() ? firmware::write_rs485(ctx_->rs485_session(), file, progress)
                   : firmware::write_usb(ctx_->session(), file, progress);
  }
  void close() {
    if (ctx_ && !relay()) ctx_->session().link.close();
  }

 private:
  FirmwareTarget() = default;
  bool relay() const { return over_ == firmware::FirmwareLink::rs485; }

  firmware::FirmwareLink over_ = firmware::FirmwareLink::usb;
  std::unique_ptr<Context> ctx_;
};

bool confirmed(bool yes, TerminalProgress& progress) {
  if (yes) return true;
  if (::isatty(STDIN_FILENO) != 1) {
    report_failure(Error{0, "Запись не подтверждена: запустите с --yes или из терминала", {}});
    return false;
  }
  progress.finish();
  std::fprintf(stderr, "%s [да/нет] ", firmware::confirmation_question().c_str());
  std::string answer;
  std::getline(std::cin, answer);
  if (answer == "да" || answer == "Да" || answer == "y" || answer == "yes") return true;
  std::fprintf(stderr, "Запись отменена\n");
  return false;
}

// check: connect and check the file; write: the same, confirmed, then the write.
int firmware_run(const GlobalOptions& g, const FirmwareOptions& o, bool write) {
  if (auto r = refuse_sample_for_real_device(g, o.file); !r) return report_failure(r.error());
  auto target = FirmwareTarget::open(g);
  if (!target) return report_failure(target.error());
  TerminalProgress progress;
  auto device = target->connect_and_check(o.file, &progress);
  if (!device) return report_failure(device.error());
  if (!write) {
    target->close();
    progress.finish();
    std::printf("%s %s: файл %s подходит\n", device->name.c_str(), device->version_text.c_str(),
                terminal_safe(o.file).c_str());
    return 0;
  }
  if (!confirmed(o.yes, progress)) return 1;
  progress.finish();
  std::fprintf(stderr, "Начатую запись ПО нельзя прервать: она идёт до конца или до ошибки.\n");
  if (auto r = target->write(o.file, &progress); !r) return report_failure(r.error());
  progress.conclude(shell::msg(15053));
  return 0;
}

}  // namespace

void add_firmware_command(CLI::App& app, const GlobalOptions& g, Action& action) {
  auto* fw = app.add_subcommand("firmware", "Файлы ПО и обновление ПО");
  fw->require_subcommand(1);
  static FirmwareOptions o;

  auto* list = fw->add_subcommand("list", "Файлы ПО папки Base");
  list->add_option("--dir", o.dir, "Папка вместо Base в папке данных");
  list->add_flag("--json", o.json, "Документ JSON вместо строк с табуляцией");
  list->callback([&g, &action] { action = [&g] { return firmware_list(g, o); }; });

  auto* check = fw->add_subcommand("check", "Подключиться и проверить, подходит ли файл ПО прибору");
  check->add_option("ФАЙЛ", o.file, "Файл ПО (.tsk)")->required();
  check->callback([&g, &action] { action = [&g] { return firmware_run(g, o, false); }; });

  auto* write = fw->add_subcommand("write", "Подключиться, проверить и записать файл ПО");
  write->add_option("ФАЙЛ", o.file, "Файл ПО (.tsk)")->required();
  write->add_flag("--yes", o.yes, "Не спрашивать подтверждения");
  write->callback([&g, &action] { action = [&g] { return firmware_run(g, o, true); }; });
}

}  // namespace vq::cli
