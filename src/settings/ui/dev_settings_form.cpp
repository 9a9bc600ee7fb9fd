/*
 * Runs the system settings window: the constructor builds the action set, status strip, page
 * navigator, service panel, panel connection and file actions, lays them out and wires the menu
 * actions to the handlers. Each exchange with the device goes through PanelConnection's worker:
 * start_job disables the window through apply_states, and the completion callback hands the result
 * to JobOutcome and enables the window again. Each programmatic show starts a visit with fresh
 * images, the first page and the mode the preferences ask for, and reject tears that state down
 * again. apply_states derives the enabled actions from mode_, write_ready_ and whether a job runs,
 * so it is called again after each of these changes.
 */
#include "settings/ui/dev_settings_form.hpp"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "memory/configuration.hpp"
#include "settings/config_backup.hpp"
#include "settings/ui/frame/file_actions.hpp"
#include "settings/ui/frame/job_outcome.hpp"
#include "settings/ui/frame/panel_connection.hpp"
#include "settings/ui/frame/service_panel.hpp"
#include "settings/ui/frame/settings_actions.hpp"
#include "settings/ui/frame/status_strip.hpp"
#include "settings/ui/frame/transfer_runner.hpp"
#include "settings/ui/frame/usb_hotplug.hpp"
#include "settings/ui/navigator/navigator.hpp"
#include "settings/ui/pages/register_pages.hpp"
#include "settings/ui/pages/service_page.hpp"
#include "shell/ui/qt_text.hpp"
#include "shell/ui/service_chord.hpp"
#include "shell/ui/ui_services.hpp"

namespace vq::gui {

// Order matters: status_ and service_ must exist before files_ takes references to them, and
// actions_, status_, navigator_ and service_ before lay_out places them; the window ends in demo
// mode.
TQDevSettingsForm::TQDevSettingsForm(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("TQDevSettingsForm"));
  setWindowTitle(QStringLiteral("Изменение настроек системы"));
  setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(800, 600);  // bounded by the screen when first shown

  actions_ = std::make_unique<SettingsActions>(this);
  status_ = std::make_unique<StatusStrip>(this);
  navigator_ = new SettingsNavigator(this);
  navigator_->setObjectName(QStringLiteral("SettingsNavigator"));
  register_pages(*navigator_, *this);
  service_ = new ServicePanel(this);
  connection_ = std::make_unique<PanelConnection>(context_, this);
  files_ = std::make_unique<FileActions>(this, context_, *status_, *service_);
  // The journal buttons run on the window's worker, like every exchange.
  service_->set_job_runner([this](ServicePanel::PanelJob job, std::function<void(const Result<>&)> done) {
    // The service panel's jobs share the worker with the other exchanges; the lambda returns
    // whether the job started so the panel can tell.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    focus_.remember(this);
    // States are applied before done so the panel's handler sees the window enabled, and again
    // after, because done may change what they depend on; the gauge goes back to 0.
    const bool started = connection_->start_service(std::move(job), [this, done = std::move(done)](const Result<>& r) {
      QApplication::restoreOverrideCursor();
      apply_states();
      status_->set_gauge(0);
      done(r);
      apply_states();
      focus_.restore(this, navigator_->tree());
    });
    // The cursor is restored here when start_service reports that the job did not start.
    if (!started) QApplication::restoreOverrideCursor();
    apply_states();
    return started;
  });
  lay_out();
  wire();

  actions_->mark_port(context_.device);
  actions_->demo->setChecked(true);
  MenuDemoActionExecute();
}

// Blocks until a running transfer has finished before the members its callbacks use are destroyed.
TQDevSettingsForm::~TQDevSettingsForm() { connection_->wait(); }

// The navigator takes the spare width (stretch 1) beside the service panel; top to bottom come the
// menu bar, toolbar with the gauge, device line, body and status bar, all without margins.
void TQDevSettingsForm::lay_out() {
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(navigator_, 1);
  body->addWidget(service_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(actions_->make_menu_bar(this));
  layout->addWidget(actions_->make_toolbar(this, status_->gauge_bar()));
  layout->addWidget(status_->device_line());
  layout->addLayout(body, 1);
  layout->addWidget(status_->status_bar());
}

void TQDevSettingsForm::wire() {
  // The window is the connection's context, so the handlers stop firing once it is destroyed.
  const auto on = [this](QAction* action, auto handler) { connect(action, &QAction::triggered, this, handler); };
  on(actions_->connect, [this] { MenuConnectActionExecute(); });
  on(actions_->disconnect, [this] { MenuDisonnectActionExecute(); });
  on(actions_->read, [this] { MenuReadActionExecute(); });
  on(actions_->write, [this] { MenuWriteActionExecute(); });
  on(actions_->demo, [this] { MenuDemoActionExecute(); });
  on(actions_->online, [this] { MenuOnlineActionExecute(); });
  on(actions_->file_open, [this] { FileOpenActionExecute(); });
  on(actions_->file_save, [this] { FileSaveActionExecute(); });
  on(actions_->close_form, [this] { close(); });
  on(actions_->cancel, [this] { cancel_transfer(); });
  on(actions_->port_usb, [this] { set_device(QStringLiteral("usb")); });
  on(actions_->port_virtual, [this] { set_device(QStringLiteral("sim")); });

  // The mode the preferences ask for takes effect a moment after the window shows.
  demo_timer_ = new QTimer(this);
  demo_timer_->setObjectName(QStringLiteral("DemoTimer"));
  // After one second the demo timer only marks the images as demo images; showEvent starts it.
  demo_timer_->setInterval(1000);
  demo_timer_->setSingleShot(true);
  connect(demo_timer_, &QTimer::timeout, this, [this] { demo_configuration_ = true; });
  online_timer_ = new QTimer(this);
  online_timer_->setObjectName(QStringLiteral("OnlineTimer"));
  online_timer_->setInterval(500);
  online_timer_->setSingleShot(true);
  // Half a second after the show, online mode is set and connect is clicked only if apply_states
  // left it enabled.
  connect(online_timer_, &QTimer::timeout, this, [this] {
    actions_->online->setChecked(true);
    MenuOnlineActionExecute();
    SettingsActions::run_if_enabled(actions_->connect);
  });

  auto* runner = connection_->runner();
  // The worker's progress, status text and trace lines go to the gauge, the status strip and the
  // service log; its finished signal is passed on as the window's own.
  connect(runner, &TransferRunner::percent, this, [this](int value) { status_->set_gauge(value); });
  connect(runner, &TransferRunner::status, this, [this](const QString& text) { status_->set_activity_text(text); });
  connect(runner, &TransferRunner::trace_lines, this, [this](const QString& lines) { service_->log(lines); });
  connect(runner, &TransferRunner::finished, this, &TQDevSettingsForm::transfer_finished);

  // Page edits are edits the panel and the files do not have yet.
  connect(navigator_, &SettingsNavigator::edited, this, [this] { dirty_ = true; });
  // dirty_ is cleared only by a successful save, a file open, a new visit or closing the window.
  connect(navigator_, &SettingsNavigator::changes_applied, this, [this] { dirty_ = true; });
  // When the service node's page is not a ServicePage, its log lines are not linked.
  if (auto* page = qobject_cast<ServicePage*>(navigator_->settings_page(Node::service)))
    connect(page, &ServicePage::log_line, this, [this](const QString& line) { service_->log(line); });

  watch_usb();
}

// Example: on the first call hotplug_ is null, so a watcher is made; a later visit with the same
// ids keeps it, and changed ids replace it (deleting a null watcher does nothing).
void TQDevSettingsForm::watch_usb() {
  // The ids may have been set in the application settings since the last visit.
  auto ids = watched_usb_ids(context_);
  if (hotplug_ && ids == watched_ids_) return;
  delete hotplug_;
  watched_ids_ = ids;
  hotplug_ = new UsbHotplugWatcher(std::move(ids), this);
  connect(hotplug_, &UsbHotplugWatcher::arrived, this, [this] { device_arrived(); });
  connect(hotplug_, &UsbHotplugWatcher::removed, this, [this] { device_removed(); });
}

void TQDevSettingsForm::apply_states() {
  const bool busy = connection_->running();
  // Cancel is shown as requested only while a job runs; the navigator is locked during a job, and
  // the panel buttons work only when connected and idle.
  actions_->apply_states(busy, mode_, write_ready_, busy && connection_->cancel_requested());
  navigator_->setEnabled(!busy);
  service_->set_panel_buttons_enabled(!busy && mode_ == Mode::connected);
}

void TQDevSettingsForm::start_job(JobKind kind) {
  // Connecting clears write_ready_ so that writing stays off until the panel has been read since
  // this connect.
  const bool busy_cursor = kind != JobKind::connect;  // connecting goes on into a read
  if (busy_cursor) QApplication::setOverrideCursor(Qt::BusyCursor);
  if (kind == JobKind::connect) write_ready_ = false;  // a panel found anew: its read comes first
  focus_.remember(this);
  connection_->start(kind, *config_, [this, busy_cursor](JobKind finished, const Result<>& result) {
    // A still-open cancel question is answered "No" first, so its nested ask returns before the
    // outcome runs.
    close_cancel_question();
    apply_states();  // the actions the outcome runs must be enabled again first
    if (busy_cursor) QApplication::restoreOverrideCursor();
    JobOutcome(*this).finished(finished, result);
    apply_states();
    // The navigator was disabled during the job: the keyboard goes back to it (or to what
    // had it), also when the outcome started the next job (a connect goes on into a read).
    if (!transfer_running()) focus_.restore(this, navigator_->tree());
    // A removal seen during the job is acted on only once no follow-up job runs, e.g. after the
    // read that a connect goes on into.
    if (removal_pending_ && !transfer_running()) {
      removal_pending_ = false;
      device_removed();
    }
  });
  apply_states();
}

void TQDevSettingsForm::drop_connection() {
  connection_->close_link();
  status_->set_connected(false);
  status_->clear_device_text();
}

// Leaving and re-entering the current tree item makes the page show the images again; nothing
// happens without a current item.
void TQDevSettingsForm::reshow_current_page() {
  if (auto* item = navigator_->tree()->currentItem()) {
    navigator_->DevSettingsTVChanging();
    navigator_->DevSettingsTVChange(item);
  }
}

bool TQDevSettingsForm::transfer_running() const { return connection_->running(); }

QString TQDevSettingsForm::status_text(StatusPanel panel) const { return status_->panel_text(panel); }

int TQDevSettingsForm::gauge() const { return status_->gauge(); }

QString TQDevSettingsForm::device() const { return qs(context_.device); }

void TQDevSettingsForm::set_device(const QString& uri) {
  // Ignored during a transfer or when the device is already selected.
  if (transfer_running() || qs(context_.device) == uri) return;
  connection_->drop_link();  // made again for the new device on the next exchange
  context_.device = to_std(uri);
  actions_->mark_port(context_.device);
}

void TQDevSettingsForm::showEvent(QShowEvent* event) {
  // Spontaneous shows, such as a restore from minimized, keep the images and edits; only the first
  // programmatic show fits the window to the screen.
  if (!event->spontaneous() && !fitted_) {
    fitted_ = true;
    fit_to_screen(this, QSize(800, 600));
  }
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  service_->log_memo()->set_save_folder(QString::fromStdString(context_.data_dir.string()));
  // Every visit starts over: fresh images, the first page, the mode the preferences say.
  watch_usb();
  // The images are new for each visit; config_ is null between visits, which the handlers check.
  config_ = std::make_unique<memory::Configuration>();
  navigator_->reset();
  dirty_ = false;
  write_ready_ = false;
  status_->set_activity_text(QString());  // the last visit's outcome is not this one's
  // A folder that cannot be created is ignored here (ec is not read).
  std::error_code ec;
  std::filesystem::create_directories(context_.folder("Conf"), ec);
  // Mode 0 starts in demo and arms the demo timer; any other value arms the online timer, which
  // also connects.
  if (context_.preferences().default_mode == 0) {
    actions_->demo->setChecked(true);
    MenuDemoActionExecute();
    demo_configuration_ = true;
    demo_timer_->start();
  } else {
    demo_configuration_ = false;
    online_timer_->start();
  }
  status_->clear_device_text();
  service_->set_panel_buttons_enabled(false);
}

void TQDevSettingsForm::reject() {
  // Closing is refused while an exchange runs, and unsaved edits are lost only when the user
  // agrees.
  if (transfer_running()) {
    ui().show_message(this, BoxIcon::warning, caption_system(),
                      QStringLiteral("Идёт обмен с прибором. Дождитесь его окончания или нажмите «Отмена»."));
    return;
  }
  if (dirty_ && !ui().ask(this, BoxIcon::question, caption_system(),
                          QStringLiteral("Изменения не записаны в прибор и не сохранены в файл. "
                                         "Закрыть окно и потерять их?")))
    return;
  // The timers are stopped so that a pending online switch cannot connect after the window has
  // closed.
  demo_timer_->stop();
  online_timer_->stop();
  connection_->close_link();
  if (mode_ == Mode::connected) {
    mode_ = Mode::online_disconnected;
    status_->set_connected(false);
  }
  navigator_->reset();
  config_.reset();
  dirty_ = false;
  QDialog::reject();
}

void TQDevSettingsForm::keyPressEvent(QKeyEvent* event) {
  // The service chord toggles the service panel; service_width_ applies the visibility through the
  // callback. F1 without modifiers runs help only if it is enabled, and other keys go to QDialog.
  if (is_service_chord(event)) {
    service_visible_ = !service_visible_;
    service_width_.set_visible(this, service_visible_, [this] {
      service_->setVisible(service_visible_);
      navigator_->set_service_visible(service_visible_);
    });
    return;
  }
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    SettingsActions::run_if_enabled(actions_->help);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TQDevSettingsForm::changeEvent(QEvent* event) {
  // Minimising the settings window takes the start window along.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && parentWidget())
    parentWidget()->window()->showMinimized();
  QDialog::changeEvent(event);
}

void TQDevSettingsForm::MenuDemoActionExecute() {
  status_->set_demo_mode(true);
  actions_->demo->setChecked(true);
  // Leaving connected mode closes the link so the indicator stays true.
  if (mode_ == Mode::connected) drop_connection();
  mode_ = Mode::demo;
  demo_configuration_ = true;
  apply_states();
  navigator_->mode_changed(true);
}

void TQDevSettingsForm::MenuOnlineActionExecute() {
  status_->set_demo_mode(false);
  actions_->online->setChecked(true);
  if (mode_ == Mode::connected) drop_connection();
  mode_ = Mode::online_disconnected;
  apply_states();
  navigator_->mode_changed(false);
}

void TQDevSettingsForm::MenuConnectActionExecute() {
  // A link that cannot be made is reported as a configuration error through the same outcome path
  // as a failed connect.
  if (transfer_running() || !config_) return;  // no images to read into between visits
  if (auto r = connection_->ensure_link(); !r) {
    // The device cannot even be named (bad USB ids): said as it is, not as "no panel".
    JobOutcome(*this).finished(JobKind::connect,
                               std::unexpected(Error{0, r.error().full(), {}, ErrorKind::not_configured}));
    return;
  }
  start_job(JobKind::connect);
}

void TQDevSettingsForm::MenuDisonnectActionExecute() {
  if (transfer_running()) return;
  status_->set_connected(false);
  status_->set_activity_text(m(15033));
  status_->clear_device_text();
  mode_ = Mode::online_disconnected;
  connection_->close_link();
  apply_states();
}

void TQDevSettingsForm::MenuReadActionExecute() {
  if (transfer_running() || !config_) return;
  // When no link can be made, the read is skipped without a message.
  if (auto r = connection_->ensure_link(); !r) return;
  start_job(JobKind::read_all);
}

void TQDevSettingsForm::MenuWriteActionExecute() {
  if (transfer_running() || !config_) return;
  // Images made for another device go to this panel only when the user says so.
  if (auto r = settings::check_device_for_writing(config_->device, connection_->found()); !r) {
    if (!ui().ask(this, BoxIcon::warning, caption_system(), qs(settings::device_mismatch_question(r.error())))) {
      status_->set_activity_text(QStringLiteral("Запись отменена: ") + qs(r.error().text));
      return;
    }
  }
  // The service page is stored before any link is made, so a refusal there stops the write before
  // any exchange.
  if (!store_service_page()) return;
  if (auto r = connection_->ensure_link(); !r) return;
  start_job(JobKind::write_all);
}

void TQDevSettingsForm::cancel_transfer() {
  // The request is ignored when nothing runs, when a cancel is already pending or while the
  // question box is open.
  if (!transfer_running() || connection_->cancel_requested() || cancel_question_open_) return;
  if (connection_->running_job() == JobKind::write_all) {
    // The serial is taken before asking. Example: the write ends and a new job with a different
    // serial starts while the box is open; a "yes" then cancels nothing.
    const unsigned job = connection_->job_serial();
    // While the write still reads the panel for its backup, stopping loses nothing.
    const QString question =
        connection_->writing()
            ? QStringLiteral("Прервать запись? Прибор останется записан частично, запись нужно будет повторить.")
            : QStringLiteral("Прервать запись? В прибор ещё ничего не записано: идёт сохранение копии его настроек.");
    cancel_question_open_ = true;
    const bool yes = ui().ask(this, BoxIcon::warning, caption_system(), question);
    cancel_question_open_ = false;
    // The write may have ended while the question was open; its outcome is shown already.
    if (!yes || !transfer_running() || connection_->job_serial() != job) return;
  }
  connection_->request_cancel();
  status_->set_activity_text(QStringLiteral("Прерывание обмена с прибором..."));
  apply_states();
}

// done(No) ends the nested ask, so cancel_transfer leaves at its !yes check.
void TQDevSettingsForm::close_cancel_question() {
  if (!cancel_question_open_) return;
  // The question is a box of this window; closing it answers "Нет".
  for (auto* box : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
    if (box->isVisible()) box->done(QMessageBox::No);
}

void TQDevSettingsForm::wait_for_transfer() { connection_->wait(); }

void TQDevSettingsForm::fill_service_page() {
  auto* page = qobject_cast<ServicePage*>(navigator_->settings_page(Node::service));
  if (page && config_) page->FillServicePage(*config_);
}

bool TQDevSettingsForm::store_service_page() {
  auto* page = qobject_cast<ServicePage*>(navigator_->settings_page(Node::service));
  // Having no page or no images is not an error, so callers go on.
  if (!page || !config_) return true;
  if (auto r = page->StoreServicePage(*config_); !r) {
    ui().show_message(this, BoxIcon::error, caption_system(),
                      QStringLiteral("Страница «Телефоны сервисных центров/PIN-коды»: ") + qs(r.error().text));
    return false;
  }
  return true;
}

void TQDevSettingsForm::device_arrived() {
  // Only a USB device counts, while the window is shown and idle and not connected; arrival
  // switches to online mode but does not connect.
  if (!isVisible() || context_.device != "usb") return;
  if (transfer_running() || mode_ == Mode::connected) return;
  MenuOnlineActionExecute();
}

void TQDevSettingsForm::device_removed() {
  if (!isVisible() || context_.device != "usb") return;
  if (transfer_running()) {
    // During a job, the switch to demo mode waits for start_job's completion callback.
    removal_pending_ = true;  // the exchange fails on its own; demo mode follows it
    return;
  }
  MenuDemoActionExecute();
}

void TQDevSettingsForm::FileSaveActionExecute() {
  if (transfer_running() || !config_) return;
  if (!store_service_page()) return;
  // dirty_ is cleared only when the save succeeds.
  if (files_->save(*config_)) dirty_ = false;
}

void TQDevSettingsForm::FileOpenActionExecute() {
  if (transfer_running() || !config_) return;
  if (files_->open(*config_)) {
    fill_service_page();
    dirty_ = false;
    // Images from a file count as meant for the panel, so writing is offered; the current page is
    // shown again with them.
    write_ready_ = true;  // the user chose these images
    reshow_current_page();
  }
}

}  // namespace vq::gui
