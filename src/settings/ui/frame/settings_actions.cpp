/*
 * Creates the settings window's actions and lays them out in a menu bar and a toolbar. The
 * constructor makes each QAction a child of the window and sets its icon, key and tooltip. It
 * groups the two modes and the four ports so that one of each is checked at a time, and wires the
 * site and mail items to open links built from two hidden labels. The window calls make_menu_bar()
 * and make_toolbar() to place the actions. It calls apply_states() and mark_port() whenever its
 * state changes, to enable, check and relabel them. run_if_enabled() triggers an action only when
 * the user could.
 */
#include "settings/ui/frame/settings_actions.hpp"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "shell/ui/qt_text.hpp"
#include "shell/ui/ui_services.hpp"

namespace vq::gui {

SettingsActions::SettingsActions(QWidget* window) {
  // Gives each action an objectName and sets a tooltip only when one is passed; otherwise Qt
  // derives the tooltip from the text.
  auto make = [window](const char* name, const QString& text, const QString& tip = {}) {
    auto* a = new QAction(text, window);
    a->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) a->setToolTip(tip);
    return a;
  };
  auto* st = window->style();
  connect = make("MenuConnectAction", QStringLiteral("&Установить связь"), QStringLiteral("Установить связь"));
  connect->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
  disconnect = make("MenuDisonnectAction", QStringLiteral("&Разорвать связь"));
  disconnect->setIcon(st->standardIcon(QStyle::SP_BrowserStop));
  write = make("MenuWriteAction", QStringLiteral("&Записать в"), QStringLiteral("Записать в прибор"));
  write->setIcon(st->standardIcon(QStyle::SP_ArrowUp));
  read = make("MenuReadAction", QStringLiteral("&Считать из"), QStringLiteral("Считать из прибора"));
  read->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
  demo = make("MenuDemoAction", QStringLiteral("&Демо"));
  online = make("MenuOnlineAction", QStringLiteral("&Онлайн"));
  // Demo and online are checkable and belong to an exclusive group, so checking one unchecks the
  // other.
  demo->setCheckable(true);
  online->setCheckable(true);
  auto* mode_group = new QActionGroup(window);
  mode_group->addAction(demo);
  mode_group->addAction(online);
  file_open = make("FileOpenAction", QStringLiteral("&Открыть"), QStringLiteral("Открыть файл"));
  file_open->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
  file_save = make("FileSaveAction", QStringLiteral("&Сохранить"), QStringLiteral("Сохранить файл"));
  file_save->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
  close_form = make("CloseFormAction", QStringLiteral("В&ыход"), QStringLiteral("Выход"));
  close_form->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
  www = make("wwwAction", QStringLiteral("&Посетить наш сайт"), QStringLiteral("Посетить наш сайт"));
  email = make("EmailAction", QStringLiteral("&Написать нам письмо"), QStringLiteral("Написать нам письмо"));
  help = make("ShowHelpAction", QStringLiteral("&Вызов справки"));
  // Help stays disabled, and apply_states() never changes it.
  help->setEnabled(false);
  cancel = make("CancelTransferAction", QStringLiteral("Отмена"), QStringLiteral("Прервать обмен с прибором"));
  // The keys every desktop program answers: open, save, F5 to read the panel again, Ctrl+Q
  // to leave; Alt and the underlined letter for every menu and item.
  file_open->setShortcut(QKeySequence::Open);
  file_save->setShortcut(QKeySequence::Save);
  read->setShortcut(QKeySequence(Qt::Key_F5));
  close_form->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // The cancel action carries both text and icon; the toolbar shows them side by side.
  cancel->setIcon(st->standardIcon(QStyle::SP_DialogCancelButton));

  // "Порт связи": the panel's USB bulk link, or the built-in virtual panel.
  port_com = make("PortComAction", QStringLiteral("&COM"));
  port_usb_interface = make("PortUsbInterfaceAction", QStringLiteral("USB &интерфейс"));
  port_usb = make("PortUsbAction", QStringLiteral("USB &AM/BM"));
  port_virtual = make("PortVirtualAction", QStringLiteral("&Виртуальный прибор"));
  auto* port_group = new QActionGroup(window);
  for (auto* a : {port_com, port_usb_interface, port_usb, port_virtual}) {
    a->setCheckable(true);
    port_group->addAction(a);
  }
  // COM and USB interface are disabled here, and apply_states() leaves them alone, so only USB
  // AM/BM and the virtual panel can be chosen.
  port_com->setEnabled(false);
  port_usb_interface->setEnabled(false);

  www_label_ = new QLabel(QStringLiteral("www.example.com"), window);
  www_label_->setObjectName(QStringLiteral("wwwLabel"));
  www_label_->hide();
  email_label_ = new QLabel(QStringLiteral("support@example.com"), window);
  email_label_->setObjectName(QStringLiteral("EmailLabel"));
  email_label_->hide();
  // The lambdas read the label text each time they fire, so changing a label's text changes the
  // link it opens.
  QLabel* site = www_label_;
  QLabel* mail = email_label_;
  QObject::connect(www, &QAction::triggered, window,
                   [site] { ui().open_url(QUrl(QStringLiteral("http://") + site->text())); });
  QObject::connect(email, &QAction::triggered, window, [mail] {
    // The mail link adds message 15316 as the subject.
    ui().open_url(QUrl(QStringLiteral("mailto:") + mail->text() + QStringLiteral("?subject=") + m(15316)));
  });
}

// The menus share their actions with the toolbar, so enabling or checking an action changes it in
// every place it appears.
QMenuBar* SettingsActions::make_menu_bar(QWidget* window) const {
  auto* menubar = new QMenuBar(window);
  menubar->setObjectName(QStringLiteral("MainMenu"));
  auto* file_menu = menubar->addMenu(QStringLiteral("&Файл"));
  file_menu->addAction(file_open);
  file_menu->addAction(file_save);
  file_menu->addSeparator();
  file_menu->addAction(close_form);
  auto* device_menu = menubar->addMenu(QStringLiteral("&Прибор"));
  device_menu->addAction(connect);
  device_menu->addAction(disconnect);
  device_menu->addSeparator();
  device_menu->addAction(read);
  device_menu->addAction(write);
  auto* settings_menu = menubar->addMenu(QStringLiteral("&Настройки"));
  auto* mode_menu = settings_menu->addMenu(QStringLiteral("&Режим работы"));
  mode_menu->addAction(demo);
  mode_menu->addAction(online);
  auto* port_menu = settings_menu->addMenu(QStringLiteral("&Порт связи"));
  port_menu->addActions({port_com, port_usb_interface, port_usb, port_virtual});
  auto* help_menu = menubar->addMenu(QStringLiteral("&Справка"));
  help_menu->addAction(help);
  help_menu->addAction(www);
  help_menu->addAction(email);
  return menubar;
}

// An expanding spacer pushes cancel and trailing to the right end, with trailing last. The toolbar
// takes ownership of trailing.
QToolBar* SettingsActions::make_toolbar(QWidget* window, QWidget* trailing) const {
  auto* toolbar = new QToolBar(window);
  toolbar->setObjectName(QStringLiteral("ToolBar1"));
  toolbar->setIconSize(QSize(20, 20));
  toolbar->addAction(file_open);
  toolbar->addAction(file_save);
  toolbar->addSeparator();
  toolbar->addAction(connect);
  toolbar->addAction(read);
  toolbar->addAction(write);
  toolbar->addSeparator();
  toolbar->addAction(close_form);
  auto* spacer = new QWidget(toolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(spacer);
  toolbar->addAction(cancel);
  // widgetForAction() has a widget only once the action was added; the cast quietly skips anything
  // that is not a tool button.
  if (auto* b = qobject_cast<QToolButton*>(toolbar->widgetForAction(cancel)))
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolbar->addWidget(trailing);
  return toolbar;
}

// While busy, every action listed here except cancel is disabled. connect is offered only in
// online_disconnected mode. disconnect and read need connected mode, and write also needs
// write_ready, which a successful read sets. Ports change only while not connected. Example: busy
// and cancelling leaves cancel visible, labelled "Прерывается..." and disabled, so a second cancel
// cannot be requested.
void SettingsActions::apply_states(bool busy, WindowMode mode, bool write_ready, bool cancelling) const {
  const bool connected = mode == WindowMode::connected;
  connect->setEnabled(!busy && mode == WindowMode::online_disconnected);
  disconnect->setEnabled(!busy && connected);
  read->setEnabled(!busy && connected);
  write->setEnabled(!busy && connected && write_ready);
  demo->setEnabled(!busy);
  online->setEnabled(!busy);
  file_open->setEnabled(!busy);
  file_save->setEnabled(!busy);
  close_form->setEnabled(!busy);
  port_usb->setEnabled(!busy && !connected);
  port_virtual->setEnabled(!busy && !connected);
  cancel->setEnabled(busy && !cancelling);
  // Cancel is visible only while busy.
  cancel->setVisible(busy);
  cancel->setText(busy && cancelling ? QStringLiteral("Прерывается...") : QStringLiteral("Отмена"));
}

// "usb" and "sim" are the only device strings matched here.
void SettingsActions::mark_port(const std::string& device) const {
  port_usb->setChecked(device == "usb");
  port_virtual->setChecked(device == "sim");
}

// Triggering emits the action's usual signal, so its handlers run as if the item had been chosen
// from the menu.
void SettingsActions::run_if_enabled(QAction* action) {
  if (action->isEnabled()) action->trigger();
}

}  // namespace vq::gui
