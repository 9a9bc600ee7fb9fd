/*
 * Owns the link to the panel and runs jobs on it through a TransferRunner. ensure_link() opens or
 * reuses the USB link, the pacing and the file trace that every job borrows. start() builds a
 * connect, read-all or write-all job, and start_service() runs a job supplied by the caller; both
 * wrap the job in a Session whose trace goes to the runner's trace and the file trace alike.
 * Results cross between the job and the GUI side through members: found_ from connect feeds the
 * read job, read_ is handed over by take_read(), and backup_ with writing_ tells how far a write
 * got.
 */
#include "settings/ui/frame/panel_connection.hpp"

#include "link/pacing.hpp"
#include "link/session.hpp"
#include "link/frame_lines.hpp"
#include "link/trace.hpp"
#include "link/device_link.hpp"
#include "memory/configuration.hpp"
#include "settings/config_backup.hpp"
#include "settings/full_transfer.hpp"
#include "settings/ui/frame/transfer_runner.hpp"
#include "shell/ui/app_context.hpp"
#include "shell/ui/panel_link.hpp"
#include "sim/demo_panel.hpp"
#include "sim/devices.hpp"

namespace vq::gui {

PanelConnection::PanelConnection(AppContext& context, QObject* parent)
    : context_(context), runner_(new TransferRunner(parent)) {}

PanelConnection::~PanelConnection() = default;

// Reuses the link only while the key for the current device still matches link_device_. Otherwise
// the old link is destroyed before the new open, so a failed open leaves no link at all.
Result<> PanelConnection::ensure_link() {
  const std::string device = context_.device;
  if (usb_link_ && link_device_ == panel_link_key(context_, device)) return {};
  usb_link_.reset();
  auto made = open_panel_link(context_, device);
  if (!made) return std::unexpected(made.error());
  pacing_ = std::move(made->pacing);
  usb_link_ = std::move(made->link);
  link_device_ = made->key;
  // The file trace is opened once and kept across relinks.
  if (!file_trace_) file_trace_ = open_trace_file(context_);
  return {};
}

// Closes but keeps the object, and ensure_link() reuses a kept object whose key matches;
// drop_link() also destroys it, forcing a new open.
void PanelConnection::close_link() {
  if (usb_link_) usb_link_->close();
}

void PanelConnection::drop_link() {
  close_link();
  usb_link_.reset();
}

// Returns false without building a job while one is running. The write job keeps config's address,
// so config must outlive the job.
bool PanelConnection::start(JobKind kind, memory::Configuration& config, Done done) {
  if (runner_->running()) return false;
  using Job = std::function<Result<>(link::Session&, link::Progress&)>;
  Job job;
  switch (kind) {
    case JobKind::connect:
      // The window's configuration keeps its device until a read replaces it whole.
      job = [found = &found_](link::Session& s, link::Progress& progress) -> Result<> {
        s.link.close();  // a fresh search every time
        memory::IdentifiedDevice device;
        auto r = settings::connect_for_settings(s, device, &progress);
        if (!r) return std::unexpected(r.error());
        *found = *r;
        return {};
      };
      break;
    case JobKind::read_all:
      // Cleared before the read starts, so a failed or cancelled read leaves take_read() with
      // nothing.
      read_.reset();
      // The device is taken from found_ when the job is built, so the read uses what the last
      // connect found.
      job = [read = &read_, device = settings::identified_device(found_)](link::Session& s,
                                                                           link::Progress& progress) -> Result<> {
        auto fresh = settings::read_configuration(s, device, &progress);
        if (!fresh) return std::unexpected(fresh.error());
        *read = std::make_unique<memory::Configuration>(std::move(*fresh));
        return {};
      };
      break;
    case JobKind::write_all:
      // The panel's own configuration is kept before anything of it is written over.
      backup_.clear();
      // writing_ stays false through the backup and turns true only once the backup is saved,
      // letting a cancel show whether the panel may be partly written.
      writing_ = false;
      job = [this, c = &config, conf = context_.folder("Conf")](link::Session& s,
                                                                 link::Progress& progress) -> Result<> {
        progress.status("Сохранение копии настроек прибора...");
        auto saved = settings::backup_panel_configuration(s, conf, &progress);
        if (!saved) {
          // A cancel during the backup passes through unchanged, so it is still recognised as a
          // cancel. Any other failure is reworded to say that nothing was written.
          if (link::is_cancel(saved.error())) return std::unexpected(saved.error());
          Error e = saved.error();
          e.text = "Не удалось сохранить копию настроек прибора: " + e.text + "; ничего не записано";
          return fail(e);
        }
        backup_ = *saved;
        writing_ = true;
        return settings::write_all(s, *c, &progress);
      };
      break;
  }
  // The job gets raw pointers to the link, pacing and file trace, so these must stay alive and
  // unreplaced until it ends, and a link must exist before start() is called.
  link::DeviceLink* l = usb_link_.get();
  link::Pacing* pc = pacing_.get();
  link::Trace* ft = file_trace_.get();
  const bool started = runner_->start(
      [l, pc, ft, job = std::move(job)](link::Progress& progress, link::Trace& trace) -> Result<> {
        // The session's frames go through FrameLines into a tee of the runner's trace and the file
        // trace.
        link::TeeTrace tee(trace, ft);
        link::FrameLines frames(tee);
        link::Session s{*l, *pc, &frames};
        return job(s, progress);
      },
      [this, kind, done = std::move(done)](const Result<>& r) {
        // running_job_ is cleared before done runs, so the window's handling already sees no job
        // in progress.
        running_job_.reset();
        done(kind, r);
      });
  if (started) {
    running_job_ = kind;
    // job_serial_ counts each job that actually started.
    ++job_serial_;
  }
  return started;
}

bool PanelConnection::start_service(SessionJob job, std::function<void(const Result<>&)> done) {
  // A service job needs an existing link and leaves running_job_ unset.
  if (runner_->running() || !usb_link_) return false;
  link::DeviceLink* l = usb_link_.get();
  link::Pacing* pc = pacing_.get();
  link::Trace* ft = file_trace_.get();
  const bool started = runner_->start(
      [l, pc, ft, job = std::move(job)](link::Progress& progress, link::Trace& trace) -> Result<> {
        link::TeeTrace tee(trace, ft);
        link::FrameLines frames(tee);
        link::Session s{*l, *pc, &frames};
        return job(s, progress);
      },
      std::move(done));
  if (started) ++job_serial_;
  return started;
}

// Hands over the read configuration and leaves read_ empty, so a second call yields null.
std::unique_ptr<memory::Configuration> PanelConnection::take_read() { return std::move(read_); }

bool PanelConnection::running() const { return runner_->running(); }

void PanelConnection::request_cancel() { runner_->request_cancel(); }

bool PanelConnection::cancel_requested() const { return runner_->cancel_requested(); }

void PanelConnection::wait() { runner_->wait(); }

// Yields an empty list when the configured USB ids cannot be resolved.
std::vector<link::UsbId> watched_usb_ids(const AppContext& context) {
  auto ids = link::resolve_usb_ids(context.usb_ids, context.preferences().usb_ids);
  return ids ? ids->ids : std::vector<link::UsbId>{};
}

}  // namespace vq::gui
