// What people expect of the desktop windows: keys and menu letters, a window that fits a
// small screen, the keyboard back after a transfer, an exchange log a frame a line that can
// be saved, Qt's own dialogs in Russian, dates shown whole.
#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "app/mode_select_form.hpp"
#include "app/qt_translations.hpp"
#include "eventlog/ui/mstore_form.hpp"
#include "firmware/ui/change_soft_form.hpp"
#include "settings/ui/dev_settings_form.hpp"
#include "settings/ui/navigator/navigator.hpp"
#include "shell/ui/exchange_log.hpp"
#include "support/recording_ui.hpp"
#include "support/sim_context.hpp"

using namespace vq;
using namespace vq::gui;

namespace {

// 1024 × 768 at a scale factor of 1.5, less a title bar.
constexpr QSize kSmallScreen(683, 512 - 32);

// Searches all descendants of w by object name and returns null when nothing matches, so each test
// that uses the result directly relies on the window defining that action.
QAction* action_in(QWidget* w, const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }

// Reads the whole file as UTF-8. A missing or unreadable file gives an empty string, so
// comparisons against expected content fail as mismatches instead of aborting the test.
QString file_text(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The letter after '&', or a null QChar.
QChar mnemonic(const QString& text) {
  // Stopping at i + 1 < size ignores a '&' at the very end, since it has no letter after it.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    // A doubled "&&" shows a literal ampersand, so both characters are skipped. In "Save && E&xit"
    // the first pair is passed over and 'x' is returned.
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    // The letter is lowered so that "&A" and "&a" count as the same key when duplicates are
    // checked.
    return text[i + 1].toLower();
  }
  return {};
}

// Every item of the menu (and its submenus) has its own letter.
void check_menu_letters(QMenu* menu, const QString& where) {
  // Letters need only differ among the items of one menu; each submenu gets its own set through
  // the recursive call below.
  QSet<QChar> seen;
  for (QAction* a : menu->actions()) {
    // Separators and hidden actions cannot be reached by a letter, so they neither need one nor
    // block one.
    if (a->isSeparator() || !a->isVisible()) continue;
    // An action that opens a submenu is labelled by that submenu's title, so the title is what
    // gets checked.
    const QString text = a->menu() ? a->menu()->title() : a->text();
    const QChar letter = mnemonic(text);
    QVERIFY2(!letter.isNull(), qPrintable(where + ": " + text));
    QVERIFY2(!seen.contains(letter), qPrintable(where + ": second '" + QString(letter) + "' at " + text));
    seen.insert(letter);
    if (a->menu()) check_menu_letters(a->menu(), where + " / " + text);
  }
}

// A line of the log, as the windows show it: time, arrow, the frame's bytes.
const QRegularExpression kFrameLine(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3} [→←] [0-9A-F]{2}( [0-9A-F]{2})*$)"));

}  // namespace

// init() builds a fresh temporary directory, simulated context and recording UI before every test,
// and cleanup() drops the recording UI after it, so no state carries from one test to the next.
class WindowUsabilityTest : public QObject {
  Q_OBJECT

 private:
  // Held through a pointer so init() can replace it with a new empty directory for each test.
  std::unique_ptr<QTemporaryDir> dir_;
  AppContext ctx_;
  // The scripted UI: tests preload file names and answers into it and read back the message boxes
  // it recorded.
  std::unique_ptr<test::ScopedRecordingUi> ui_;

  // Dereferences ui_, so it is valid only between init() and cleanup().
  test::RecordingUi& rec() { return *ui_->ui; }
  QString path(const QString& name) const { return dir_->path() + "/" + name; }

  // Turns the settings window online and then connects, in that order, and waits for the transfer
  // to finish. The returned form is therefore in connected mode with its exchange log already
  // filled.
  std::unique_ptr<TQDevSettingsForm> connected_settings() {
    auto form = std::make_unique<TQDevSettingsForm>(ctx_);
    form->show();
    action_in(form.get(), "MenuOnlineAction")->trigger();
    action_in(form.get(), "MenuConnectAction")->trigger();
    form->wait_for_transfer();
    return form;
  }

 private slots:
  void init() {
    // The directory must exist first, because the context below is built inside it.
    dir_ = std::make_unique<QTemporaryDir>();
    ctx_ = test::sim_context(*dir_, 1000);
    ui_ = std::make_unique<test::ScopedRecordingUi>();
  }

  // The three windows with menu bars are checked the same way: their top-level titles must have
  // distinct letters across the bar, and then every menu is checked recursively.
  void every_menu_and_item_has_its_letter() {
    TQDevSettingsForm settings(ctx_);
    TQChangeSoftForm firmware(ctx_);
    TQMStoreForm event_log(ctx_);
    for (QWidget* w : std::initializer_list<QWidget*>{&settings, &firmware, &event_log}) {
      auto* bar = w->findChild<QMenuBar*>();
      QVERIFY(bar);
      QSet<QChar> seen;
      for (QAction* a : bar->actions()) {
        const QChar letter = mnemonic(a->menu()->title());
        QVERIFY2(!letter.isNull() && !seen.contains(letter), qPrintable(w->objectName() + ": " + a->menu()->title()));
        seen.insert(letter);
        check_menu_letters(a->menu(), w->objectName() + " / " + a->menu()->title());
      }
    }
    // The start window has no menu: its modes and buttons carry the letters.
    TQModeSelectForm start(ctx_);
    QSet<QChar> seen;
    // Only buttons visible within the start window are counted; hidden buttons cannot be pressed,
    // so they may share a letter.
    for (auto* b : start.findChildren<QAbstractButton*>()) {
      if (!b->isVisibleTo(&start)) continue;
      const QChar letter = mnemonic(b->text());
      QVERIFY2(!letter.isNull() && !seen.contains(letter), qPrintable(b->text()));
      seen.insert(letter);
    }
  }

  // Each row gives the window, the object name of the action, and the shortcut it must carry. Open
  // and Save use Qt's standard keys, so the expected sequence matches whatever the platform binds.
  void the_usual_keys_reach_their_actions_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("settings: exit") << "settings" << "CloseFormAction" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("firmware: open") << "firmware" << "FileOpenAction" << QKeySequence(QKeySequence::Open);
    QTest::newRow("firmware: exit") << "firmware" << "CloseFormAction" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("event log: open") << "event log" << "FileOpenAction" << QKeySequence(QKeySequence::Open);
    QTest::newRow("event log: save") << "event log" << "FileSaveAction" << QKeySequence(QKeySequence::Save);
    QTest::newRow("event log: read") << "event log" << "MenuConnectAction" << QKeySequence(Qt::Key_F5);
    QTest::newRow("event log: exit") << "event log" << "CloseFormAction" << QKeySequence(Qt::CTRL | Qt::Key_Q);
  }
  void the_usual_keys_reach_their_actions() {
    QFETCH(QString, window);
    QFETCH(QString, action);
    QFETCH(QKeySequence, keys);
    std::unique_ptr<QDialog> w;
    if (window == "settings") w = std::make_unique<TQDevSettingsForm>(ctx_);
    if (window == "firmware") w = std::make_unique<TQChangeSoftForm>(ctx_);
    if (window == "event log") w = std::make_unique<TQMStoreForm>(ctx_);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QAction* a = action_in(w.get(), qPrintable(action));
    QVERIFY(a);
    QCOMPARE(a->shortcut(), keys);
    // The action is enabled so the key press is tested even when the action starts out disabled.
    a->setEnabled(true);
    QSignalSpy spy(a, &QAction::triggered);
    QTest::keySequence(w.get(), keys);
    // Exactly one trigger is required. If two actions shared the key, Qt would treat the shortcut
    // as ambiguous and fire neither, and the count would be 0.
    QCOMPARE(spy.count(), 1);
    // The event log's read starts a background job. Waiting for it means the form is not destroyed
    // while the job is still running.
    if (auto* log = qobject_cast<TQMStoreForm*>(w.get())) log->wait_for_job();
    // The exit shortcut must actually close the dialog, not just emit the signal.
    if (action == "CloseFormAction") QVERIFY(!w->isVisible());
  }

  void the_windows_fit_a_small_screen() {
    TQDevSettingsForm settings(ctx_);
    TQChangeSoftForm firmware(ctx_);
    TQMStoreForm event_log(ctx_);
    for (QDialog* w : std::initializer_list<QDialog*>{&settings, &firmware, &event_log}) {
      w->show();
      // The size equals its own bound by the screen's available area only when neither dimension
      // is larger than that area.
      QCOMPARE(w->size(), w->size().boundedTo(w->screen()->availableGeometry().size()));
      // Qt will not shrink a window below either of these values, so the larger of the two in each
      // dimension is the real minimum. For example, a hint of 600×400 and a minimum of 700×300
      // give 700×400.
      const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
      QVERIFY2(least.width() <= kSmallScreen.width() && least.height() <= kSmallScreen.height(),
               qPrintable(QStringLiteral("%1: %2 × %3").arg(w->objectName()).arg(least.width()).arg(least.height())));
      w->resize(kSmallScreen);
      // QTRY is used because the window system may apply the resize after the call returns.
      QTRY_COMPARE(w->size(), kSmallScreen);
      // The status bar, whole, inside the window.
      auto* bar = w->findChild<QStatusBar*>();
      QVERIFY(bar && bar->isVisible());
      // Builds the bar's rectangle in window coordinates, so a bar pushed partly below the bottom
      // edge fails the containment check.
      const QRect in_window(bar->mapTo(w, QPoint(0, 0)), bar->size());
      QVERIFY2(w->rect().contains(in_window), w->objectName().toUtf8());
      // A long status text gives way instead of widening the window.
      for (const char* name : {"StatusPanel0", "StatusTextPanel"})
        if (auto* panel = bar->findChild<QLabel*>(QString::fromLatin1(name))) panel->setText(QString(300, QLatin1Char('x')));
      // Lets the layouts react to the new text before the width is compared.
      QCoreApplication::processEvents();
      QCOMPARE(w->width(), kSmallScreen.width());
      w->hide();
    }
  }

  void the_settings_window_opens_within_the_screen_and_its_tree_needs_no_scrolling() {
    TQDevSettingsForm form(ctx_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QSize room = form.screen()->availableGeometry().size();
    QVERIFY(form.width() <= room.width() && form.height() <= room.height());
    auto* tree = form.navigator()->tree();
    // A hidden horizontal scroll bar at the opening size means the tree's contents fit its width.
    QVERIFY(!tree->horizontalScrollBar()->isVisible());
  }

  void the_keyboard_is_back_on_the_tree_after_a_transfer() {
    auto form = connected_settings();
    // The focus widget only means something in the active window, so activation is awaited before
    // comparing it.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* tree = form->navigator()->tree();
    QCOMPARE(form->mode(), TQDevSettingsForm::Mode::connected);
    QTRY_COMPARE(form->focusWidget(), static_cast<QWidget*>(tree));
    // Arrows move in the tree at once, without a click first.
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(tree->currentItem() != tree->topLevelItem(0));
    // Again after a read started from the keyboard.
    QTest::keyClick(form.get(), Qt::Key_F5);
    // Checked straight after the key press, which shows that F5 itself started the transfer.
    QVERIFY(form->transfer_running());
    form->wait_for_transfer();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
  }

  void the_exchange_log_shows_a_frame_a_line_and_the_trace_file_the_same() {
    // Set before the form is built, since the form receives the context when it is constructed.
    ctx_.trace_file = (dir_->path() + "/trace.txt").toStdString();
    auto form = connected_settings();
    const QString log = form->findChild<QPlainTextEdit*>(QStringLiteral("logMemo"))->toPlainText();
    const QStringList lines = log.split(QLatin1Char('\n'));
    // The search: request, answer and receipt, a line each.
    QVERIFY2(lines.filter(QRegularExpression(QStringLiteral(R"(^\S+ → 55 00 00 80 00 6D CC$)"))).size() >= 1,
             qPrintable(log.left(2000)));
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral(R"(^\S+ ← AA 00 76 02)"))).size() >= 1);
    // At least three lines of full frame format: the request, the answer and the receipt.
    QVERIFY(lines.filter(kFrameLine).size() >= 3);
    // No byte is left on a line of its own, in either convention.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral(R"(^(0x[0-9a-fA-F]+$|TxRxBuffer\[))"))).size(), 0);
    form.reset();
    // The trace file is read only after the form has been destroyed.
    const QString traced = file_text(path("trace.txt"));
    QVERIFY(traced.contains(QStringLiteral(" → 55 00 00 80 00 6D CC\n")));
    QCOMPARE(traced.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^0x"))).size(), 0);
  }

  void the_exchange_log_is_saved_whole_or_not_at_all() {
    auto form = connected_settings();
    auto* memo = form->findChild<ExchangeLog*>(QStringLiteral("logMemo"));
    QVERIFY(memo);
    QAction* save = memo->save_action();
    QCOMPARE(save->text(), QStringLiteral("Сохранить журнал обмена…"));

    // The dialog's answer is given without a suffix. The save appends .txt and ends the file with
    // a newline after the log text.
    rec().file_names = {path("exchange")};  // the suffix comes with the save
    save->trigger();
    // A plain save to a new name raises no message box at all.
    QVERIFY(rec().boxes.empty());
    QCOMPARE(file_text(path("exchange.txt")), memo->toPlainText() + "\n");

    // An existing file is replaced only after a yes.
    QFile::remove(path("old.txt"));
    QFile old(path("old.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    rec().file_names = {path("old.txt")};
    // No answer is scripted, so the overwrite question is not agreed to and the old contents must
    // survive.
    save->trigger();
    QCOMPARE(file_text(path("old.txt")), QStringLiteral("kept"));
    // The last box recorded must be a question, not an error or information box.
    QVERIFY(rec().boxes.back().question);
    rec().file_names = {path("old.txt")};
    rec().answers = {true};
    save->trigger();
    QCOMPARE(file_text(path("old.txt")), memo->toPlainText() + "\n");

    // A folder cannot take it: said in a box, nothing written.
    QVERIFY(QDir().mkpath(path("folder.txt")));
    rec().boxes.clear();
    rec().file_names = {path("folder.txt")};
    rec().answers = {true};
    save->trigger();
    QCOMPARE(rec().boxes.back().icon, BoxIcon::error);
    QVERIFY(rec().boxes.back().text.contains(QStringLiteral("журнал обмена")));
  }

  void the_firmware_and_event_log_windows_save_what_they_traced() {
    TQMStoreForm event_log(ctx_);
    event_log.show();
    action_in(&event_log, "MenuConnectAction")->trigger();
    event_log.wait_for_job();
    auto* memo = event_log.findChild<ExchangeLog*>(QStringLiteral("logMemo"));
    // The log is never shown in this window, yet it records the exchange and save_as still writes
    // it.
    QVERIFY(!memo->isVisible());  // kept while hidden, saved all the same
    rec().file_names = {path("journal-exchange.txt")};
    QVERIFY(memo->save_as());
    const QString saved = file_text(path("journal-exchange.txt"));
    QVERIFY(saved.contains(QStringLiteral("Сам журнал событий")));
    // Besides the window's own text, the saved file holds at least three whole frame lines.
    QVERIFY(saved.split(QLatin1Char('\n')).filter(kFrameLine).size() >= 3);
  }

  // Each row gives the window and whether to shrink it to its narrowest width first. The narrowest
  // case is where showing the log could force the window wider.
  void showing_and_hiding_the_log_leaves_the_width_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("at_least_width");
    QTest::newRow("settings, default size") << "settings" << false;
    QTest::newRow("settings, narrowest") << "settings" << true;
    QTest::newRow("event log, narrowest") << "event log" << true;
  }
  void showing_and_hiding_the_log_leaves_the_width() {
    QFETCH(QString, window);
    QFETCH(bool, at_least_width);
    std::unique_ptr<QDialog> w;
    if (window == "settings") w = std::make_unique<TQDevSettingsForm>(ctx_);
    if (window == "event log") w = std::make_unique<TQMStoreForm>(ctx_);
    w->show();
    // Only the width is shrunk to the size hint; the height is left as it opened.
    if (at_least_width) w->resize(w->minimumSizeHint().width(), w->height());
    QCoreApplication::processEvents();
    const int before = w->width();
    auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("logMemo"));
    // Ctrl+Alt+Shift+F12 toggles the log, so the first press shows it and the second hides it
    // again.
    QTest::keyClick(w.get(), Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(memo->isVisible());
    QTest::keyClick(w.get(), Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(!memo->isVisible());
    // Lets the layout settle after hiding, so any width the log pushed onto the window would show
    // before the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(w->width(), before);
  }

  void qt_dialogs_speak_russian() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The test is skipped, not failed, when Qt's Russian catalogue is missing from the
    // installation.
    if (!QFile::exists(folder + "/qtbase_ru.qm")) QSKIP("Qt's Russian translation is not installed");
    QVERIFY(install_qt_translations(*QCoreApplication::instance()));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    // Mnemonic ampersands are removed before comparing, since the translation may mark a letter.
    const auto shown = [&box](QDialogButtonBox::StandardButton b) { return box.button(b)->text().remove('&'); };
    QCOMPARE(shown(QDialogButtonBox::Cancel), QStringLiteral("Отмена"));
    QCOMPARE(shown(QDialogButtonBox::Yes), QStringLiteral("Да"));
    QCOMPARE(shown(QDialogButtonBox::No), QStringLiteral("Нет"));
    // Installing from a folder with no catalogues must report failure.
    QVERIFY(!install_qt_translations(*QCoreApplication::instance(), path("none")));
  }

  void dates_and_numbers_show_whole() {
    // A full date and time, used only to measure how wide a column must be.
    const QString date = QStringLiteral("13.12.2026 11:38:04");
    TQMStoreForm event_log(ctx_);
    auto* view = event_log.findChild<QTableView*>(QStringLiteral("ListView1"));
    // Column 2 of the event list and column 3 of the firmware catalogue must each be wider than
    // this string's pixel width in the view's own font.
    QVERIFY(view->columnWidth(2) > view->fontMetrics().horizontalAdvance(date));
    TQChangeSoftForm firmware(ctx_);
    auto* catalogue = firmware.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QVERIFY(catalogue->columnWidth(3) > catalogue->fontMetrics().horizontalAdvance(date));
  }

  // Dropping the recording UI after each test means the next init() installs a fresh one.
  void cleanup() { ui_.reset(); }
};

QTEST_MAIN(WindowUsabilityTest)
#include "window_usability_test.moc"
