// The settings navigator: the fixed tree, the page stack, and the show/apply dispatch.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "memory/configuration.hpp"
#include "settings/ui/pages/register_pages.hpp"
#include "settings/ui/pages/settings_page.hpp"
#include "settings/ui/navigator/navigator.hpp"
#include "shell/ui/qt_text.hpp"
#include "support/config_bytes.hpp"
#include "support/recording_ui.hpp"

using namespace vq;
using namespace vq::gui;

namespace {

// One row of the expected tree. `level` is the node's depth, where 0 is a root. `page` is the
// objectName of the stacked page the node brings up. `heading` must be the first label's text on a
// heading page. `shows` and `applies` state whether the operations registered for the node run on
// a visit and on a save.
struct ExpectedNode {
  int level;
  const char* caption;
  const char* page;
  const char* heading;  // the heading page's text, or nullptr for a working page
  bool shows;           // a visit runs the page's show operation
  bool applies;         // "Сохранить изменения" runs its apply operation
};

// The tree as a user sees it, in pre-order.
const ExpectedNode kTree[] = {
    {0, "Оборудование", "EquipmentTS", "Оборудование", false, false},
    {1, "Изменение параметров устройств", "DevSetChangeTS", "Изменение параметров устройств", false, false},
    {2, "GSM-коммуникатор", "GSMCommTS", "GSM-коммуникатор", false, false},
    {3, "Телефоны сервисных центров/PIN-коды", "ServiceTS", nullptr, false, false},
    {2, "Модуль PSTN", "PSTNSettingsTS", nullptr, true, true},
    {0, "Радиосеть", "RadioNetTitleTS", "Радиосеть", false, false},
    {1, "Текущие параметры сети", "RadioNetSetTS", nullptr, true, true},
    {1, "Изменение параметров устройств", "RadioNetDevTS", nullptr, true, false},
    {0, "Разделы", "RazdelCfgTitleTS", "Разделы", false, false},
    {1, "Настройка разделов", "RazdelCfgTS", nullptr, true, false},
    {1, "Назначение в разделы", "RPDITS", nullptr, true, true},
    {1, "Наименование разделов", "RazdelNameTS", nullptr, true, true},
    {1, "Время интегрирования", "RazdelIntegTimeTS", nullptr, true, true},
    {1, "Контроль цепи МР", "RazdelMRTS", nullptr, true, false},
    {0, "Управление", "CtrlTitleTS", "Управление", false, false},
    {1, "Идентификаторы", "CtrlIDTS", nullptr, true, true},
    {1, "Пароли", "CtrlPwdTS", nullptr, true, false},
    {1, "Дистанционное", "RemoteCtrlTS", nullptr, true, false},
    {0, "Оповещение", "NoticeTitleTS", "Оповещение", false, false},
    {1, "Системные выходы", "SysOutTitleTS", "Системные выходы", false, false},
    {2, "Назначение в системе", "SysOutSignTS", nullptr, true, false},
    {2, "Настройка выходов", "SysOutSetTS", nullptr, true, true},
    {1, "Удаленное оповещение", "RemoteNoticeTitleTS", "Удаленное оповещение", false, false},
    {2, "Телефоны получателей", "TelRcpntsTS", nullptr, true, true},
    {1, "Речевое оповещение", "SpeechNoticeTS", nullptr, true, true},
    {1, "Индивидуальное оповещение", "InWorkTS", "Находится в стадии разработки", false, false},
    {0, "Прибор", "DeviceTitleTS", "Прибор", false, false},
    {1, "Общие настройки", "DeviceGSettingsTS", nullptr, true, true},
    {1, "Голосовой модуль", "DeviceVModuleTS", nullptr, true, true},
};
// The row count, 29. Tests use a row's position in kTree as the node index passed to node_item,
// register_page and visit, so kTree must stay in the tree's pre-order.
constexpr int kNodes = static_cast<int>(std::size(kTree));

// Counts ancestors by walking parent() up to null, so a root gives 0 and a child of a root gives
// 1. The result is compared with ExpectedNode::level.
int depth(const QTreeWidgetItem* item) {
  int d = 0;
  for (auto* p = item->parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

// Each slot gets a new recording UI and a shown navigator from init(), and cleanup() destroys
// both. calls_ records which registered operations ran, and in what order relative to the boxes
// shown.
class NavigatorTest : public QObject {
  Q_OBJECT

 private:
  // Captures message boxes instead of showing them. cleanup() resets nav_ first, so the navigator
  // is destroyed while the recording UI still exists.
  std::unique_ptr<test::ScopedRecordingUi> ui_;
  std::unique_ptr<SettingsNavigator> nav_;
  QStringList calls_;  // "show 6", "apply 6", "box" in the order they happened
  // How many entries of ui_->ui->boxes have already been copied into calls_ as "box". init()
  // resets it together with calls_.
  std::size_t boxes_noted_ = 0;

  // The objectName of the stack's current widget, which is compared with kTree's `page` column.
  QString current_page() const { return nav_->pages()->currentWidget()->objectName(); }
  // The tree's 10 ms change notice: while it is stopped no dispatch is on its way.
  QTimer* change_timer() const { return nav_->findChild<QTimer*>(QStringLiteral("TreeChangeTimer")); }
  // Boxes shown since the last note go into the call list, so their place among the
  // operations shows.
  void note_boxes() {
    // Appends one "box" for each box recorded since the last call. Each operation calls this
    // before recording itself, so a box shown before an operation lands ahead of it. One shown
    // after the last operation appears only when the test calls note_boxes() again.
    for (; boxes_noted_ < ui_->ui->boxes.size(); ++boxes_noted_) calls_ << QStringLiteral("box");
  }
  // Registers a show and an apply for every node, each capturing its index, so calls_ names the
  // node that ran. Every apply returns an empty Result, which is success, so a save goes on to its
  // message.
  void register_all() {
    for (int i = 0; i < kNodes; ++i)
      nav_->register_page(i, {[this, i] {
                                note_boxes();
                                calls_ << QStringLiteral("show %1").arg(i);
                              },
                              [this, i]() -> Result<> {
                                note_boxes();
                                calls_ << QStringLiteral("apply %1").arg(i);
                                return {};
                              }});
  }
  // A visit as the tree makes it: the changing notice, then the change.
  void visit(int index) {
    // Selecting the item only starts the deferred dispatch. QTRY_COMPARE keeps polling, while
    // processing events, until pending_action() is back to none, meaning the page change and any
    // show have run.
    nav_->tree()->setCurrentItem(nav_->node_item(index));
    QTRY_COMPARE(nav_->pending_action(), PageAction::none);
  }

 private slots:
  // The recording UI is built before the navigator so that any box it raises is captured. The
  // window is shown so that isVisible() checks on its children can become true.
  void init() {
    ui_ = std::make_unique<test::ScopedRecordingUi>();
    nav_ = std::make_unique<SettingsNavigator>();
    nav_->resize(800, 600);
    nav_->show();
    calls_.clear();
    boxes_noted_ = 0;
  }
  void cleanup() {
    nav_.reset();
    ui_.reset();
  }

  // Walks the items with QTreeWidgetItemIterator, which visits them in pre-order, and keeps
  // last_at_level[k], the most recent item at depth k. Example: at row 4 (level 2, "Модуль PSTN")
  // the parent must be last_at_level[1], row 1. The list is then cut to two entries, which drops
  // row 3's level-3 entry, and row 4 is pushed.
  void the_tree_holds_the_29_nodes_in_order() {
    QCOMPARE(int(navigator_nodes().size()), kNodes);
    QTreeWidgetItemIterator it(nav_->tree());
    int index = 0;
    std::vector<QTreeWidgetItem*> last_at_level;
    for (; *it; ++it, ++index) {
      QVERIFY(index < kNodes);
      const auto& e = kTree[index];
      QCOMPARE((*it)->text(0), QString::fromUtf8(e.caption));
      QCOMPARE(depth(*it), e.level);
      // The parent is the nearest node above with a lower level.
      if (e.level > 0) QCOMPARE((*it)->parent(), last_at_level[static_cast<std::size_t>(e.level - 1)]);
      last_at_level.resize(static_cast<std::size_t>(e.level));
      last_at_level.push_back(*it);
      QCOMPARE(nav_->node_item(index), *it);
    }
    // The iterator must end exactly at kNodes, so the tree has no items beyond the table.
    QCOMPARE(index, kNodes);
    // The six level-0 rows in kTree: Оборудование, Радиосеть, Разделы, Управление, Оповещение and
    // Прибор.
    QCOMPARE(nav_->tree()->topLevelItemCount(), 6);
  }

  // calls_ is cleared before each visit, so the comparison sees only that visit's operations. Each
  // row is checked in turn, from 0 to 28.
  void every_node_brings_up_its_page_and_runs_its_show_once() {
    register_all();
    for (int i = 0; i < kNodes; ++i) {
      calls_.clear();
      visit(i);
      QCOMPARE(current_page(), QString::fromLatin1(kTree[i].page));
      QVERIFY(nav_->pages()->currentWidget()->isEnabled());
      // Whatever is registered, a node without a show operation runs nothing.
      QCOMPARE(calls_, kTree[i].shows ? QStringList{QStringLiteral("show %1").arg(i)} : QStringList{});
    }
  }

  // After the click, note_boxes() catches the box shown after the last operation. Row 4 ("Модуль
  // PSTN", applies) expects "apply 4" then "box", while row 0 (a heading) expects just "box".
  // Every row must end on the same page with no pending action.
  void save_applies_the_page_of_every_node_then_says_saved() {
    register_all();
    for (int i = 0; i < kNodes; ++i) {
      visit(i);
      calls_.clear();
      nav_->findChild<QPushButton*>("SaveSettingsButton")->click();
      note_boxes();
      const QStringList expected = kTree[i].applies ? QStringList{QStringLiteral("apply %1").arg(i), QStringLiteral("box")}
                                                    : QStringList{QStringLiteral("box")};
      QCOMPARE(calls_, expected);
      QCOMPARE(ui_->ui->boxes.back().text, m(15128));
      QCOMPARE(current_page(), QString::fromLatin1(kTree[i].page));
      QCOMPARE(nav_->pending_action(), PageAction::none);
    }
    // The apply was consumed, and no tick is on its way that could run it again.
    QVERIFY(!change_timer()->isActive());
  }

  // Three selections are made without waiting. Only "show 15" may be recorded, so nodes 6 and 9
  // never dispatch and node 15 dispatches once.
  void a_burst_of_selection_changes_dispatches_the_last_node_once() {
    register_all();
    nav_->tree()->setCurrentItem(nav_->node_item(6));
    nav_->tree()->setCurrentItem(nav_->node_item(9));
    nav_->tree()->setCurrentItem(nav_->node_item(15));
    QTRY_COMPARE(current_page(), QStringLiteral("CtrlIDTS"));
    QVERIFY(!change_timer()->isActive());  // no later tick left to dispatch again
    QCOMPARE(calls_, QStringList{QStringLiteral("show 15")});
  }

  // A heading page is its own body. A working page has a separate body named "<page>Body", set as
  // the widget of a QScrollArea inside the page, and its first label shows the node caption. An
  // unknown name gives null from both page() and page_body().
  void working_pages_have_a_caption_and_a_scrolled_body() {
    for (const auto& e : kTree) {
      if (e.heading) {
        QCOMPARE(nav_->page_body(QString::fromLatin1(e.page)), nav_->page(QString::fromLatin1(e.page)));
        continue;
      }
      auto* page = nav_->page(QString::fromLatin1(e.page));
      auto* body = nav_->page_body(QString::fromLatin1(e.page));
      QVERIFY2(body && body != page, e.page);
      QCOMPARE(body->objectName(), QString::fromLatin1(e.page) + "Body");
      auto* scroll = page->findChild<QScrollArea*>();
      QVERIFY2(scroll && scroll->widget() == body, e.page);
      QCOMPARE(page->findChildren<QLabel*>().first()->text(), QString::fromUtf8(e.caption));
    }
    QVERIFY(!nav_->page("NoSuchTS"));
    QVERIFY(!nav_->page_body("NoSuchTS"));
  }

  // The heading text must be the page's first label, with a pixel size of 19.
  void heading_pages_show_their_heading() {
    for (const auto& e : kTree) {
      if (!e.heading) continue;
      auto* page = nav_->page(QString::fromLatin1(e.page));
      QVERIFY2(page, e.page);
      const auto labels = page->findChildren<QLabel*>();
      QVERIFY(!labels.isEmpty());
      QCOMPARE(labels.first()->text(), QString::fromUtf8(e.heading));
      QCOMPARE(labels.first()->font().pixelSize(), 19);
    }
    // Pages that no node brings up are there too.
    for (const char* extra : {"RcpntInfoTabSheet", "TonalSettingsTS", "CIDSirvalTS"})
      QVERIFY2(nav_->page(QString::fromLatin1(extra)), extra);
  }

  // Re-registering node 11 replaces the register_all operations with an apply-only one, whose show
  // is nullptr. The apply records the box count at the moment it runs, and 0 proves the "saved"
  // box comes afterwards. changes_applied fires once, and the page stays put.
  void save_applies_the_selected_page_only_and_says_saved_after_it() {
    register_all();
    visit(11);
    calls_.clear();
    nav_->register_page(11, {nullptr, [this]() -> Result<> {
                               // No box yet: "saved" comes after the apply.
                               calls_ << QStringLiteral("apply 11 after %1 boxes").arg(ui_->ui->boxes.size());
                               return {};
                             }});
    QSignalSpy applied(nav_.get(), &SettingsNavigator::changes_applied);
    nav_->findChild<QPushButton*>("SaveSettingsButton")->click();
    QCOMPARE(calls_, QStringList{QStringLiteral("apply 11 after 0 boxes")});
    QCOMPARE(applied.count(), 1);
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QCOMPARE(ui_->ui->boxes.front().text, m(15128));
    QCOMPARE(ui_->ui->boxes.front().caption, m(15021));
    QCOMPARE(ui_->ui->boxes.front().icon, BoxIcon::information);
    QCOMPARE(nav_->pending_action(), PageAction::none);
    QCOMPARE(current_page(), QStringLiteral("RazdelNameTS"));
  }

  // Only node 12 has operations here, and its apply fails. The failure text becomes the only
  // recorded box, with an error icon, and changes_applied is never emitted. The slot is called
  // directly rather than through the button.
  void a_refused_apply_shows_its_reason_and_never_says_saved() {
    visit(12);
    nav_->register_page(12, {nullptr, []() -> Result<> { return fail("Время интегрирования: выберите значение"); }});
    QSignalSpy applied(nav_.get(), &SettingsNavigator::changes_applied);
    nav_->SaveSettingsButtonClick();
    QCOMPARE(applied.count(), 0);
    QCOMPARE(ui_->ui->texts(), QStringList{QStringLiteral("Время интегрирования: выберите значение")});
    QCOMPARE(ui_->ui->boxes.front().icon, BoxIcon::error);
  }

  // Registering a SettingsPage widget for a node places it inside that node's body, and a visit
  // runs show_from once. note_edit(), reached through touch(), emits edited and marks the node
  // bold until a save runs apply_to and clears both.
  void a_page_widget_is_shown_applied_and_marks_its_node_until_saved() {
    struct Host : PageHost {
      memory::Configuration config;
      memory::Configuration* configuration() override { return &config; }
      bool demo_mode() const override { return true; }
    } host;
    struct Page : SettingsPage {
      using SettingsPage::SettingsPage;
      int shown = 0, applied = 0;
      void show_from(const memory::Configuration&) override { ++shown; }
      Result<> apply_to(memory::Configuration&) override {
        ++applied;
        return {};
      }
      bool has_apply() const override { return true; }
      void touch() { note_edit(); }
    };
    // The page is created without a parent. Once register_page puts it under the body, it is
    // destroyed with the navigator's widget tree.
    auto* page = new Page(host);
    nav_->register_page(Node::razdel_name, page, host);
    QVERIFY(nav_->page_body(QStringLiteral("RazdelNameTS"))->isAncestorOf(page));
    QCOMPARE(nav_->settings_page(Node::razdel_name), page);
    visit(static_cast<int>(Node::razdel_name));
    QCOMPARE(page->shown, 1);
    QSignalSpy edited(nav_.get(), &SettingsNavigator::edited);
    page->touch();
    QCOMPARE(edited.count(), 1);
    QVERIFY(nav_->has_pending_edits(Node::razdel_name));
    QVERIFY(nav_->node_item(Node::razdel_name)->font(0).bold());
    nav_->SaveSettingsButtonClick();
    QCOMPARE(page->applied, 1);
    QVERIFY(!nav_->has_pending_edits(Node::razdel_name));
    QVERIFY(!nav_->node_item(Node::razdel_name)->font(0).bold());
  }

  // register_pages installs the window's own pages. Nodes still without a settings_page get
  // recording operations, so a page that wrongly ran an operation would show in calls_. The host
  // counts every configuration() call, so any operation that reaches the configuration is seen
  // even if it writes nothing.
  void pages_without_an_operation_run_nothing() {
    // The window's own pages, on a host that counts every time an operation reaches for
    // the configuration; headings get recording operations on top, as a page might.
    struct CountingHost : PageHost {
      memory::Configuration config;
      int asked = 0;
      memory::Configuration* configuration() override {
        ++asked;
        return &config;
      }
      bool demo_mode() const override { return true; }
    } host;
    register_pages(*nav_, host);
    for (int i = 0; i < kNodes; ++i)
      if (!nav_->settings_page(static_cast<Node>(i)))
        nav_->register_page(i, {[this, i] { calls_ << QStringLiteral("show %1").arg(i); },
                                [this, i]() -> Result<> {
                                  calls_ << QStringLiteral("apply %1").arg(i);
                                  return {};
                                }});
    // A byte snapshot taken before any visit or save, compared at the end to prove nothing was
    // written.
    const Bytes before = test::configuration_bytes(host.config);
    QSignalSpy applied(nav_.get(), &SettingsNavigator::changes_applied);
    for (int i = 0; i < kNodes; ++i) {
      const QString node = QString::fromUtf8(kTree[i].caption);
      calls_.clear();
      // Resetting the counter per node ties host.asked to this visit alone.
      host.asked = 0;
      visit(i);
      QCOMPARE(current_page(), QString::fromLatin1(kTree[i].page));
      // A page with a show operation reads the configuration; the others run nothing.
      QVERIFY2(kTree[i].shows == (host.asked > 0 || !calls_.isEmpty()), qPrintable(node));
      if (kTree[i].shows) continue;
      QVERIFY2(calls_.isEmpty(), qPrintable(calls_.join(", ")));

      // Clearing the boxes means a size of 1 afterwards counts only this save's message.
      ui_->ui->boxes.clear();
      nav_->SaveSettingsButtonClick();
      QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
      QCOMPARE(ui_->ui->boxes.front().text, m(15128));
      QVERIFY2(host.asked == 0 && calls_.isEmpty(), qPrintable(node));
    }
    // Saving where a page's dialogs store at once changes nothing either.
    for (int i = 0; i < kNodes; ++i) {
      // Only pages that show but have no apply are visited here.
      if (!kTree[i].shows || kTree[i].applies) continue;
      visit(i);
      host.asked = 0;
      nav_->SaveSettingsButtonClick();
      QVERIFY2(host.asked == 0, kTree[i].caption);
    }
    QCOMPARE(applied.count(), 0);
    QVERIFY(test::configuration_bytes(host.config) == before);
    // Row 25, "Индивидуальное оповещение", brings up InWorkTS.
    visit(25);
    const auto labels = nav_->pages()->currentWidget()->findChildren<QLabel*>();
    QCOMPARE(labels.first()->text(), QStringLiteral("Находится в стадии разработки"));
  }

  // In a new window nothing is selected. Save shows its single message, runs no registered
  // operation and leaves the first page, EquipmentTS.
  void with_no_node_selected_save_only_shows_the_message() {
    register_all();
    nav_->SaveSettingsButtonClick();
    QCOMPARE(ui_->ui->boxes.size(), std::size_t{1});
    QVERIFY(calls_.isEmpty());
    QCOMPARE(current_page(), QStringLiteral("EquipmentTS"));
  }

  // Each visit runs show again, including a return to node 12, so a page is reread every time it
  // is brought up.
  void revisiting_a_page_shows_it_again() {
    register_all();
    visit(12);
    visit(27);
    visit(12);
    QCOMPARE(calls_, (QStringList{"show 12", "show 27", "show 12"}));
  }

  // Label1 holds the kTree position. Label2 holds the position among siblings: row 23 is the first
  // child of "Удаленное оповещение", giving 0, and row 21 the second child of "Системные выходы",
  // giving 1. Label3 names the parent.
  void the_node_information_lines() {
    visit(23);
    QCOMPARE(nav_->findChild<QLabel*>("Label1")->text(), QStringLiteral("Node global index - 23"));
    QCOMPARE(nav_->findChild<QLabel*>("Label2")->text(), QStringLiteral("Node index - 0"));
    QCOMPARE(nav_->findChild<QLabel*>("Label3")->text(),
             QStringLiteral("The Node Телефоны получателей has as parent the Node Удаленное оповещение"));
    visit(21);
    QCOMPARE(nav_->findChild<QLabel*>("Label2")->text(), QStringLiteral("Node index - 1"));
    visit(3);
    QCOMPARE(nav_->findChild<QLabel*>("Label3")->text(),
             QStringLiteral("The Node Телефоны сервисных центров/PIN-коды has as parent the Node GSM-коммуникатор"));
    // A root node: its place among the roots, and no parent line left over from before.
    visit(26);
    // Row 26, "Прибор", is the sixth root, so Label2 reads 5, and Label3 must be emptied rather
    // than keep row 3's parent line.
    QCOMPARE(nav_->findChild<QLabel*>("Label1")->text(), QStringLiteral("Node global index - 26"));
    QCOMPARE(nav_->findChild<QLabel*>("Label2")->text(), QStringLiteral("Node index - 5"));
    QCOMPARE(nav_->findChild<QLabel*>("Label3")->text(), QString());
    // The box shows only with the service chord.
    auto* box = nav_->findChild<QGroupBox*>("GroupBox1");
    // The group box starts hidden and appears only after set_service_visible(true).
    QVERIFY(!box->isVisible());
    nav_->set_service_visible(true);
    QVERIFY(box->isVisible());
  }

  // The stray item carries 99 under Qt::UserRole, beyond the 29 node indices. Calling the changing
  // and change slots in the tree's order must fall back to InWorkTS and leave no pending action.
  void an_unknown_node_falls_back_to_the_work_in_progress_page() {
    visit(3);
    auto* stray = new QTreeWidgetItem(nav_->tree());
    stray->setData(0, Qt::UserRole, 99);
    nav_->DevSettingsTVChanging();
    nav_->DevSettingsTVChange(stray);
    QCOMPARE(current_page(), QStringLiteral("InWorkTS"));
    QCOMPARE(nav_->pending_action(), PageAction::none);
  }

  void reset_returns_to_the_first_page_with_nothing_selected() {
    register_all();
    auto* save = nav_->findChild<QPushButton*>("SaveSettingsButton");
    // The Save button is disabled until a page has been visited, and reset() disables it again.
    QVERIFY(!save->isEnabled());  // nothing to save before a page was visited
    visit(15);
    QVERIFY(save->isEnabled());
    // reset() clears the selection, returns to EquipmentTS and clears the pending action. A later
    // save then runs no operation.
    nav_->reset();
    QVERIFY(!save->isEnabled());
    QCOMPARE(current_page(), QStringLiteral("EquipmentTS"));
    QVERIFY(nav_->tree()->selectedItems().isEmpty());
    QCOMPARE(nav_->pending_action(), PageAction::none);
    calls_.clear();
    nav_->SaveSettingsButtonClick();
    QVERIFY(calls_.isEmpty());

    // A change still waiting for its tick when the window starts over is dropped.
    nav_->tree()->setCurrentItem(nav_->node_item(20));
    // setCurrentItem without waiting leaves the change timer running with node 20's dispatch
    // queued.
    QVERIFY(change_timer()->isActive());
    nav_->reset();
    // reset() stops the timer, so node 20 (SysOutSignTS, which has a show) never records "show 20"
    // and the page stays on EquipmentTS.
    QVERIFY(!change_timer()->isActive());
    QVERIFY(calls_.isEmpty());
    QCOMPARE(current_page(), QStringLiteral("EquipmentTS"));
  }

};

// QTEST_MAIN creates the application and runs the private slots, each wrapped in init() and
// cleanup(). The moc include is required because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(NavigatorTest)
#include "navigator_test.moc"
