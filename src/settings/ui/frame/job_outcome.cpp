/*
 * Turns the end of a connect, read-all or write-all job into what the settings window shows and
 * does next. finished() separates success from failure. Success goes to succeeded(), which updates
 * the status strip, the window's fields and its pages. A cancel only tidies up for its job kind.
 * Other failures pass first through report_discovery(), whose search errors send the window to
 * demo through leave_for_demo(); the remaining errors get a message for their job kind. All state
 * lives in the window w_, whose connection, status strip, service panel and actions are read and
 * written directly.
 */
#include "settings/ui/frame/job_outcome.hpp"

#include <QTimer>

#include "link/session.hpp"
#include "memory/configuration.hpp"
#include "link/system_search.hpp"
#include "settings/ui/dev_settings_form.hpp"
#include "settings/ui/frame/service_panel.hpp"
#include "settings/ui/frame/settings_actions.hpp"
#include "settings/ui/frame/status_strip.hpp"
#include "shell/ui/qt_text.hpp"
#include "shell/ui/ui_services.hpp"

namespace vq::gui {
// Returns the error's text, followed by its detail after a blank line when there is a detail.
QString error_text(const Error& e) {
  QString text = qs(e.text);
  if (!e.detail.empty()) text += QStringLiteral("\n\n") + qs(e.detail);
  return text;
}

void JobOutcome::finished(JobKind kind, const Result<>& result) {
  if (result) {
    succeeded(kind);
    return;
  }
  const Error& e = result.error();
  // The connect job leaves the gauge as it is; a failed or cancelled read or write sets it back to
  // 0.
  if (kind != JobKind::connect) w_.status_->set_gauge(0);
  // A cancel shows only its own text in the status strip. A message box appears only for a write
  // that had already begun.
  if (link::is_cancel(e)) {
    w_.status_->set_activity_text(qs(e.text));
    switch (kind) {
      case JobKind::connect:
        w_.connection_->close_link();
        break;
      case JobKind::read_all:
        w_.reshow_current_page();
        break;
      case JobKind::write_all:  // the panel is partly written: say so louder
        // writing() turns true only after the backup was saved, so a cancel during the backup step
        // shows no warning.
        if (w_.connection_->writing())
          ui().show_message(&w_, BoxIcon::warning, caption_system(), error_text(e) + backup_note(QStringLiteral("\n\n")));
        break;
    }
    return;
  }
  // Search errors are handled the same way for every job kind. Once reported, the window falls
  // back to demo.
  if (report_discovery(e)) {
    leave_for_demo();
    return;
  }
  switch (kind) {
    case JobKind::connect:
      connect_failed(e);
      break;
    case JobKind::read_all:  // the images are the ones the window had: nothing to undo
      w_.status_->set_activity_text(qs(e.text));
      ui().show_message(&w_, BoxIcon::error, caption_system(), error_text(e));
      w_.reshow_current_page();
      break;
    case JobKind::write_all:
      w_.status_->set_activity_text(qs(e.text));
      ui().show_message(&w_, BoxIcon::error, caption_system(), error_text(e) + backup_note(QStringLiteral("\n\n")));
      break;
  }
}

void JobOutcome::succeeded(JobKind kind) {
  switch (kind) {
    case JobKind::connect:
      // The identification comes from what the connect job stored in the connection. The mode is
      // set before apply_states() so the actions see the connected state.
      w_.status_->set_device_text(qs(link::identification_line(w_.connection_->found())));
      w_.status_->set_activity_text(m(15040));
      w_.status_->set_connected(true);
      w_.mode_ = WindowMode::connected;
      w_.apply_states();
      w_.MenuReadActionExecute();  // connecting always reads everything
      break;
    case JobKind::read_all:
      // The fresh images replace the window's only now that every table came.
      if (auto fresh = w_.connection_->take_read()) w_.config_ = std::move(fresh);
      // After a read the window holds the panel's own data: it is not demo, it is ready to write
      // and nothing is unsaved.
      w_.fill_service_page();
      w_.demo_configuration_ = false;
      w_.write_ready_ = true;
      w_.dirty_ = false;
      w_.reshow_current_page();
      break;
    case JobKind::write_all:
      w_.dirty_ = false;
      // On success the backup path follows after a single space, not the blank line used in
      // message boxes.
      w_.status_->set_activity_text(m(15088) + backup_note(QStringLiteral(" ")));
      break;
  }
}

// Returns an empty string when no backup path was recorded, so callers can append it
// unconditionally; otherwise the separator comes first, then the sentence and the path.
QString JobOutcome::backup_note(const QString& separator) const {
  const auto& path = w_.connection_->backup();
  if (path.empty()) return {};
  return separator + QStringLiteral("Прежние настройки прибора сохранены в ") + QString::fromStdString(path.string());
}

// Closes the link first. An unsupported panel gets its own message and the status strip is left as
// it was. Any other failure marks the strip disconnected and logs the detail to the service panel.
// Both paths then show message 15084, switch to demo, restart the demo timer and disable the
// journal buttons.
void JobOutcome::connect_failed(const Error& e) {
  w_.connection_->close_link();
  if (e.kind == ErrorKind::unsupported_device) {
    ui().show_message(&w_, BoxIcon::error, caption_system(), m(15327));
  } else {
    w_.status_->set_activity_text(m(15083));
    w_.status_->set_connected(false);
    if (!e.detail.empty()) w_.service_->log(QStringLiteral("Ошибка установки связи: ") + qs(e.detail));
  }
  // Back to the demo data, as if the window had just opened.
  ui().show_message(&w_, BoxIcon::error, caption_system(), m(15084));
  leave_for_demo();
  w_.demo_timer_->start();
  w_.service_->set_panel_buttons_enabled(false);
}

// Returns true once it has shown the error, which tells finished() to leave for demo; false lets
// the per-kind handling run. The checks run in order, so a not_configured or open_failed kind wins
// over message id 15034.
bool JobOutcome::report_discovery(const Error& e) {
  // Nothing to look for, or the panel could not be opened: the reason is the message.
  if (e.kind == ErrorKind::not_configured || e.kind == ErrorKind::open_failed) {
    w_.status_->set_activity_text(qs(e.text));
    ui().show_message(&w_, BoxIcon::error, caption_system(), qs(e.text) + QStringLiteral("\n\n") + m(15084));
    return true;
  }
  // Matched by message id rather than by kind; the detail is appended only when there is one.
  if (e.message_id == 15034) {
    w_.status_->set_activity_text(m(15034));
    ui().show_message(&w_, BoxIcon::error, caption_system(),
                      m(15034) + m(15084) + (e.detail.empty() ? QString() : QStringLiteral("\n\n") + qs(e.detail)));
    return true;
  }
  if (e.kind == ErrorKind::several_found) {
    w_.status_->set_activity_text(m(15035));
    ui().show_message(&w_, BoxIcon::error, caption_system(), m(15082));
    return true;
  }
  return false;
}

// Each action fires only if apply_states() last left it enabled, so in a disconnected state only
// the demo switch takes place.
void JobOutcome::leave_for_demo() {
  SettingsActions::run_if_enabled(w_.actions_->disconnect);
  SettingsActions::run_if_enabled(w_.actions_->demo);
}

}  // namespace vq::gui
