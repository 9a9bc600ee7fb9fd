// The settings window frame against the built-in virtual panel: modes, connect, read-all,
// write-all, configuration files, cancel and closing.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <fstream>
#include <functional>

#include "link/frames.hpp"
#include "link/usb_ids.hpp"
#include "memory/config_file.hpp"
#include "memory/configuration.hpp"
#include "memory/memory_map.hpp"
#include "settings/full_transfer.hpp"
#include "settings/ui/dev_settings_form.hpp"
#include "settings/ui/frame/transfer_runner.hpp"
#include "settings/ui/navigator/navigator.hpp"
#include "shell/ui/app_settings_form.hpp"
#include "shell/messages.hpp"
#include "shell/ui/qt_text.hpp"
#include "sim/demo_panel.hpp"
#include "sim/virtual_panel.hpp"
#include "support/config_bytes.hpp"
#include "support/log_file_fixture.hpp"
#include "support/recording_ui.hpp"
#include "support/vanishing_panel.hpp"
#include "sim/demo_configuration.hpp"
#include "support/sim_context.hpp"

using namespace vq;
using namespace vq::gui;

namespace {

// An event-log file as the event-log window saves it.
QByteArray rpt_bytes() {
  // The helper's bytes are copied into a QByteArray, so the result stays valid after the Bytes
  // value is gone; the size is cast because QByteArray counts in qsizetype.
  const Bytes bytes = test::small_log_file();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

namespace {

// The enabled flags of the connect, disconnect, read and write menu actions, filled by states() in
// that order, so each test can check a whole row of the mode table at once.
struct ActionStates {
  bool connect, disconnect, read, write;
};

}  // namespace

// Each test slot gets a fresh temporary folder, context, recording UI and form from init(), and
// cleanup() waits for any running job before tearing them down. The form is driven through its
// named QActions and its own test hooks, and its message boxes land in the recording UI instead of
// on screen.
class DevSettingsFormTest : public QObject {
  Q_OBJECT

 private:
  // Holds the preferences file, the Conf folder and every file a test saves or opens; it is
  // released last in cleanup because the context and form point into it.
  std::unique_ptr<QTemporaryDir> dir_;
  // Tests change device and pacing here before building a new form or a new link, so those changes
  // only take effect at the next construction or set_device call.
  AppContext ctx_;
  // Collects every box the form shows and supplies the queued answers and file names that stand in
  // for the user's choices.
  std::unique_ptr<test::ScopedRecordingUi> ui_;
  std::unique_ptr<TQDevSettingsForm> form_;

  // findChild returns nullptr when no action has that object name, and every caller calls through
  // the result at once, so these names must match the form's object names exactly as written
  // there.
  QAction* action(const char* name) const { return form_->findChild<QAction*>(QString::fromLatin1(name)); }
  // Reads all four actions at the moment of the call; a later mode change needs another call.
  ActionStates states() const {
    return {action("MenuConnectAction")->isEnabled(), action("MenuDisonnectAction")->isEnabled(),
            action("MenuReadAction")->isEnabled(), action("MenuWriteAction")->isEnabled()};
  }
  // Dereferences the context's virtual panel, so it is only usable while the context was built by
  // sim_context and not replaced by another device.
  sim::VirtualPanel& panel() { return *ctx_.sim_panel; }
  // The temporary ofstream truncates the preferences file and is flushed and closed at the end of
  // the statement, so the file is complete before the next form_->show() reads it.
  void set_default_mode(int mode) {
    std::ofstream(ctx_.preferences_file) << "[System]\nDefaultMode=" << mode << "\n";
  }
  // Shows the window online and connects (which reads everything at once).
  void connect_and_read() {
    // Showing comes first because a shown window without online preferences starts in demo, and
    // the online action is what leaves it.
    form_->show();
    action("MenuOnlineAction")->trigger();
    action("MenuConnectAction")->trigger();
    // Connecting starts a full read as a background job; this blocks until that job has ended, so
    // the images can be checked right after.
    form_->wait_for_transfer();
  }
  // The text of every recorded box, in the order the form showed them.
  QStringList box_texts() const { return ui_->ui->texts(); }
  // Everything the window's configuration holds, in one row of bytes.
  Bytes snapshot() const { return test::configuration_bytes(*form_->configuration()); }
  // An edit of the window's images that reached neither the panel nor a file.
  void edit_images() {
    // Byte 3 of the control_times image; the XOR with the non-zero mask 0x77 always changes it,
    // for example 0x10 becomes 0x67, so the snapshot is certain to differ.
    auto& image = form_->configuration()->image(memory::ImageId::control_times);
    image.set_byte(3, static_cast<std::uint8_t>(image.byte_at(3) ^ 0x77));
    // A direct byte edit does not set the unsaved flag by itself; this does it as a page edit
    // would.
    form_->mark_changed();
  }
  // The same virtual panel with the real waits: long enough to stop mid-way.
  void use_real_waits() {
    // The pacing is taken when a link is made, so the current link keeps the fast waits until it
    // is replaced.
    ctx_.pacing = "panel";
    form_->set_device("usb");
    // Switching to usb and back forces a new simulated link that picks up the slower pacing.
    form_->set_device("sim");  // a new link with the new pacing
  }
  // The first TransferRunner among the form's children, whose percent signal reports the gauge
  // values.
  TransferRunner* runner() const { return form_->findChild<TransferRunner*>(); }

 private slots:
  // Runs before every test slot: the folder comes first because the context is built inside it,
  // and the recording UI before the form so that every box the form shows is caught.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    ctx_ = test::sim_context(*dir_);
    ui_ = std::make_unique<test::ScopedRecordingUi>();
    form_ = std::make_unique<TQDevSettingsForm>(ctx_);
  }
  // Waiting first keeps a running job from touching the form while it is destroyed; the rest goes
  // in the reverse order of init().
  void cleanup() {
    if (form_) form_->wait_for_transfer();
    form_.reset();
    ui_.reset();
    dir_.reset();
  }

  // No preferences file has been written, so the window has to choose demo on its own.
  void starts_in_demo_without_preferences() {
    form_->show();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);
    QVERIFY(form_->demo_mode());
    QVERIFY(form_->demo_configuration());
    QCOMPARE(form_->status_text(StatusPanel::mode), QStringLiteral("Демо"));
    const auto s = states();
    QVERIFY(!s.connect && !s.disconnect && !s.read && !s.write);
    // In demo the demo timer runs at once after show.
    QVERIFY(form_->findChild<QTimer*>("DemoTimer")->isActive());
    QVERIFY(form_->configuration() != nullptr);
    // Nothing connects on its own: no online start is due, and when the demo timer has
    // run out the window is still in demo.
    QVERIFY(!form_->findChild<QTimer*>("OnlineTimer")->isActive());
    // The spy waits up to 5000 ms for one timeout; wait() returns false if none came, which fails
    // the check.
    QVERIFY(QSignalSpy(form_->findChild<QTimer*>("DemoTimer"), &QTimer::timeout).wait(5000));
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);
  }

  // DefaultMode=1 in the preferences makes show() schedule an online start instead of demo.
  void default_mode_online_connects_and_reads_on_its_own() {
    set_default_mode(1);
    form_->show();
    QVERIFY(!form_->demo_configuration());
    QVERIFY(form_->findChild<QTimer*>("OnlineTimer")->isActive());
    // QTRY polls the mode up to 3000 ms, since the online timer and the connect both run from the
    // event loop.
    QTRY_COMPARE_WITH_TIMEOUT(form_->mode(), TQDevSettingsForm::Mode::connected, 3000);
    form_->wait_for_transfer();
    QCOMPARE(form_->status_text(StatusPanel::mode), QStringLiteral("Онлайн"));
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15090));
    QCOMPARE(form_->status_text(StatusPanel::link_state), m(15041));
    QCOMPARE(form_->status_text(StatusPanel::indicator), QStringLiteral("on"));
    // The device line is filled from what the connect learned, here the version string of the
    // simulated panel.
    QVERIFY(form_->findChild<QLabel*>("DeviceInfoLabel")->text().contains(QStringLiteral("2.4.7")));
    // A connect and read that succeed show no box at all.
    QVERIFY(box_texts().isEmpty());
  }

  // The settings dialog writes DefaultMode into the same preferences file the form reads on show.
  void the_application_settings_choose_how_the_next_visit_starts() {
    {
      // The dialog lives only inside this scope, so it is destroyed, with OK already applied,
      // before the form is shown.
      TAppSettingsForm dialog(ctx_);
      dialog.findChild<QComboBox*>("DefaultModeCmB")->setCurrentIndex(1);
      dialog.findChild<QPushButton*>("OKBitBtn")->click();
    }
    form_->show();
    QTRY_COMPARE_WITH_TIMEOUT(form_->mode(), TQDevSettingsForm::Mode::connected, 3000);
    form_->wait_for_transfer();
    // Closing ends the visit; the next show() reads the preferences again.
    form_->close();

    {
      TAppSettingsForm dialog(ctx_);
      dialog.findChild<QComboBox*>("DefaultModeCmB")->setCurrentIndex(0);
      dialog.findChild<QPushButton*>("OKBitBtn")->click();
    }
    form_->show();
    // After the choice was set back to index 0, no online start is scheduled and demo stays.
    QVERIFY(!form_->findChild<QTimer*>("OnlineTimer")->isActive());
    QVERIFY(QSignalSpy(form_->findChild<QTimer*>("DemoTimer"), &QTimer::timeout).wait(5000));
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);
  }

  // Walks demo, online, connected, disconnected and back to demo, checking the four actions at
  // each stop.
  void state_table_of_the_modes() {
    form_->show();
    action("MenuOnlineAction")->trigger();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::online_disconnected);
    QVERIFY(!form_->demo_mode());
    auto s = states();
    QVERIFY(s.connect && !s.disconnect && !s.read && !s.write);

    action("MenuConnectAction")->trigger();
    form_->wait_for_transfer();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::connected);
    s = states();
    QVERIFY(!s.connect && s.disconnect && s.read && s.write);

    // Disconnecting returns to online without leaving it, and clears the device line and link
    // state.
    action("MenuDisonnectAction")->trigger();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::online_disconnected);
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15033));
    QCOMPARE(form_->status_text(StatusPanel::link_state), m(15032));
    QCOMPARE(form_->status_text(StatusPanel::indicator), QStringLiteral("off"));
    QVERIFY(form_->findChild<QLabel*>("DeviceInfoLabel")->text().isEmpty());
    s = states();
    QVERIFY(s.connect && !s.disconnect && !s.read && !s.write);

    // Demo turns all four panel actions off, whatever state online left them in.
    action("MenuDemoAction")->trigger();
    s = states();
    QVERIFY(!s.connect && !s.disconnect && !s.read && !s.write);
    QVERIFY(form_->demo_mode());
  }

  // Each row sets how many panels discovery reports, the device type and firmware major and minor
  // of the panel, then the texts of the boxes expected in order and the status expected
  // afterwards.
  void connect_failures_fall_back_to_demo_data() {
    QTest::addColumn<int>("discover_count");
    QTest::addColumn<int>("device_type");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("status");
    QTest::newRow("no panel") << 0 << 630 << 2 << 4 << QStringList{m(15034) + m(15084)} << m(15034);
    QTest::newRow("two panels") << 2 << 630 << 2 << 4 << QStringList{m(15082)} << m(15035);
    QTest::newRow("firmware 2.3") << 1 << 630 << 2 << 3 << QStringList{m(15327), m(15084)} << m(15037);
    QTest::newRow("firmware 1.x") << 1 << 630 << 1 << 9 << QStringList{m(15084)} << m(15083);
    QTest::newRow("not a panel") << 1 << 517 << 2 << 4 << QStringList{m(15084)} << m(15083);
  }
  // Every row must end in demo with demo data, whatever the reason the connect failed.
  void connect_failures_fall_back_to_demo() {
    QFETCH(int, discover_count);
    QFETCH(int, device_type);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QStringList, boxes);
    QFETCH(QString, status);
    // Zero makes discovery find nothing and two makes it find more than one.
    panel().faults().discover_count = discover_count;
    panel().identity().device_type = static_cast<std::uint16_t>(device_type);
    // The third version part is fixed at 1; only major and minor vary between rows.
    panel().identity().version = {static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor), 1};
    connect_and_read();
    QCOMPARE(box_texts(), boxes);
    // Every failure box in every row uses the same caption.
    for (const auto& b : ui_->ui->boxes) QCOMPARE(b.caption, m(15004));
    // The row whose status is m(15037) skips the activity check; all the other rows compare it.
    if (status != m(15037)) QCOMPARE(form_->status_text(StatusPanel::activity), status);
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);
    QCOMPARE(form_->status_text(StatusPanel::mode), QStringLiteral("Демо"));
    QCOMPARE(form_->status_text(StatusPanel::link_state), m(15032));
    QVERIFY(form_->demo_configuration());
  }

  void read_all_fills_every_image_from_the_panel() {
    connect_and_read();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::connected);
    QVERIFY(!form_->demo_configuration());
    // Each entry describes one byte that differs; the first is shown if any exist.
    const auto differing = test::differences_from_panel(*form_->configuration(), panel().memory());
    QVERIFY2(differing.empty(), differing.empty() ? "" : differing.front().c_str());
    // The gauge rests at 0 once the read has ended.
    QCOMPARE(form_->gauge(), 0);
    // The exchange reached the hidden log.
    auto* log = form_->findChild<QPlainTextEdit*>("logMemo");
    // The log widget is hidden but still receives the exchange text.
    QVERIFY(log->toPlainText().contains(QStringLiteral("Receiving...")));
  }

  void a_failed_read_shows_its_message_and_keeps_write_as_it_was() {
    connect_and_read();
    QVERIFY(states().write);
    // The fault is counted in frames from now, so the read fails part-way through its images.
    panel().faults().silent_at_frame = 20;  // well inside the image reads
    action("MenuReadAction")->trigger();
    form_->wait_for_transfer();
    QCOMPARE(box_texts().size(), 1);
    // The failure message begins with the read-failure text and carries the link's reason after
    // it.
    QVERIFY2(box_texts().first().startsWith(m(15059)), qPrintable(box_texts().first()));
    QVERIFY(box_texts().first().contains(QStringLiteral("Прибор не отвечает")));
    QVERIFY(form_->status_text(StatusPanel::activity) != m(15090));
    QCOMPARE(form_->gauge(), 0);
    // The write action keeps the state it had before the failed read.
    QVERIFY(states().write);
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::connected);
  }

  void usb_without_ids_says_where_to_set_them_and_the_settings_reach_the_next_connect() {
    ::unsetenv("VANTORQ_USB_IDS");
    // With the ids variable removed, the usb link has no device ids to look for.
    form_->set_device("usb");
    connect_and_read();
    QCOMPARE(box_texts().size(), 1);
    const QString not_set = qs(std::string(link::kTextNoUsbIds));
    // The box joins the link's own text and m(15084) with one blank line between them.
    QCOMPARE(box_texts().first(), not_set + QStringLiteral("\n\n") + m(15084));
    QCOMPARE(form_->status_text(StatusPanel::activity), not_set);
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);

    {  // ids of no attached device, stored the way a user stores them
      TAppSettingsForm dialog(ctx_);
      // Ids stored through the dialog, the way a user enters them, must reach the next connect
      // without a new form.
      dialog.findChild<QLineEdit*>("UsbIdsEdit")->setText(QStringLiteral("fffe:fffd"));
      dialog.findChild<QPushButton*>("OKBitBtn")->click();
    }
    // Only boxes from the second attempt are compared below.
    ui_->ui->boxes.clear();
    action("MenuOnlineAction")->trigger();
    action("MenuConnectAction")->trigger();
    form_->wait_for_transfer();
    // With ids set, the failure is now reported as no panel found, not as missing ids.
    QCOMPARE(box_texts(), QStringList{m(15034) + m(15084)});
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15034));
  }

  void malformed_usb_ids_are_told_as_they_are_not_as_no_panel() {
    ::setenv("VANTORQ_USB_IDS", "0483-5740", 1);
    form_->set_device("usb");
    connect_and_read();
    ::unsetenv("VANTORQ_USB_IDS");
    QCOMPARE(box_texts().size(), 1);
    // The box names the variable and its problem first, and still ends with the usual fallback
    // text.
    QVERIFY2(box_texts().first().startsWith(QStringLiteral("VANTORQ_USB_IDS: ")), qPrintable(box_texts().first()));
    QVERIFY(box_texts().first().endsWith(m(15084)));
    QVERIFY(!box_texts().first().contains(m(15034)));
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);
  }

  void a_read_that_finds_no_panel_disconnects_into_demo() {
    connect_and_read();
    // Discovery now finds nothing, so the next read cannot reach a panel.
    panel().faults().discover_count = 0;
    action("MenuReadAction")->trigger();
    form_->wait_for_transfer();
    // A read that finds no panel reports it like a failed connect and drops the link.
    QCOMPARE(box_texts(), QStringList{m(15034) + m(15084)});
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);
    QCOMPARE(form_->status_text(StatusPanel::link_state), m(15032));
  }

  void write_all_reaches_the_panel() {
    connect_and_read();
    auto* config = form_->configuration();
    // The first image in read order; byte 1 is flipped with 0x5A, so the value surely changes.
    auto& image = config->image(memory::read_order().front());
    image.set_byte(1, static_cast<std::uint8_t>(image.byte_at(1) ^ 0x5A));
    // Read after the edit, this is the value the panel must hold once the write is done.
    const auto expected = image.byte_at(1);
    form_->mark_changed();
    action("MenuWriteAction")->trigger();
    form_->wait_for_transfer();
    QVERIFY2(box_texts().isEmpty(), qPrintable(box_texts().join("|")));
    QVERIFY2(form_->status_text(StatusPanel::activity).startsWith(m(15088)), qPrintable(form_->status_text(StatusPanel::activity)));
    // The panel's memory is flat, so the image's start address plus 1 is where the byte must land.
    QCOMPARE(panel().memory()[image.start_address() + 1], expected);
    // A write that finishes clears the unsaved flag.
    QVERIFY(!form_->has_unsaved_changes());
  }

  // Before writing, the panel's configuration is saved to Conf/backup, and the status says
  // where: the copy holds the panel as it was, the edit not yet in it.
  void writing_keeps_a_copy_of_the_panel_first() {
    connect_and_read();
    // The panel as it was, taken before the edit, to compare with the backup copy.
    const Bytes before = panel().memory();
    edit_images();
    action("MenuWriteAction")->trigger();
    form_->wait_for_transfer();
    QVERIFY2(box_texts().isEmpty(), qPrintable(box_texts().join("|")));
    const QString status = form_->status_text(StatusPanel::activity);
    // The status text is the write-done message followed by this phrase and then the path of the
    // copy.
    const QString lead = m(15088) + QStringLiteral(" Прежние настройки прибора сохранены в ");
    QVERIFY2(status.startsWith(lead), qPrintable(status));
    // Everything after the phrase is taken as the path of the backup file.
    const std::filesystem::path copy = to_std(status.mid(lead.size()));
    // The copy goes into the backup folder under Conf.
    QCOMPARE(copy.parent_path(), ctx_.folder("Conf") / "backup");
    memory::Configuration kept;
    // On failure the loader's full error text is printed.
    auto loaded = memory::load_configuration(kept, copy);
    QVERIFY2(loaded, loaded ? "" : loaded.error().full().c_str());
    // Each image in the copy must equal the bytes the panel held before the write, at that image's
    // address.
    for (const auto& s : memory::images()) {
      const auto d = kept.image(s.id).data();
      QVERIFY2(std::equal(d.begin(), d.end(), before.begin() + s.address), std::string(s.name).c_str());
    }
    // The write did reach the panel, so the copy is not simply the current state.
    QVERIFY(panel().memory() != before);
  }

  // Images made for another device are written only on "Да"; "Нет" (the default) sends nothing.
  void a_configuration_for_another_device_is_written_only_on_yes() {
    connect_and_read();
    // Changing the minor version makes the images claim a firmware line other than the one the
    // panel reported.
    form_->configuration()->device.version[1] = 3;  // another firmware line
    // The panel's frame count before, to show that the No answer sends nothing.
    const auto frames = panel().stats().frames;
    // The recording UI answers the first question with No.
    ui_->ui->answers = {false};
    action("MenuWriteAction")->trigger();
    // The question is asked before any job starts, so after No nothing is running.
    QVERIFY(!form_->transfer_running());
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QVERIFY(ui_->ui->boxes.front().question);
    QVERIFY2(ui_->ui->boxes.front().text.contains(QStringLiteral("всё равно")), qPrintable(box_texts().first()));
    QVERIFY(form_->status_text(StatusPanel::activity).startsWith(QStringLiteral("Запись отменена")));
    // Not a single frame reached the panel.
    QCOMPARE(panel().stats().frames, frames);

    // The same write, now answered Yes, must run and finish.
    ui_->ui->answers = {true};
    action("MenuWriteAction")->trigger();
    form_->wait_for_transfer();
    QVERIFY2(form_->status_text(StatusPanel::activity).startsWith(m(15088)), qPrintable(form_->status_text(StatusPanel::activity)));
    QVERIFY(panel().stats().frames > frames);
  }

  void a_refused_block_shows_why_and_that_the_panel_is_partly_written() {
    connect_and_read();
    // Edits in the first table written and in an image written long after it.
    const auto first = std::ranges::find(memory::pages(), 1, &memory::PageLayout::page_list_entry);
    QVERIFY(first != memory::pages().end());
    auto& page = form_->configuration()->page(first->id);
    // The edit is made at byte 0, so it sits in that table's first block.
    page.set_byte(0, static_cast<std::uint8_t>(page.byte_at(0) ^ 0x5A));
    edit_images();
    // The panel's memory before the write, to show that the later image kept its old bytes.
    const Bytes before = panel().memory();
    // The first block of that table is stored, its second is refused.
    panel().faults().block_status_at = 2;
    panel().faults().block_status = 3;
    action("MenuWriteAction")->trigger();
    form_->wait_for_transfer();

    // One error box carries both the refusal reason and the partly-written note.
    QCOMPARE(box_texts().size(), 1);
    QCOMPARE(ui_->ui->boxes.front().icon, BoxIcon::error);
    const QString text = box_texts().front();
    QVERIFY2(text.contains(m(15010)), qPrintable(text));                         // why
    QVERIFY2(text.contains(qs(settings::kTextPartlyWritten)), qPrintable(text));  // what it left
    QVERIFY(form_->status_text(StatusPanel::activity) != m(15088));
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::connected);
    // And so it is: the first block reached the panel, the later image did not.
    QCOMPARE(panel().memory()[first->address], page.byte_at(0));
    const auto& image = form_->configuration()->image(memory::ImageId::control_times);
    // The image later in the order was never written: the panel keeps its old byte and not the
    // edited one.
    QCOMPARE(panel().memory()[image.start_address() + 3], before[image.start_address() + 3]);
    QVERIFY(panel().memory()[image.start_address() + 3] != image.byte_at(3));
    // The edits did not all reach the panel, so the unsaved flag stays set.
    QVERIFY(form_->has_unsaved_changes());
  }

  // The panel goes away in the middle of a job (the connection closes): the job ends with
  // an error box, nothing hangs, and the window keeps the images it had.
  void a_panel_that_goes_away_mid_job_ends_it_and_keeps_the_images() {
    // A panel loaded with the demo configuration, served to the form through a VanishingPanel that
    // can close the connection.
    sim::VirtualPanel backing;
    sim::load_demo_configuration(backing);
    // Mid-read: the read that follows the connect.
    {
      test::VanishingPanel vanishing(backing, 600);
      // The form connects to the vanishing panel's address instead of the built-in one.
      ctx_.device = vanishing.uri();
      // A new form is needed because the device is read from the context when the form is built.
      form_ = std::make_unique<TQDevSettingsForm>(ctx_);
      form_->show();
      // The images before connecting; a read that breaks off must leave them untouched.
      const Bytes held = snapshot();
      action("MenuOnlineAction")->trigger();
      action("MenuConnectAction")->trigger();
      form_->wait_for_transfer();
      QVERIFY(vanishing.gone());
      QVERIFY(!form_->transfer_running());
      QCOMPARE(box_texts().size(), 1);
      // Told as what happened (the connection to that device broke), not as a silent panel.
      QVERIFY2(box_texts().front().contains(qs(vanishing.uri())), qPrintable(box_texts().front()));
      QCOMPARE(ui_->ui->boxes.front().icon, BoxIcon::error);
      // The broken read changed none of the images.
      QVERIFY(snapshot() == held);
      form_->wait_for_transfer();
      // The form is destroyed while the vanishing panel it used is still alive in this scope.
      form_.reset();
    }
    // Mid-write, after some tables went out.
    ui_->ui->boxes.clear();
    test::VanishingPanel vanishing(backing);
    ctx_.device = vanishing.uri();
    form_ = std::make_unique<TQDevSettingsForm>(ctx_);
    connect_and_read();
    // A whole write (the backup read of the panel first, then the tables), to learn its length.
    const std::size_t read = vanishing.received();
    action("MenuWriteAction")->trigger();
    form_->wait_for_transfer();
    QVERIFY2(box_texts().isEmpty(), qPrintable(box_texts().join("|")));
    // The amount of one complete write, counted in the units received() reports.
    const std::size_t whole_write = vanishing.received() - read;
    edit_images();
    const Bytes held = snapshot();
    // The connection closes after nine tenths of a whole write, for example after 9000 if a whole
    // write was 10000, so some tables have gone out and the last have not.
    vanishing.go_away_after(whole_write * 9 / 10);
    action("MenuWriteAction")->trigger();
    form_->wait_for_transfer();
    QVERIFY(vanishing.gone());
    QCOMPARE(box_texts().size(), 1);
    QVERIFY2(box_texts().front().contains(qs(vanishing.uri())), qPrintable(box_texts().front()));
    // Some tables were already stored when the connection broke, so the message says the panel is
    // partly written.
    QVERIFY2(box_texts().front().contains(qs(settings::kTextPartlyWritten)), qPrintable(box_texts().front()));
    QVERIFY(snapshot() == held);
    // The images were not fully written, so they still count as unsaved.
    QVERIFY(form_->has_unsaved_changes());
    form_->wait_for_transfer();
    form_.reset();
  }

  void a_running_transfer_disables_everything_and_can_be_cancelled() {
    connect_and_read();
    // The same switch as use_real_waits(), done by hand.
    ctx_.pacing = "panel";  // the real waits make the read long enough to stop
    form_->set_device("usb");
    form_->set_device("sim");  // a new link with the new pacing
    action("MenuOnlineAction")->trigger();
    // Connecting starts a job at once, so the checks below see it running.
    action("MenuConnectAction")->trigger();
    QVERIFY(form_->transfer_running());
    // While a job runs, every panel, file and mode action is off.
    for (const char* name : {"MenuConnectAction", "MenuDisonnectAction", "MenuReadAction", "MenuWriteAction",
                             "FileOpenAction", "FileSaveAction", "MenuDemoAction", "MenuOnlineAction"})
      QVERIFY2(!action(name)->isEnabled(), name);
    QVERIFY(action("CancelTransferAction")->isEnabled());
    // The navigator is off too, so no page edit can touch the images during the job.
    QVERIFY(!form_->navigator()->isEnabled());
    // Connect, then the read starts; stop it between frames.
    QTRY_COMPARE_WITH_TIMEOUT(form_->mode(), TQDevSettingsForm::Mode::connected, 5000);
    QVERIFY(form_->transfer_running());
    form_->cancel_transfer();
    form_->wait_for_transfer();
    // A cancel ends the job quietly: only the status says so, without a box.
    QCOMPARE(form_->status_text(StatusPanel::activity), qs(link::kTextCancelled));
    QVERIFY(box_texts().isEmpty());
    QVERIFY(form_->navigator()->isEnabled());
    // After a cancelled read, the window is connected and read is offered again.
    QVERIFY(states().read);
  }

  void cancelling_a_write_asks_first() {
    connect_and_read();
    use_real_waits();
    // With real waits the write is still running when the cancel comes.
    action("MenuWriteAction")->trigger();
    ui_->ui->answers = {false};
    // Cancelling a write first asks; with No the write goes on.
    form_->cancel_transfer();
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QVERIFY(ui_->ui->boxes.front().question);
    QVERIFY(form_->transfer_running());
    ui_->ui->answers = {true};
    // With Yes the cancel is taken at once, before the job has stopped.
    form_->cancel_transfer();
    // Heard at once: the status says so and Cancel is off until the job has stopped.
    QCOMPARE(form_->status_text(StatusPanel::activity), QStringLiteral("Прерывание обмена с прибором..."));
    QVERIFY(!action("CancelTransferAction")->isEnabled());
    // While the job winds down, Cancel stays disabled and shows a different text.
    QCOMPARE(action("CancelTransferAction")->text(), QStringLiteral("Прерывается..."));
    form_->wait_for_transfer();
    QVERIFY(form_->status_text(StatusPanel::activity) == qs(link::kTextCancelled));
    // The Cancel action's usual text is back once the job has ended.
    QCOMPARE(action("CancelTransferAction")->text(), QStringLiteral("Отмена"));
    QVERIFY(action("MenuWriteAction")->isEnabled());
  }

  // The write ends while "Прервать запись?" is still open: the question is closed for the
  // user (here a real box), and the status says the write succeeded.
  void the_cancel_question_closes_when_the_write_ends() {
    connect_and_read();
    edit_images();
    // With no recording UI the form shows real message boxes; the one returned is put back below.
    auto previous = set_ui(nullptr);  // the real boxes
    bool hung = false;
    // If the question were never closed, the guard closes the active modal widget after 60 seconds
    // and records that it had to.
    QTimer guard;  // only against a hang: a question nobody closes
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [&hung] {
      hung = true;
      if (auto* w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(60000);
    action("MenuWriteAction")->trigger();
    // The real question runs its own modal loop here, and the write ends inside it; the form
    // closes the box, so this call returns without a click.
    form_->cancel_transfer();  // returns once the box has gone
    guard.stop();
    // The recording UI is put back before the checks, so a failing check does not leave real boxes
    // for later tests.
    set_ui(std::move(previous));
    QVERIFY(!hung);
    QVERIFY(!form_->transfer_running());
    QVERIFY2(form_->status_text(StatusPanel::activity).startsWith(m(15088)), qPrintable(form_->status_text(StatusPanel::activity)));
    // No message box belonging to the form remains visible.
    for (auto* box : form_->findChildren<QMessageBox*>()) QVERIFY(!box->isVisible());
    // The write finished, so the edits count as stored.
    QVERIFY(!form_->has_unsaved_changes());
    QVERIFY(action("MenuWriteAction")->isEnabled());
  }

  // A late "Да" to a write that has ended changes nothing: no cancel, no second job.
  void a_late_yes_to_an_ended_write_does_nothing() {
    // A UI whose question records itself, then keeps running events until the form's job has
    // ended, and only then answers Yes.
    struct LateUi : test::RecordingUi {
      TQDevSettingsForm* form = nullptr;
      bool ask(QWidget* parent, BoxIcon icon, const QString& caption, const QString& text) override {
        RecordingUi::ask(parent, icon, caption, text);
        while (form->transfer_running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return true;
      }
    };
    connect_and_read();
    edit_images();
    // The panel address of the edited byte: the image's layout address plus 3.
    const auto address = memory::layout(memory::ImageId::control_times).address + 3;
    const auto edited = form_->configuration()->image(memory::ImageId::control_times).byte_at(3);
    auto late = std::make_unique<LateUi>();
    late->form = form_.get();
    // A raw pointer to the LateUi, used to read its boxes after ownership has moved into set_ui.
    auto* asked = late.get();
    auto previous = set_ui(std::move(late));
    action("MenuWriteAction")->trigger();
    form_->cancel_transfer();
    // The boxes are copied while the LateUi is still installed, before it is swapped back out.
    const auto boxes = asked->boxes;
    set_ui(std::move(previous));
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY(boxes.front().question);
    QVERIFY(!form_->transfer_running());
    QVERIFY2(form_->status_text(StatusPanel::activity).startsWith(m(15088)), qPrintable(form_->status_text(StatusPanel::activity)));
    // The panel holds the edited byte, so the write ran to its end despite the late Yes.
    QCOMPARE(panel().memory()[address], edited);
    // Cancel shows its usual text again: the late Yes left nothing half-cancelled.
    QVERIFY(action("CancelTransferAction")->text() == QStringLiteral("Отмена"));
  }

  // A read that does not complete leaves the images, their unsaved edits and the offer of
  // "Записать в" as they were: after a read of the user's, and after the read a connect runs.
  void an_unfinished_read_keeps_what_the_window_had_data() {
    QTest::addColumn<bool>("by_connect");
    QTest::addColumn<int>("silent_at_frame");  // 0: cancelled instead
    QTest::newRow("read, cancelled") << false << 0;
    QTest::newRow("read, first page fails") << false << 1;
    QTest::newRow("read, a page fails") << false << 18;
    QTest::newRow("read, an image fails") << false << 60;
    QTest::newRow("read, the last image fails") << false << 146;
    QTest::newRow("connect, read cancelled") << true << 0;
    QTest::newRow("connect, an image fails") << true << 60;
  }
  void an_unfinished_read_keeps_what_the_window_had() {
    QFETCH(bool, by_connect);
    QFETCH(int, silent_at_frame);
    connect_and_read();
    // Disconnecting first lets the next connect run its own read.
    if (by_connect) action("MenuDisonnectAction")->trigger();
    edit_images();
    const Bytes before = snapshot();
    // The write action's state before, which must come back unchanged.
    const bool write_before = action("MenuWriteAction")->isEnabled();
    // Only the cancel rows need the slow link; the silent rows fail quickly on the fast one.
    if (silent_at_frame == 0) use_real_waits();
    ui_->ui->boxes.clear();

    if (by_connect) {
      // The first connect and read of this panel tell how many frames the connect takes.
      constexpr std::size_t kReadFrames = 4 * 37;  // four request frames a table
      // The frames counted after the first connect and read, less the read's 148, are what the
      // connect alone took; for example 160 frames in all gives 12.
      const auto connect_frames = static_cast<int>(panel().stats().frames - kReadFrames);
      // The silence is shifted past the connect, so with 12 connect frames and 60 it starts at
      // frame 72, inside the read.
      if (silent_at_frame != 0) panel().faults().silent_at_frame = connect_frames + silent_at_frame;
      action("MenuConnectAction")->trigger();
      // For a cancel, the connect must finish first so that the cancel hits the read.
      if (silent_at_frame == 0) QTRY_COMPARE_WITH_TIMEOUT(form_->mode(), TQDevSettingsForm::Mode::connected, 5000);
    } else {
      panel().faults().silent_at_frame = silent_at_frame;
      action("MenuReadAction")->trigger();
    }
    if (silent_at_frame == 0) {
      // The gauge starts at 10, so above 10 the read is already in its page reads.
      QTRY_VERIFY_WITH_TIMEOUT(form_->gauge() > 10, 5000);  // inside the page reads
      form_->cancel_transfer();
    }
    form_->wait_for_transfer();
    QVERIFY2(form_->status_text(StatusPanel::activity) != m(15090), qPrintable(form_->status_text(StatusPanel::activity)));
    // Neither a cancel nor a silent panel changes any image.
    QVERIFY(snapshot() == before);
    QVERIFY(form_->has_unsaved_changes());
    QCOMPARE(action("MenuWriteAction")->isEnabled(), write_before);
    // A read that breaks off keeps the link; the window stays connected.
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::connected);
    if (silent_at_frame == 0) {
      QCOMPARE(form_->status_text(StatusPanel::activity), qs(link::kTextCancelled));
      QVERIFY(box_texts().isEmpty());
    } else {
      QCOMPARE(box_texts().size(), 1);
      // A failed read leaves the read-failure text as the status.
      QCOMPARE(form_->status_text(StatusPanel::activity), m(15059));
    }
  }

  // The gauge of a read rises through the frames to 100 and rests at 0 at the end.
  void the_gauge_rises_with_the_read() {
    connect_and_read();
    QList<int> seen;
    // Every percent value the runner sends during the read is collected in order.
    connect(runner(), &TransferRunner::percent, this, [&seen](int v) { seen << v; });
    action("MenuReadAction")->trigger();
    form_->wait_for_transfer();
    // A full read sends more than 50 gauge updates.
    QVERIFY(seen.size() > 50);
    QCOMPARE(seen.front(), 10);
    QCOMPARE(seen.back(), 0);
    // The gauge reaches 100 just before it is reset to 0.
    QCOMPARE(seen[seen.size() - 2], 100);
    // Every value but the final reset is higher than the one before.
    for (qsizetype i = 1; i + 1 < seen.size(); ++i) QVERIFY2(seen[i] > seen[i - 1], qPrintable(QString::number(i)));
    QCOMPARE(form_->gauge(), 0);
  }

  void save_and_open_configuration_files() {
    form_->show();
    const QString file = dir_->path() + "/one.cfg";
    // The queued file name answers the save dialog in place of the user.
    ui_->ui->file_names = {file};
    action("FileSaveAction")->trigger();
    // A saved configuration has 67867 bytes, the same length as the all-zero case in the next
    // test.
    QCOMPARE(QFileInfo(file).size(), qint64(67867));
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15077));
    // The save dialog opens in the Conf folder.
    QCOMPARE(ui_->ui->dialog_folders.first(), QString::fromStdString(ctx_.folder("Conf").string()));

    // Overwriting asks; No leaves the file as it was and still reports the end of saving.
    QFile f(file);
    // A 3-byte file takes the saved one's place, so it shows whether the next save overwrote it.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    ui_->ui->file_names = {file};
    ui_->ui->answers = {false};
    action("FileSaveAction")->trigger();
    QCOMPARE(ui_->ui->boxes.back().text, m(15076));
    // With No the file keeps its 3 bytes.
    QCOMPARE(QFileInfo(file).size(), qint64(3));
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15077));
    ui_->ui->file_names = {file};
    ui_->ui->answers = {true};
    action("FileSaveAction")->trigger();
    // With Yes the full configuration is written again.
    QCOMPARE(QFileInfo(file).size(), qint64(67867));

    // A damaged file is refused, named, and leaves the images alone.
    const QString bad = dir_->path() + "/bad.cfg";
    QFile b(bad);
    QVERIFY(b.open(QIODevice::WriteOnly));
    // 200 bytes of 0x7f, not a readable configuration.
    b.write(QByteArray(200, '\x7f'));
    b.close();
    auto& image = form_->configuration()->image(memory::read_order().front());
    // A marker byte in the images, checked after the failed open.
    image.set_byte(0, 0x42);
    ui_->ui->boxes.clear();
    ui_->ui->file_names = {bad};
    action("FileOpenAction")->trigger();
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QCOMPARE(ui_->ui->boxes.front().icon, BoxIcon::error);
    QVERIFY(form_->status_text(StatusPanel::activity) != m(15079));
    // The failed open left the marker in place.
    QCOMPARE(form_->configuration()->image(memory::read_order().front()).byte_at(0), std::uint8_t{0x42});

    ui_->ui->file_names = {file};
    action("FileOpenAction")->trigger();
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15079));
    // The file saved earlier held 0 in this byte, so opening it replaced the 0x42 marker.
    QCOMPARE(form_->configuration()->image(memory::read_order().front()).byte_at(0), std::uint8_t{0});
  }

  // "Открыть" given a file of another kind names what it is and leaves the images alone.
  void opening_a_file_of_another_kind_says_what_it_is() {
    form_->show();
    const QString good = dir_->path() + "/good.cfg";
    ui_->ui->file_names = {good};
    // A valid configuration saved by the form supplies the start of the bare case below.
    action("FileSaveAction")->trigger();
    QFile gf(good);
    QVERIFY(gf.open(QIODevice::ReadOnly));
    const QByteArray cfg = gf.readAll();
    gf.close();
    // Only the first 168 bytes of the saved file are kept.
    QByteArray bare = cfg.left(168);
    // 40 four-byte fields from offset 8 are zeroed, 8 + 4 × 40 = 168, so the whole kept length
    // after the first 8 bytes becomes zeros.
    for (int f = 0; f < 40; ++f) bare.replace(8 + 4 * f, 4, QByteArray(4, '\0'));

    struct Case {
      const char* name;
      QByteArray bytes;
      const char* says;
    };
    // Each case is a file name, its bytes and the phrase the error box must contain.
    const Case cases[] = {
        {"demo.rpt", rpt_bytes(), "это файл журнала событий, а не файл настроек"},
        {"old.ini", "[EventLogTableSection]\r\nTableNum=200\r\nStartAddr=0\r\nSize=16\r\n",
         "это файл журнала событий старого формата, а не файл настроек"},
        {"630M_2.4.7.tsk", QByteArray("\x76\x02\x61\x02\x04\x07\x00", 7) + QByteArray(4096, '\x5A'),
         "это файл прошивки, а не файл настроек"},  // device type 630
        {"zero.cfg", QByteArray(67867, '\0'), "не содержит ни одной таблицы"},
        {"bare.cfg", bare, "не содержит ни одной таблицы"},
        {"folder.cfg", {}, "это папка, а не файл конфигурации"},
    };
    // A marker byte that none of the refused files may change.
    auto& image = form_->configuration()->image(memory::read_order().front());
    image.set_byte(0, 0x42);
    for (const auto& c : cases) {
      const QString path = dir_->path() + "/" + c.name;
      // The folder case makes a directory with the .cfg name instead of writing a file.
      if (QByteArray(c.name) == "folder.cfg") {
        QVERIFY(QDir().mkpath(path));
      } else {
        // The QFile is closed when it leaves this scope, so the bytes are on disk before the open.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
      }
      ui_->ui->boxes.clear();
      ui_->ui->file_names = {path};
      action("FileOpenAction")->trigger();
      // Each refused file gives exactly one error box, and the status never reports a finished
      // open.
      QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
      QCOMPARE(ui_->ui->boxes.front().icon, BoxIcon::error);
      QVERIFY2(ui_->ui->boxes.front().text.contains(QString::fromUtf8(c.says)),
               qPrintable(QString(c.name) + ": " + ui_->ui->boxes.front().text));
      QVERIFY2(form_->status_text(StatusPanel::activity) != m(15079), c.name);
      QCOMPARE(form_->configuration()->image(memory::read_order().front()).byte_at(0), std::uint8_t{0x42});
    }
  }

  void the_usual_keys_open_save_and_read() {
    form_->show();
    // Shortcuts only reach an active window, so the test waits until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    const struct {
      const char* action;
      QKeyCombination key;
    } keys[] = {
        {"FileOpenAction", QKeyCombination(Qt::ControlModifier, Qt::Key_O)},
        {"FileSaveAction", QKeyCombination(Qt::ControlModifier, Qt::Key_S)},
        {"MenuReadAction", QKeyCombination(Qt::Key_F5)},
    };
    for (const auto& k : keys) {
      QAction* a = action(k.action);
      // Read is off in demo; enabling the action lets its shortcut fire so the key itself is what
      // gets checked.
      a->setEnabled(true);
      QSignalSpy spy(a, &QAction::triggered);
      QTest::keyClick(form_.get(), k.key.key(), k.key.keyboardModifiers());
      QVERIFY2(spy.count() == 1, k.action);
      // F5 may start a read; waiting keeps it from running into the next key.
      form_->wait_for_transfer();
    }
  }

  void reopening_does_not_show_the_last_visits_status() {
    form_->show();
    ui_->ui->file_names = {dir_->path() + "/seen.cfg"};
    // Saving leaves the saved-file status on the activity panel.
    action("FileSaveAction")->trigger();
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15077));
    form_->close();
    form_->show();
    // A new show() starts with a fresh activity text.
    QVERIFY(form_->status_text(StatusPanel::activity) != m(15077));
  }

  void a_file_that_cannot_be_written_is_not_reported_as_saved() {
    form_->show();
    // The folder does not exist, so the file cannot be created.
    ui_->ui->file_names = {dir_->path() + "/no-such-folder/x.cfg"};
    action("FileSaveAction")->trigger();
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QVERIFY(form_->status_text(StatusPanel::activity) != m(15077));
  }

  // The unsaved-edits flag: a page edit sets it, a write or a save clears it, looking at
  // pages never does; closing asks only while it is set.
  void the_unsaved_flag_follows_page_edits_writes_and_saves() {
    connect_and_read();
    auto* nav = form_->navigator();
    // Selecting a tree node opens its page; the page is loaded once no action is pending.
    auto visit = [&](Node node) {
      nav->tree()->setCurrentItem(nav->node_item(node));
      QTRY_COMPARE(nav->pending_action(), PageAction::none);
    };
    // Visiting every page without changing anything must never set the flag.
    for (const auto& node : navigator_nodes()) {
      visit(static_cast<Node>(node.index));
      QVERIFY2(!form_->has_unsaved_changes(), node.caption);
    }
    const QString file = dir_->path() + "/edited.cfg";
    struct Case {
      const char* how;
      std::function<void()> store;
    };
    // The two ways of storing edits, each tried after a fresh page edit.
    const Case cases[] = {
        {"write", [&] {
           action("MenuWriteAction")->trigger();
           form_->wait_for_transfer();
         }},
        {"save", [&] {
           ui_->ui->file_names = {file};
           ui_->ui->answers = {true};  // the file is there after the first round
           action("FileSaveAction")->trigger();
         }},
    };
    for (const auto& c : cases) {
      visit(Node::razdel_integ_time);
      // Whichever of the two buttons is not checked is clicked, so the click always changes a
      // value.
      auto* item = form_->findChild<QRadioButton*>(QStringLiteral("RazdelIntegTime1_500"));
      if (item->isChecked()) item = form_->findChild<QRadioButton*>(QStringLiteral("RazdelIntegTime1_70"));
      item->click();
      QVERIFY2(form_->has_unsaved_changes(), c.how);
      // Saving a page's settings into the images does not store them, so the flag stays.
      nav->SaveSettingsButtonClick();
      QVERIFY2(form_->has_unsaved_changes(), c.how);
      ui_->ui->boxes.clear();
      // With No to the close question the window stays open.
      ui_->ui->answers = {false};
      form_->close();
      QVERIFY2(form_->isVisible(), c.how);
      QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
      QVERIFY(ui_->ui->boxes.front().question);
      ui_->ui->boxes.clear();
      // Writing to the panel or saving to a file clears the flag.
      c.store();
      QVERIFY2(!form_->has_unsaved_changes(), qPrintable(QString::fromLatin1(c.how) + ": " + box_texts().join("|")));
    }
    ui_->ui->boxes.clear();
    // With nothing unsaved, close asks nothing.
    form_->close();
    QVERIFY(!form_->isVisible());
    QVERIFY(ui_->ui->boxes.empty());
  }

  void closing_with_unsaved_edits_asks() {
    form_->show();
    // The flag is set directly, without a real edit, to test only the close question.
    form_->mark_changed();
    ui_->ui->answers = {false};
    form_->close();
    QVERIFY(form_->isVisible());
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QVERIFY(ui_->ui->boxes.front().question);
    ui_->ui->answers = {true};
    form_->close();
    QVERIFY(!form_->isVisible());
    // Closing releases the configuration; the next show builds a new one.
    QVERIFY(form_->configuration() == nullptr);

    // Without edits it closes at once; the next visit starts over.
    form_->show();
    QVERIFY(!form_->has_unsaved_changes());
    ui_->ui->boxes.clear();
    form_->close();
    QVERIFY(!form_->isVisible());
    QVERIFY(ui_->ui->boxes.empty());
  }

  void usb_arrival_goes_online_without_connecting_and_removal_back_to_demo() {
    ctx_.device = "usb";
    form_ = std::make_unique<TQDevSettingsForm>(ctx_);
    form_->show();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);
    // A usb arrival takes the window online but never starts a connect by itself.
    form_->device_arrived();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::online_disconnected);
    QVERIFY(states().connect);
    QVERIFY(!form_->transfer_running());
    // Removal sends the window back to demo.
    form_->device_removed();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::demo);
  }

  void the_service_chord_shows_the_log() {
    form_->show();
    auto* log = form_->findChild<QPlainTextEdit*>("logMemo");
    QVERIFY(!log->isVisible());
    // Ctrl, Alt and Shift with F12 together toggle the hidden log on.
    QTest::keyClick(form_.get(), Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(log->isVisible());
    QVERIFY(form_->service_visible());
    // The same chord hides it again.
    QTest::keyClick(form_.get(), Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(!log->isVisible());
    // F1 runs the help action, which stays disabled.
    QTest::keyClick(form_.get(), Qt::Key_F1);
    // The help action stays disabled, so F1 opens nothing.
    QVERIFY(ui_->ui->opened.empty());
  }

  void the_port_menu_chooses_the_virtual_panel() {
    ctx_.device = "usb";
    form_ = std::make_unique<TQDevSettingsForm>(ctx_);
    // A form built for usb checks the usb port entry.
    QVERIFY(action("PortUsbAction")->isChecked());
    action("PortVirtualAction")->trigger();
    // The virtual-panel entry switches the device to sim.
    QCOMPARE(form_->device(), QStringLiteral("sim"));
    connect_and_read();
    QCOMPARE(form_->mode(), TQDevSettingsForm::Mode::connected);
  }

  // Not a check: with VQ_SCREENSHOT_DIR set (under a real display) it saves the window after
  // a read, as the README shows it.
  void screenshot_after_read() {
    const QString out = qEnvironmentVariable("VQ_SCREENSHOT_DIR");
    // Without the variable the test is skipped, not failed.
    if (out.isEmpty()) QSKIP("VQ_SCREENSHOT_DIR not set");
    connect_and_read();
    auto* tree = form_->navigator()->tree();
    tree->setCurrentItem(form_->navigator()->node_item(23));
    QTRY_COMPARE(form_->navigator()->pending_action(), PageAction::none);
    // Raising and activating the window before the grab gives it the look of an active window.
    form_->raise();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QVERIFY(form_->grab().save(out + "/settings.png"));
  }
};

// QTEST_MAIN makes the application object and runs every private slot as a test, with init and
// cleanup around each; the moc file is included because Q_OBJECT is declared in this file.
QTEST_MAIN(DevSettingsFormTest)
#include "dev_settings_form_test.moc"
