/*
 * Builds the per-run link context from the global options and carries the run-wide state used when
 * a command ends. open_common checks the time-out, makes the pacing, opens the optional trace file
 * and resolves the data folder. open then adds a device endpoint and its Session, while open_rs485
 * adds an adapter and its Rs485Session. A file-scope options pointer, set once by set_run_options,
 * lets said_for_link and report_failure reword the panel's messages for non-USB links. The first
 * trace that lost lines is kept in a file-scope string, and finish_command turns it into a failing
 * exit status.
 */
#include "cli/context.hpp"

#include "cli/terminal_progress.hpp"

#include <cstdio>
#include <string>

#include "link/progress.hpp"
#include "link/rs485/adapter.hpp"
#include "shell/data_folders.hpp"
#include "shell/messages.hpp"
#include "shell/preferences.hpp"
#include "util/atomic_file.hpp"
#include "sim/devices.hpp"
#include "util/terminal_text.hpp"

namespace vq::cli {
namespace {

// Only the first failure is kept, because remember_trace_failure writes only while this is empty.
std::string g_trace_failure;  // the first trace of this run that lost lines
// Not owning: set_run_options stores the caller's address, so those options must outlive every
// later call. While it is null, said_for_link returns its text unchanged.
const GlobalOptions* g_options = nullptr;

// An RS-485 adapter wins over --device, so "usb" with --rs485 set is not USB.
bool over_usb(const GlobalOptions& o) { return o.rs485.empty() && o.device == "usb"; }

}  // namespace

// The order matters: rs485 is checked first, then "usb", then any "sim…" name, and every other
// device string is named as a bridge.
std::string link_name(const GlobalOptions& o) {
  if (!o.rs485.empty()) return "адаптер RS-485 " + o.rs485;
  if (o.device == "usb") return "USB";
  if (o.device.starts_with("sim")) return "встроенный виртуальный прибор";
  return "мост " + o.device;
}

void set_run_options(const GlobalOptions& options) { g_options = &options; }

std::string said_for_link(std::string_view text) {
  // Over USB the panel's own wording already fits, so nothing is rewritten.
  if (!g_options || over_usb(*g_options)) return std::string(text);
  const std::string where = link_name(*g_options);
  // Matching is by whole-text equality, so a message with anything added to it passes unchanged.
  if (text == shell::msg(15034)) return "Нет связи с прибором марки Сорвел: " + where + "!";
  // Two different message ids both become the same "more than one device" sentence.
  if (text == shell::msg(15035) || text == shell::msg(15082))
    return "Подключено более одного прибора марки Сорвел: " + where + "!";
  if (text == shell::msg(15036)) return "Обнаружен прибор марки Сорвел: " + where + "!";
  return std::string(text);
}

void remember_trace_failure(const link::FileTrace* trace) {
  // A null trace or one still writing is ignored.
  if (trace && !trace->ok() && g_trace_failure.empty()) g_trace_failure = trace->failure();
}

Result<std::unique_ptr<link::FileTrace>> open_trace_file(const std::string& path) {
  auto trace = std::make_unique<link::FileTrace>(path);
  if (!trace->ok()) return fail(trace->failure());  // told here, not again when the command ends
  return trace;
}

// Recording here lets finish_command report the failure after the Context is gone.
Context::~Context() { remember_trace_failure(trace_.get()); }

Result<std::unique_ptr<Context>> Context::open_common(const GlobalOptions& o, const std::string& default_pacing) {
  std::unique_ptr<Context> c(new Context());
  // Checked before anything is opened, so a time-out of 0 or -5 fails with that number in the
  // text.
  if (o.timeout_ms <= 0) return fail("Время ожидания ответа должно быть больше нуля: " + std::to_string(o.timeout_ms));
  // An empty --pacing takes the per-link default, and a bad name fails through make_pacing's
  // error.
  auto pacing = link::make_pacing(o.pacing.empty() ? default_pacing : o.pacing);
  if (!pacing) return std::unexpected(pacing.error());
  c->pacing_ = std::move(*pacing);
  if (!o.trace_file.empty()) {
    auto trace = open_trace_file(o.trace_file);
    if (!trace) return std::unexpected(trace.error());
    c->trace_ = std::move(*trace);
  }
  c->data_dir_ = shell::resolve_data_dir(o.data_dir);
  return c;
}

Result<std::unique_ptr<Context>> Context::open(const GlobalOptions& o) {
  // The default pacing is picked from the device name.
  auto c = open_common(o, sim::default_pacing(o.device));
  if (!c) return c;
  sim::DeviceOptions device_options;
  device_options.usb_ids = o.usb_ids;
  // The stored USB ids are read from the preferences file only for a USB device.
  if (o.device == "usb") device_options.stored_usb_ids = shell::load_preferences(preferences_file(o)).usb_ids;
  auto endpoint = sim::open_device(o.device, device_options);
  if (!endpoint) return std::unexpected(endpoint.error());
  auto& ctx = **c;
  ctx.link_ = std::make_unique<link::DeviceLink>(std::move(*endpoint), link::Millis(o.timeout_ms));
  // The session holds the link and pacing by reference and the trace by raw pointer. This works
  // because session_ is declared after pacing_, trace_ and link_ and so is destroyed before them.
  ctx.session_ = std::make_unique<link::Session>(link::Session{*ctx.link_, *ctx.pacing_, ctx.trace_.get()});
  return c;
}

Result<std::unique_ptr<Context>> Context::open_rs485(const GlobalOptions& o) {
  // The relay module always defaults to "panel" pacing.
  auto c = open_common(o, "panel");
  if (!c) return c;
  auto adapter = link::rs485::open_adapter(o.rs485);
  if (!adapter) return fail(reworded(adapter.error(), 15034, shell::msg(15034)));
  auto& ctx = **c;
  ctx.adapter_ = std::move(*adapter);
  ctx.rs485_session_ =
      std::make_unique<link::rs485::Rs485Session>(link::rs485::Rs485Session{*ctx.adapter_, *ctx.pacing_, ctx.trace_.get()});
  return c;
}

std::filesystem::path preferences_file(const GlobalOptions& o) {
  std::error_code ec;
  // On Linux this link names the running binary. If it cannot be read, the plain name
  // "vantorq-cli" is used instead.
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return shell::preferences_path(ec ? std::filesystem::path("vantorq-cli") : program, o.portable);
}

Result<link::ConfiguredUsbIds> configured_usb_ids(const GlobalOptions& o) {
  return link::resolve_usb_ids(o.usb_ids, shell::load_preferences(preferences_file(o)).usb_ids);
}

bool is_standard_output(const std::string& output) { return output == kStandardOutputName; }

// With "-" the file's bytes own stdout, so summaries go to stderr.
std::FILE* summary_stream(const std::string& output) { return is_standard_output(output) ? stderr : stdout; }

std::string output_name(const std::string& output) {
  return is_standard_output(output) ? "стандартный вывод" : output;
}

int finish_command(int status) {
  if (g_trace_failure.empty()) return status;
  std::fprintf(stderr, "vantorq-cli: %s\n", g_trace_failure.c_str());
  // A failing status stays as it was, and a status of 0 becomes 1.
  return status != 0 ? status : 1;
}

int report_failure(const Error& e) {
  end_progress_line();  // the reason starts a line of its own, never the end of the bar
  Error said = e;
  // Only the main text is reworded; the rest of the error reaches full() untouched.
  said.text = said_for_link(e.text);
  std::fprintf(stderr, "vantorq-cli: %s\n", terminal_safe(said.full()).c_str());
  // 130 is also the exit code the help footer promises for Ctrl+C.
  return link::is_cancel(e) ? 130 : 1;
}

}  // namespace vq::cli
