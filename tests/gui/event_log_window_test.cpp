// The event-log window against the built-in virtual panel: the read (with its failures and
// Cancel), the list, search and chart, the filter dialog's queries, log files, exports and
// the service controls.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDir>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <fstream>
#include <functional>

#include "eventlog/event_database.hpp"
#include "eventlog/export.hpp"
#include "eventlog/log_file.hpp"
#include "eventlog/ui/event_day_chart.hpp"
#include "eventlog/ui/event_list_model.hpp"
#include "eventlog/ui/mstore_form.hpp"
#include "eventlog/ui/mstore_report_form.hpp"
#include "memory/config_file.hpp"
#include "memory/configuration.hpp"
#include "shell/ui/qt_text.hpp"
#include "sim/demo_journal.hpp"
#include "sim/demo_panel.hpp"
#include "sim/virtual_panel.hpp"
#include "support/recording_ui.hpp"
#include "support/sim_context.hpp"
#include "util/cp1251.hpp"

using namespace vq;
using namespace vq::gui;
using eventlog::EventRow;

namespace {

// Drives the event-log window against a simulated panel and checks what a person would see: the
// list model, the status texts, the message boxes the recording UI collects, the files written and
// the rows stored in the event database. Each test slot gets a fresh temporary folder, context,
// recording UI and form through init, and cleanup tears them down. Reads and file opens run as
// background jobs, so tests trigger the action and then block in wait_for_job before checking
// anything. Anything the form asks for, such as a file name, a yes/no answer or a filter dialog
// script, is queued on the recording UI before the action that asks for it. Rows are compared
// through key, which ignores the per-query numbering, so the same records match across reads,
// filters and files.
QByteArray file_bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A row as the log holds it, whatever numbering and date text a query gives it.
std::string key(const EventRow& r) {
  // Built from the id, the six time fields and the stored columns, joined by "|", so the display
  // number and date text do not affect a match. For example, id 4368 at 2026-11-05 12:00:00 starts
  // "4368|2026|11|5|12|0|0".
  std::string k = std::to_string(r.event_id);
  for (int v : {r.when.year, r.when.month, r.when.day, r.when.hour, r.when.minute, r.when.second})
    k += "|" + std::to_string(v);
  for (const auto& c : eventlog::stored_columns(r)) k += "|" + c;
  return k;
}

// Keeps the rows' order, so comparing two results with == checks order as well as content.
// filters_run_their_queries sorts both sides first where order does not matter.
std::vector<std::string> keys(const std::vector<EventRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(key(r));
  return out;
}

// Typed one character at a time, as a person types (Cyrillic included).
void type(QLineEdit* edit, const QString& text) {
  // Each character goes in as a KeyPress whose text is that character, so the line edit inserts it
  // and the search reacts to every prefix. No KeyRelease is sent.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
}

// The time of day is dropped, so every event on a date compares equal to that date.
QDate day_of(const EventRow& r) { return QDate(r.when.year, r.when.month, r.when.day); }

// The filter dialog's controls, for the scripts.
struct Dialog {
  QDialog* d;
  // Ticks the filter kind at this index in ListView1 and makes it the current row. The scripts use
  // 0 for the last-N count, 1 for the date period, 2 for the partition, 3 for the source and 4 for
  // the category, judging by the controls each one then sets.
  void check(int item) const {
    auto* list = d->findChild<QListWidget*>(QStringLiteral("ListView1"));
    list->item(item)->setCheckState(Qt::Checked);
    list->setCurrentRow(item);
  }
  template <class W>
  W* get(const char* name) const {
    // A missing control ends the whole run through qFatal instead of returning null, which would
    // crash at the next call.
    auto* w = d->findChild<W*>(QString::fromLatin1(name));
    if (!w) qFatal("no %s in the filter dialog", name);
    return w;
  }
  // Unlike check, this does not move the current row of the list.
  void check_entry(const char* list, int row) const { get<QListWidget>(list)->item(row)->setCheckState(Qt::Checked); }
  // Button1 applies and Button2 cancels. refused_filters_keep_the_dialog_open shows that applying
  // can leave the dialog open when the input is refused.
  void apply() const { get<QPushButton>("Button1")->click(); }
  void cancel() const { get<QPushButton>("Button2")->click(); }
};

}  // namespace

class EventLogWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  AppContext ctx_;
  std::unique_ptr<test::ScopedRecordingUi> ui_;
  // Built last from ctx_ and destroyed first in cleanup, because the form uses the context, and
  // its boxes and file dialogs go to the recording UI.
  std::unique_ptr<TQMStoreForm> form_;

  // Looks an action up by object name. A name with no match gives null, and the next trigger()
  // crashes.
  QAction* action(const char* name) const { return form_->findChild<QAction*>(QString::fromLatin1(name)); }
  sim::VirtualPanel& panel() { return *ctx_.sim_panel; }
  QStringList box_texts() const { return ui_->ui->texts(); }
  QString path(const QString& name) const { return dir_->path() + "/" + name; }
  // Opens the database in ctx_.data_dir on its own, apart from the form. A store that cannot be
  // opened or counted reads as 0 rows.
  std::size_t database_rows() const {
    auto db = eventlog::EventDatabase::open(ctx_.data_dir);
    if (!db) return 0;
    auto n = db->row_count();
    return n ? *n : 0;
  }
  // Waits for the background read to finish, so every check after this sees the final state of the
  // list, status and database.
  void read_log() {
    if (!form_->isVisible()) form_->show();
    action("MenuConnectAction")->trigger();
    form_->wait_for_job();
  }
  // Rows in the view's current order after filters, search, chart day and sort. The tests treat
  // rows() as the whole log last read.
  std::vector<EventRow> shown() const { return form_->model()->shown_rows(); }
  // Runs the filter dialog with a script.
  void filter(std::function<void(const Dialog&)> script) {
    // The script must be queued before ReportActionExecute opens the dialog, because the recording
    // UI runs it on the dialog once it is shown.
    ui_->ui->dialog_scripts.push_back([script](QDialog* d) { script(Dialog{d}); });
    form_->ReportActionExecute();
  }

 private slots:
  void init() {
    // A new folder for each test, so database and file contents never carry over from one test to
    // the next.
    dir_ = std::make_unique<QTemporaryDir>();
    ctx_ = test::sim_context(*dir_);
    ui_ = std::make_unique<test::ScopedRecordingUi>();
    form_ = std::make_unique<TQMStoreForm>(ctx_);
  }
  void cleanup() {
    // Waits for any unfinished job before destroying the form, so a background read never outlives
    // the window it reports to.
    if (form_) form_->wait_for_job();
    form_.reset();
    ui_.reset();
    dir_.reset();
  }

  void starts_online_with_the_filters_off() {
    form_->show();
    QVERIFY(!form_->demo_mode());
    // Before any read, the window is online with no link. The report, show-all and save actions
    // stay disabled until a log is loaded.
    QCOMPARE(form_->status_text(StatusPanel::mode), QStringLiteral("Онлайн"));
    QCOMPARE(form_->status_text(StatusPanel::link_state), QStringLiteral("Не установлена"));
    QVERIFY(action("MenuConnectAction")->isEnabled());
    QVERIFY(!action("MenuDisonnectAction")->isEnabled());
    QVERIFY(!action("ReportAction")->isEnabled());
    QVERIFY(!action("ShowAllCurrentAction")->isEnabled());
    QVERIFY(!action("FileSaveAction")->isEnabled());
    QVERIFY(!form_->findChild<QLabel*>("DeviceInfoLabel")->isVisible());
    // Switching to demo disables Connect, so a demo session cannot start a panel read.
    action("MenuDemoAction")->trigger();
    QVERIFY(!action("MenuConnectAction")->isEnabled());
    QCOMPARE(form_->status_text(StatusPanel::mode), QStringLiteral("Демо"));
  }

  void read_shows_the_log_and_stores_it() {
    ctx_.trace_file = to_std(path("trace.txt"));
    read_log();
    QVERIFY2(box_texts().isEmpty(), qPrintable(box_texts().join("\n")));
    QCOMPARE(form_->model()->rowCount(), int(sim::kDemoJournalRecords));
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15187));
    QCOMPARE(form_->status_text(StatusPanel::indicator), QStringLiteral("on"));
    QCOMPARE(form_->status_text(StatusPanel::link_state), m(15041));
    QCOMPARE(form_->gauge(), 0);
    QVERIFY(form_->findChild<QLabel*>("DeviceInfoLabel")->isVisible());
    QVERIFY(form_->findChild<QLabel*>("DeviceInfoLabel")->text().contains("2.4.7"));
    QVERIFY(action("ReportAction")->isEnabled());
    QVERIFY(action("ShowAllCurrentAction")->isEnabled());
    QVERIFY(action("FileSaveAction")->isEnabled());
    QCOMPARE(database_rows(), sim::kDemoJournalRecords);
    auto* memo = form_->findChild<QPlainTextEdit*>("logMemo");
    // Ctrl+Alt+Shift+F12 shows the service controls. The second send at the next step hides them
    // again.
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QApplication::sendEvent(form_.get(), &chord);
    QVERIFY(memo->toPlainText().contains("Сам журнал событий"));
    QApplication::sendEvent(form_.get(), &chord);
    // Row 1 is the journal's first record, every row complete.
    const auto& first = form_->model()->rows().front();
    QCOMPARE(first.number, 1u);
    QCOMPARE(first.event_id, 4368u);
    // Column 6 must be filled for every row, not only the first.
    for (int r = 0; r < form_->model()->rowCount(); ++r)
      QVERIFY(!form_->model()->index(r, 6).data().toString().isEmpty());
    QCOMPARE(form_->chart()->days().empty(), false);
    // The form is destroyed before the trace file is read, and the check expects the whole
    // exchange in the file by then.
    form_.reset();  // --trace: the exchange went to the file as well
    QVERIFY(QString::fromUtf8(file_bytes(path("trace.txt"))).contains("Сам журнал событий"));
  }

  void a_database_that_cannot_be_written_is_reported() {
    // A directory is created where the database file goes, so the store cannot be written. The
    // read is still shown, but one error box appears and the status is not the usual one after a
    // good read.
    QVERIFY(QDir().mkpath(QString::fromStdString(eventlog::EventDatabase::file_in(ctx_.data_dir).string())));
    read_log();
    QCOMPARE(form_->model()->rowCount(), int(sim::kDemoJournalRecords));  // the read itself is shown
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QCOMPARE(ui_->ui->boxes[0].icon, BoxIcon::error);
    QVERIFY(ui_->ui->boxes[0].text.contains(QStringLiteral("не записан в базу событий")));
    QVERIFY(form_->status_text(StatusPanel::activity) != m(15187));
  }

  void failed_reads_keep_the_list_and_the_database_data() {
    // Each row gives a fault, the boxes expected in order, the final activity status, and whether
    // the window falls back to demo mode. The three panel faults switch to demo and disable
    // Connect. The two directory faults stay online and show no box.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("demo");
    QTest::newRow("no panel") << 0 << QStringList{m(15034), m(15084)} << m(15034) << true;
    QTest::newRow("two panels") << 1 << QStringList{m(15035), m(15084)} << m(15035) << true;
    QTest::newRow("silent panel") << 2 << QStringList{m(15084)} << m(15083) << true;
    QTest::newRow("empty journal") << 3 << QStringList{} << m(15186) << false;
    QTest::newRow("part record") << 4 << QStringList{} << m(15186) << false;
  }
  void failed_reads_keep_the_list_and_the_database() {
    QFETCH(int, fault);
    QFETCH(QStringList, boxes);
    QFETCH(QString, status);
    QFETCH(bool, demo);
    // A good first read fills the list and the database, so the faulty second read can be checked
    // against them.
    read_log();
    const auto before = keys(form_->model()->rows());
    switch (fault) {
      // The case numbers follow the "fault" column: discovery finding no panel or two panels, a
      // silent panel, then a first directory entry with a changed length.
      case 0: panel().faults().discover_count = 0; break;
      case 1: panel().faults().discover_count = 2; break;
      case 2: panel().faults().silent = true; break;
      case 3: panel().directory().entries[0].length = 0; break;
      case 4: panel().directory().entries[0].length = 4801; break;
    }
    read_log();
    QCOMPARE(box_texts(), boxes);
    QCOMPARE(form_->status_text(StatusPanel::activity), status);
    // In demo mode Connect must be off, and online it must be on.
    QCOMPARE(form_->demo_mode(), demo);
    QCOMPARE(action("MenuConnectAction")->isEnabled(), !demo);
    QCOMPARE(form_->gauge(), 0);
    // The faulty read must not replace or clear the rows already shown, and it must not touch the
    // database.
    QVERIFY(keys(form_->model()->rows()) == before);
    QCOMPARE(database_rows(), sim::kDemoJournalRecords);
    for (const auto& b : ui_->ui->boxes) QCOMPARE(b.icon, BoxIcon::error);
  }

  void cancel_stops_the_read_and_keeps_what_was_shown() {
    // The first read and save produce log.rpt, so the slower second form can show rows without any
    // panel read.
    read_log();
    ui_->ui->file_names = {path("log.rpt")};
    action("FileSaveAction")->trigger();
    // The same panel with the real waits, slow enough to stop mid-way, and a log from a file.
    ctx_.pacing = "panel";
    form_ = std::make_unique<TQMStoreForm>(ctx_);
    form_->show();
    ui_->ui->file_names = {path("log.rpt")};
    action("FileOpenAction")->trigger();
    form_->wait_for_job();
    // Narrowing to the last 10 rows shows that Cancel keeps the filtered view, not just the full
    // list.
    filter([](const Dialog& d) {
      d.check(0);
      d.get<QComboBox>("LastEventCmB")->setEditText("10");
      d.apply();
    });
    QCOMPARE(form_->model()->rowCount(), 10);
    // While the read runs, Cancel is enabled and opening a file is blocked.
    action("MenuConnectAction")->trigger();
    QVERIFY(form_->job_running());
    QVERIFY(action("CancelAction")->isEnabled());
    QVERIFY(!action("FileOpenAction")->isEnabled());
    // Still in the search's 250 ms wait: the read stops before its first table.
    form_->cancel_job();
    QVERIFY2(!action("CancelAction")->isEnabled(), "asked once, Cancel goes off");
    form_->wait_for_job();
    // A cancelled read shows the link's cancelled text, raises no box, and leaves the list and
    // database as they were.
    QCOMPARE(form_->status_text(StatusPanel::activity), qs(link::kTextCancelled));
    QVERIFY(box_texts().isEmpty());
    QCOMPARE(form_->model()->rowCount(), 10);
    QCOMPARE(database_rows(), sim::kDemoJournalRecords);
    QVERIFY(!action("CancelAction")->isEnabled());
    QVERIFY(action("MenuConnectAction")->isEnabled());
  }

  void filters_run_their_queries() {
    // A partition named with Latin capitals: the rows carry it lowered.
    const auto& dir = panel().directory().entries;
    // The CP1251 bytes of a Latin name are written into panel memory at the second directory
    // entry's address before the read, so the read picks the name up from there.
    const Bytes latin = utf8_to_cp1251("Lobby A 1st");
    std::copy(latin.begin(), latin.end(), panel().memory().begin() + dir[1].address);
    read_log();
    const std::vector<EventRow> all = form_->model()->rows();
    const auto choices = form_->filter_choices();
    // The filter choices give this partition as "lobbya1st", lowered with its spaces dropped, and
    // the rows store it the same way.
    QCOMPARE(choices.partitions.front(), QStringLiteral("lobbya1st"));
    const QDate day = day_of(all[100]);
    const QDate first = day_of(all[0]), mid = day_of(all[300]);

    // Each case pairs a dialog script with a predicate that takes a row's index in the full log
    // and the row, and says whether the query must return it.
    struct Case {
      const char* name;
      std::function<void(const Dialog&)> script;
      std::function<bool(std::size_t index, const EventRow&)> expected;
    };
    // "Last" means the highest indexes of the full log. With n = 500, "last 10" expects indexes
    // 490 to 499.
    const std::size_t n = all.size();
    // The partition is compared with stored column 1 and the sources with the start of stored
    // column 3, using the choices the dialog itself offers.
    const std::string storage = to_std(choices.partitions[1]);
    const std::string radio = to_std(choices.radio_sources[0]);
    const std::string wire = to_std(choices.wire_sources[2]);
    const std::vector<Case> cases = {
        {"last 10",
         [](const Dialog& d) {
           d.check(0);
           d.get<QComboBox>("LastEventCmB")->setEditText("10");
           d.apply();
         },
         [n](std::size_t i, const EventRow&) { return i >= n - 10; }},
        {"one day",
         [day](const Dialog& d) {
           d.check(1);
           d.get<QDateEdit>("DateTimePicker1")->setDate(day);
           d.get<QDateEdit>("DateTimePicker2")->setDate(day);
           d.apply();
         },
         [day](std::size_t, const EventRow& r) { return day_of(r) == day; }},
        {"partition",
         [](const Dialog& d) {
           d.check(2);
           d.get<QComboBox>("RazdNameCmB")->setCurrentIndex(1);
           d.apply();
         },
         [storage](std::size_t, const EventRow& r) { return eventlog::stored_columns(r)[1] == storage; }},
        {"partition named in Latin capitals",
         [](const Dialog& d) {
           d.check(2);
           d.get<QComboBox>("RazdNameCmB")->setCurrentIndex(0);
           d.apply();
         },
         [](std::size_t, const EventRow& r) { return eventlog::stored_columns(r)[1] == "lobbya1st"; }},
        {"radio source",
         [](const Dialog& d) {
           d.check(3);
           d.get<QRadioButton>("IIRadioRdB")->click();
           d.check_entry("IIRadioAddrChListB", 0);
           d.apply();
         },
         [radio](std::size_t, const EventRow& r) { return eventlog::stored_columns(r)[3].starts_with(radio); }},
        {"wire source",
         [](const Dialog& d) {
           d.check(3);
           d.get<QRadioButton>("IIWireRdB")->click();
           d.check_entry("IIWireAddrChListB", 2);
           d.apply();
         },
         [wire](std::size_t, const EventRow& r) { return eventlog::stored_columns(r)[3].starts_with(wire); }},
        {"category",
         [](const Dialog& d) {
           d.check(4);
           d.get<QRadioButton>("failureRdB")->click();
           d.check_entry("CatChListB", 0);
           d.check_entry("CatChListB", 1);
           d.apply();
         },
         [](std::size_t, const EventRow& r) { return r.event_id == 4368 || r.event_id == 4376; }},
        {"period and category",
         [first, mid](const Dialog& d) {
           d.check(1);
           d.get<QDateEdit>("DateTimePicker1")->setDate(first);
           d.get<QDateEdit>("DateTimePicker2")->setDate(mid);
           d.check(4);
           d.get<QRadioButton>("criticalRdB")->click();
           for (int i = 0; i < d.get<QListWidget>("CatChListB")->count(); ++i) d.check_entry("CatChListB", i);
           d.apply();
         },
         [first, mid](std::size_t, const EventRow& r) {
           static const std::uint32_t codes[] = {4864, 4929, 4932, 4993, 4994, 4995};
           return day_of(r) >= first && day_of(r) <= mid && std::ranges::count(codes, r.event_id) > 0;
         }},
        {"last 100 in a partition",
         [](const Dialog& d) {
           d.check(0);
           d.get<QComboBox>("LastEventCmB")->setEditText("100");
           d.check(2);
           d.get<QComboBox>("RazdNameCmB")->setCurrentIndex(1);
           d.apply();
         },
         [n, storage](std::size_t i, const EventRow& r) { return i >= n - 100 && eventlog::stored_columns(r)[1] == storage; }},
    };
    for (const auto& c : cases) {
      // Show-all brings back the full list before each case, so the cases do not narrow one
      // another.
      action("ShowAllCurrentAction")->trigger();
      QCOMPARE(form_->model()->rowCount(), int(n));
      filter(c.script);
      std::vector<std::string> expected;
      for (std::size_t i = 0; i < n; ++i)
        if (c.expected(i, all[i])) expected.push_back(key(all[i]));
      // Guards against a case that would pass by matching nothing.
      QVERIFY2(!expected.empty(), c.name);
      auto got = keys(shown());
      // Both sides are sorted, so only the set of records is checked, not the order in which the
      // query returned them.
      std::ranges::sort(got);
      std::ranges::sort(expected);
      QVERIFY2(got == expected, c.name);
      QVERIFY2(box_texts().isEmpty(), qPrintable(QString::fromUtf8(c.name) + ": " + box_texts().join("\n")));
      // Row 1 of each result is numbered 1, whatever its number was in the full log.
      QCOMPARE(shown().front().number, 1u);  // a result is numbered afresh
    }
  }

  void refused_filters_keep_the_dialog_open() {
    read_log();
    struct Case {
      const char* name;
      std::function<void(const Dialog&)> script;
      QString box;
    };
    // Each case leaves input the dialog must refuse. The box text is checked only when one is
    // given, and "count of 0" gives none.
    const std::vector<Case> cases = {
        {"count of 0",
         [](const Dialog& d) {
           d.check(0);
           d.get<QComboBox>("LastEventCmB")->setEditText("0");
         },
         {}},
        {"start after end",
         [](const Dialog& d) {
           d.check(1);
           d.get<QDateEdit>("DateTimePicker1")->setDate(QDate(2026, 11, 5));
           d.get<QDateEdit>("DateTimePicker2")->setDate(QDate(2026, 11, 4));
         },
         m(15140)},
        {"no source checked",
         [](const Dialog& d) {
           d.check(3);
           d.get<QRadioButton>("IIRadioRdB")->click();
         },
         QStringLiteral("Не выбран ни один адрес источника")},
        {"no category entry checked",
         [](const Dialog& d) {
           d.check(4);
           d.get<QRadioButton>("infoRdB")->click();
         },
         QStringLiteral("Не выбрано ни одно событие категории")},
    };
    for (const auto& c : cases) {
      ui_->ui->boxes.clear();
      bool stayed_open = false;
      // The test script clicks Apply itself, notes whether the dialog is still open and not
      // accepted, then cancels so the filter call can return.
      filter([&](const Dialog& d) {
        c.script(d);
        d.apply();
        stayed_open = d.d->isVisible() && d.d->result() != QDialog::Accepted;
        d.cancel();
      });
      QVERIFY2(stayed_open, c.name);
      QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
      QCOMPARE(ui_->ui->boxes[0].icon, BoxIcon::warning);
      if (!c.box.isEmpty()) QCOMPARE(ui_->ui->boxes[0].text, c.box);
      // A refused query leaves the full list in place.
      QCOMPARE(form_->model()->rowCount(), int(sim::kDemoJournalRecords));
    }
  }

  void a_click_on_an_entry_toggles_it_and_a_calendar_pick_is_checked() {
    read_log();
    filter([this](const Dialog& d) {
      auto* list = d.get<QListWidget>("IIWireAddrChListB");
      // Choosing wire enables its address list and disables the radio one. processEvents lets the
      // layout settle before visualItemRect is read.
      d.get<QRadioButton>("IIWireRdB")->click();
      d.check(3);
      QApplication::processEvents();
      const QRect row = list->visualItemRect(list->item(1));
      QVERIFY(list->isEnabled());
      QVERIFY(!d.get<QListWidget>("IIRadioAddrChListB")->isEnabled());
      // The click lands 30 px right of the row centre, away from the checkbox, yet it still
      // toggles the entry. The second click unchecks it.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center() + QPoint(30, 0));
      QCOMPARE(list->item(1)->checkState(), Qt::Checked);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center() + QPoint(30, 0));
      QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);

      auto* start = d.get<QDateEdit>("DateTimePicker1");
      auto* end = d.get<QDateEdit>("DateTimePicker2");
      // With the end on the 2nd and the start on the 3rd, the calendar pick of the 3rd puts the
      // start after the end. The start is pulled back to the 2nd and one warning box appears. QTRY
      // waits in case the correction is queued.
      end->setDate(QDate(2026, 11, 2));
      start->setDate(QDate(2026, 11, 3));
      emit start->calendarWidget()->clicked(QDate(2026, 11, 3));
      QTRY_COMPARE(start->date(), QDate(2026, 11, 2));
      QCOMPARE(box_texts(), QStringList{m(15140)});
      QCOMPARE(ui_->ui->boxes[0].icon, BoxIcon::warning);
      d.cancel();
    });
  }

  void an_empty_result_leaves_the_list() {
    read_log();
    // A period with no events gives an information box with the usual caption and leaves the full
    // list shown.
    filter([](const Dialog& d) {
      d.check(1);
      d.get<QDateEdit>("DateTimePicker1")->setDate(QDate(2001, 1, 1));
      d.get<QDateEdit>("DateTimePicker2")->setDate(QDate(2001, 1, 2));
      d.apply();
    });
    QCOMPARE(box_texts(), QStringList{m(15264)});
    QCOMPARE(ui_->ui->boxes[0].icon, BoxIcon::information);
    QCOMPARE(ui_->ui->boxes[0].caption, caption_message());
    QCOMPARE(form_->model()->rowCount(), int(sim::kDemoJournalRecords));
  }

  void search_narrows_the_rows_as_typed() {
    read_log();
    auto* search = form_->findChild<QLineEdit*>("SearchEdit");
    const int all = form_->model()->rowCount();
    // Each typed text must narrow the list without emptying it, and every row shown must contain
    // in_row somewhere across its seven cells, in any case. So "СКЛАД" matches "Склад".
    struct Case {
      QString typed;
      QString in_row;  // what every row shown holds, any case
    } cases[] = {{"склад", "Склад"}, {"СКЛАД", "Склад"}, {"gsm", "GSM"}, {"пожар", "Пожар"}, {"#00", "#00"}};
    for (const auto& c : cases) {
      type(search, c.typed);
      const int n = form_->model()->rowCount();
      QVERIFY2(n > 0 && n < all, qPrintable(c.typed));
      for (int r = 0; r < n; ++r) {
        QStringList cells;
        for (int col = 0; col < 7; ++col) cells << form_->model()->index(r, col).data().toString();
        QVERIFY2(cells.join(' ').contains(c.in_row, Qt::CaseInsensitive), qPrintable(c.typed));
      }
      // The count label follows the search. Clearing the search restores every row before the next
      // case is typed.
      QVERIFY(form_->findChild<QLabel*>("ShownCountLabel")->text().contains(QString::number(n)));
      search->clear();
      QCOMPARE(form_->model()->rowCount(), all);
    }
    type(search, "нет такого текста");
    QCOMPARE(form_->model()->rowCount(), 0);
  }

  void a_click_on_the_chart_picks_a_day() {
    read_log();
    auto* chart = form_->chart();
    // The resize and processEvents give the chart its final geometry, so bar_rect returns a
    // clickable area for the day.
    form_->resize(900, 650);
    QApplication::processEvents();
    const QDate day = day_of(form_->model()->rows()[200]);
    const QRect bar = chart->bar_rect(day);
    QVERIFY(!bar.isEmpty());
    QTest::mouseClick(chart, Qt::LeftButton, {}, bar.center());
    QCOMPARE(chart->selected_day(), day);
    const int n = form_->model()->rowCount();
    QVERIFY(n > 0 && n < int(sim::kDemoJournalRecords));
    for (const auto& r : shown()) QCOMPARE(day_of(r), day);
    // With the search too: both narrow the list.
    type(form_->findChild<QLineEdit*>("SearchEdit"), "склад");
    for (const auto& r : shown()) QCOMPARE(day_of(r), day);
    form_->findChild<QLineEdit*>("SearchEdit")->clear();
    QCOMPARE(form_->model()->rowCount(), n);
    // The same day again lets it go.
    QTest::mouseClick(chart, Qt::LeftButton, {}, bar.center());
    QVERIFY(!chart->selected_day().isValid());
    QCOMPARE(form_->model()->rowCount(), int(sim::kDemoJournalRecords));
  }

  void sorts_by_every_column_and_copies_rows() {
    read_log();
    auto* view = form_->list();
    // The tuple compares year first and second last, so time order is checked exactly.
    auto moment = [](const EventRow& r) {
      return std::tuple(r.when.year, r.when.month, r.when.day, r.when.hour, r.when.minute, r.when.second);
    };
    view->sortByColumn(2, Qt::DescendingOrder);
    auto rows = shown();
    for (std::size_t i = 1; i < rows.size(); ++i) QVERIFY(moment(rows[i - 1]) >= moment(rows[i]));
    view->sortByColumn(1, Qt::AscendingOrder);
    rows = shown();
    for (std::size_t i = 1; i < rows.size(); ++i) QVERIFY(rows[i - 1].event_id <= rows[i].event_id);
    // Columns 3 to 6 are checked as displayed text compared without case.
    for (int col : {3, 4, 5, 6}) {
      view->sortByColumn(col, Qt::AscendingOrder);
      for (int r = 1; r < form_->model()->rowCount(); ++r)
        QVERIFY(form_->model()->index(r - 1, col).data().toString().compare(
                    form_->model()->index(r, col).data().toString(), Qt::CaseInsensitive) <= 0);
    }
    // Sorting column 0 in descending order puts the highest number, the last record, first.
    view->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(shown().front().number, std::uint32_t(sim::kDemoJournalRecords));

    // Two rows are selected, so the clipboard must hold exactly two lines with no trailing empty
    // one. Each line has six tab-separated cells, starting with the number and then the date text.
    view->selectRow(0);
    view->selectionModel()->select(form_->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    action("CopyRowsAction")->trigger();
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), 2);
    const QStringList cells = lines[0].split('\t');
    QCOMPARE(cells.size(), 6);
    QCOMPARE(cells[0], QString::number(sim::kDemoJournalRecords));
    QCOMPARE(cells[1], qs(shown().front().date_time));
  }

  void save_and_open_round_trip() {
    read_log();
    const QString file = path("log.rpt");
    ui_->ui->file_names = {file};
    action("FileSaveAction")->trigger();
    // The save status is checked here, and the bytes are kept to compare with the second save.
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15263));
    const QByteArray saved = file_bytes(file);
    QVERIFY(!saved.isEmpty());
    const auto rows = keys(form_->model()->rows());

    // A fresh window opens it: the same rows, and saved again the same bytes.
    form_->close();
    // The fresh window starts empty and reads the file as a background job, so wait_for_job is
    // needed here too.
    form_ = std::make_unique<TQMStoreForm>(ctx_);
    form_->show();
    QCOMPARE(form_->model()->rowCount(), 0);
    ui_->ui->file_names = {file};
    action("FileOpenAction")->trigger();
    form_->wait_for_job();
    QVERIFY2(box_texts().isEmpty(), qPrintable(box_texts().join("\n")));
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15187));
    QVERIFY(keys(form_->model()->rows()) == rows);
    QVERIFY(action("ReportAction")->isEnabled());
    // Opening records that are already stored leaves the database count unchanged rather than
    // doubling it.
    QCOMPARE(database_rows(), sim::kDemoJournalRecords);
    ui_->ui->file_names = {path("again.rpt")};
    action("FileSaveAction")->trigger();
    // Saving again must give exactly the same bytes.
    QCOMPARE(file_bytes(path("again.rpt")), saved);

    // Over an existing file only after Yes.
    ui_->ui->file_names = {path("again.rpt")};
    {
      std::ofstream(to_std(path("again.rpt")), std::ios::trunc) << "keep";
    }
    // Answering No leaves the existing file untouched and ends with this box text. Answering Yes
    // writes the saved bytes over it.
    ui_->ui->answers = {false};
    action("FileSaveAction")->trigger();
    QCOMPARE(file_bytes(path("again.rpt")), QByteArray("keep"));
    QCOMPARE(ui_->ui->boxes.back().text, m(15262));
    ui_->ui->file_names = {path("again.rpt")};
    ui_->ui->answers = {true};
    action("FileSaveAction")->trigger();
    QCOMPARE(file_bytes(path("again.rpt")), saved);
  }

  void files_that_are_no_journal_are_refused() {
    read_log();
    const auto before = keys(form_->model()->rows());
    memory::Configuration config;
    QVERIFY(memory::save_configuration(config, to_std(path("settings.cfg"))));
    {
      // The cases are a settings file, 200 bytes of junk, a path that does not exist and a
      // directory. Each must give one error box and change neither the list nor the database.
      std::ofstream(to_std(path("junk.rpt")), std::ios::binary) << std::string(200, '\x07');
    }
    struct Case {
      QString file;
      const char* action;
      QString says;
    } cases[] = {
        {path("settings.cfg"), "FileOpenAction", QStringLiteral("файл настроек")},
        {path("junk.rpt"), "FileOpenAction", {}},
        {path("missing.rpt"), "FileOpenAction", {}},
        {dir_->path(), "FileOpenAction", {}},
    };
    for (const auto& c : cases) {
      ui_->ui->boxes.clear();
      ui_->ui->file_names = {c.file};
      action(c.action)->trigger();
      form_->wait_for_job();
      QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
      QCOMPARE(ui_->ui->boxes[0].icon, BoxIcon::error);
      if (!c.says.isEmpty()) QVERIFY2(ui_->ui->boxes[0].text.contains(c.says), qPrintable(ui_->ui->boxes[0].text));
      QVERIFY(form_->status_text(StatusPanel::activity) != m(15187));
      QVERIFY(keys(form_->model()->rows()) == before);
      QCOMPARE(database_rows(), sim::kDemoJournalRecords);
    }
    // The old-style reader takes only the old INI journal.
    const QString rpt = path("log.rpt");
    ui_->ui->file_names = {rpt};
    action("FileSaveAction")->trigger();
    ui_->ui->boxes.clear();
    ui_->ui->file_names = {rpt};
    form_->OSJButtonClick();
    form_->wait_for_job();
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QVERIFY(ui_->ui->boxes[0].text.contains(QStringLiteral("старого формата")));
  }

  void the_old_journal_opens() {
    form_->show();
    std::string ini;
    // Appends a section header, the given head lines, then one ItemN=value line per item, all with
    // CRLF endings.
    const auto table = [&ini](const char* name, const char* head, std::vector<int> items) {
      ini += std::string("[") + name + "TableSection]\r\n" + head;
      for (std::size_t i = 0; i < items.size(); ++i)
        ini += std::string(name) + "TableItem" + std::to_string(i) + "=" + std::to_string(items[i]) + "\r\n";
    };
    table("SectNames", "TableNum=41\r\nStartAddr=17664\r\nSize=4\r\n", {208, 224, 0, 65});
    table("SectNamePointers", "TableNum=42\r\nStartAddr=17920\r\nSize=0\r\n", {});
    table("AddInfo", "TableNum=43\r\nStartAddr=17660\r\nSize=2\r\n", {44, 1});
    table("RegDevs", "TableNum=44\r\nStartAddr=18176\r\nSize=3\r\n", {1, 5, 2});
    table("RegRPDs", "TableNum=45\r\nStartAddr=18432\r\nSize=2\r\n", {3, 4});
    table("RazdelTypes", "TableNum=46\r\nStartAddr=18688\r\nSize=1\r\n", {2});
    // The event table holds 32 items, and the test expects two rows from it.
    table("EventLog", "TableNum=40\r\nStartAddr=1125888\r\nSize=32\r\n",
          {0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 5, 48, 20, 9, 18, 38, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 6, 48, 20, 9, 18, 38});
    // The file is written in binary mode, so the CRLF endings stay exactly as built.
    std::ofstream(to_std(path("old.ini")), std::ios::binary) << ini;
    ui_->ui->file_names = {path("old.ini")};
    form_->OSJButtonClick();
    form_->wait_for_job();
    QVERIFY2(box_texts().isEmpty(), qPrintable(box_texts().join("\n")));
    QCOMPARE(form_->model()->rowCount(), 2);
    QCOMPARE(form_->status_text(StatusPanel::activity), m(15079));
    // Opening the old journal stores its two rows, and its one wire source becomes the only wire
    // choice in the filter dialog.
    QCOMPARE(database_rows(), std::size_t{2});
    QCOMPARE(form_->filter_choices().wire_sources, QStringList{QStringLiteral("GSM#002")});
  }

  void saving_before_any_log_writes_nothing() {
    form_->show();
    ui_->ui->file_names = {path("empty.rpt")};
    // Saving with no log loaded gives one warning and creates no file, even though a name is
    // queued.
    form_->FileSaveActionExecute();
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QCOMPARE(ui_->ui->boxes[0].icon, BoxIcon::warning);
    QVERIFY(!QFile::exists(path("empty.rpt")));
  }

  void exports_write_the_rows_shown_and_open_them() {
    read_log();
    // The search narrows the list first, so the exports must contain only the rows shown.
    type(form_->findChild<QLineEdit*>("SearchEdit"), "склад");
    const int n = form_->model()->rowCount();
    QVERIFY(n > 0 && n < int(sim::kDemoJournalRecords));
    action("HtmlExportAction")->trigger();
    QCOMPARE(ui_->ui->opened.size(), std::size_t{1});
    const QString page = ui_->ui->opened[0].toLocalFile();
    QVERIFY(page.startsWith(QString::fromStdString(ctx_.folder("Report").string())));
    QVERIFY(page.endsWith(".htm"));
    const QString html = QString::fromUtf8(file_bytes(page));
    // The page holds one more <tr> than the rows shown. A warehouse row is present and a
    // server-room row is not.
    QCOMPARE(html.count("<tr>"), n + 1);
    QVERIFY(html.contains("Склад"));
    QVERIFY(!html.contains("Серверная"));
    QVERIFY(QFile::exists(QString::fromStdString(ctx_.folder("Report").string()) + "/report.css"));

    action("ToExcelAction")->trigger();
    QCOMPARE(ui_->ui->opened.size(), std::size_t{2});
    const QString book = ui_->ui->opened[1].toLocalFile();
    QVERIFY(book.endsWith(".xlsx"));
    // A .xlsx file is a ZIP archive, so it starts with "PK".
    QVERIFY(file_bytes(book).startsWith("PK"));
    QVERIFY(box_texts().isEmpty());

    // A desktop that cannot open the file says so.
    ui_->ui->open_url_result = false;
    action("HtmlExportAction")->trigger();
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QCOMPARE(ui_->ui->boxes[0].icon, BoxIcon::error);
  }

  void the_chord_shows_the_service_controls() {
    form_->show();
    auto* memo = form_->findChild<QPlainTextEdit*>("logMemo");
    QVERIFY(!memo->isVisible());
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QApplication::sendEvent(form_.get(), &chord);
    QVERIFY(form_->service_visible());
    for (const char* name : {"logMemo", "tmpListB", "Button1", "OSJButton"})
      QVERIFY2(form_->findChild<QWidget*>(name)->isVisible(), name);
    // 390 high where the window has room for it.
    form_->resize(800, 900);
    QTRY_COMPARE(memo->height(), 390);
    // With the service controls shown, report and show-all are enabled even though no log has been
    // read.
    QVERIFY(action("ReportAction")->isEnabled());
    QVERIFY(action("ShowAllCurrentAction")->isEnabled());
    QApplication::sendEvent(form_.get(), &chord);
    QVERIFY(!memo->isVisible());
  }

  void closing_forgets_the_log() {
    read_log();
    form_->close();
    // Closing empties the model and drops the journal, so showing the window again disables report
    // and save.
    QCOMPARE(form_->model()->rowCount(), 0);
    QVERIFY(!form_->has_journal());
    form_->show();
    QVERIFY(!action("ReportAction")->isEnabled());
    QVERIFY(!action("FileSaveAction")->isEnabled());
  }

  // Not a check: with VQ_SCREENSHOT_DIR set it saves the window after a read, as the README
  // shows it.
  void screenshot_after_read() {
    const QString out = qEnvironmentVariable("VQ_SCREENSHOT_DIR");
    if (out.isEmpty()) QSKIP("VQ_SCREENSHOT_DIR not set");
    form_->resize(1000, 640);
    read_log();
    form_->list()->sortByColumn(0, Qt::AscendingOrder);
    // The window must be exposed before grab(), or the saved image would not show it.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QVERIFY(form_->grab().save(out + "/event_log.png"));
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot between init and cleanup. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(EventLogWindowTest)
#include "event_log_window_test.moc"
