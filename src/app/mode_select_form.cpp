/*
 * Shows a fixed-size start window where the user picks one of four working modes and continues
 * into the matching dialog. The radio buttons sit in an exclusive group and call ModeClick, which
 * sets the start mode and loads that mode's description page into a text browser. Continue is
 * disabled until the first ModeClick. Continue then hands the dialog stored by set_mode_windows to
 * a replaceable opener, and without that call no mode window opens. F1 opens help at most once
 * every 30 seconds, a service key chord switches the settings mode on and off, and closing the
 * window first asks for confirmation.
 */
#include "app/mode_select_form.hpp"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <memory>
#include <system_error>

#include "firmware/ui/change_soft_form.hpp"
#include "shell/ui/app_settings_form.hpp"
#include "shell/ui/help_file.hpp"
#include "shell/ui/qt_text.hpp"
#include "shell/ui/service_chord.hpp"
#include "shell/ui/start_mode.hpp"
#include "shell/ui/ui_services.hpp"

namespace vq::gui {
namespace {

// Once help has been opened, F1 does nothing for 30 seconds; the single-shot help_timer_ then sets
// help_allowed_ back to true.
constexpr int kHelpLockMs = 30000;

// One row of kModes: the radio button's object name, its caption (the character after & is the
// keyboard mnemonic), and the description page loaded when it is clicked.
struct ModeButton {
  const char* name;
  const char* caption;
  const char* page;  // nullptr: the description stays as it is
};

// The pages are always the Russian ones, whatever the interface language.
const ModeButton kModes[4] = {
    {"Mode1", "&Обновление ПО ППКОП и других устройств системы", "mode1descr_RU.html"},
    {"Mode2", "Обновление ПО &встроенных модулей (ВМ)", nullptr},
    {"Mode3", "&Настройка системы", "mode3descr_RU.html"},
    {"Mode4", "&Журнал событий", "mode4descr_RU.html"},
};

// Placeholders for the maker's site and support address, shown nowhere.
const QString kMakerSite = QStringLiteral("www.example.com");
const QString kSupportEmail = QStringLiteral("support@example.com");

}  // namespace

// Prefers an editable copy at data_dir/Help/file_name when it exists as a regular file, else the
// page built into the resources under qrc:/help/. With an empty data_dir, or when the file check
// reports an error through ec, the resource copy is used. Example: data_dir "/srv/vq" and
// "mode1descr_RU.html" gives /srv/vq/Help/mode1descr_RU.html if present, otherwise
// qrc:/help/mode1descr_RU.html.
QUrl help_page_url(const std::filesystem::path& data_dir, const QString& file_name) {
  const auto own = data_dir / "Help" / file_name.toStdString();
  std::error_code ec;
  if (!data_dir.empty() && std::filesystem::is_regular_file(own, ec))
    return QUrl::fromLocalFile(QString::fromStdString(own.string()));
  return QUrl(QStringLiteral("qrc:/help/") + file_name);
}

// The window flags give a title bar, system menu, minimise and close buttons but no maximise
// button. The default opener runs the dialog with exec(), so opening a mode window blocks here
// until that dialog closes; set_modal_opener can replace it.
TQModeSelectForm::TQModeSelectForm(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context),
      opener_([](QDialog* dialog) { dialog->exec(); }) {
  setObjectName(QStringLiteral("TQModeSelectForm"));
  setWindowTitle(QStringLiteral("Выбор режима работы"));
  setFixedSize(655, 490);

  // Left: the modes and the extras.
  auto* modes_box = new QGroupBox(QStringLiteral("Название режима:"), this);
  modes_box->setObjectName(QStringLiteral("ModesGroupBox"));
  auto* modes_layout = new QVBoxLayout(modes_box);
  modes_layout->setSpacing(12);
  // The group ids 1 to 4 match the mode numbers that ModeClick receives.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(kModes[i].caption), modes_box);
    button->setObjectName(QString::fromLatin1(kModes[i].name));
    group->addButton(button, i + 1);
    modes_layout->addWidget(button);
    modes_[i] = button;
    // i + 1 makes ModeClick's argument 1-based, so mode 1 is kModes[0].
    connect(button, &QAbstractButton::clicked, this, [this, i] { ModeClick(i + 1); });
  }
  modes_layout->addStretch();
  // Built-in modules are not updated from here.
  modes_[1]->setVisible(false);
  // Hidden and disabled, yet ContinueBitBtnClick still sends a checked second button to the
  // firmware window, the same as the first.
  modes_[1]->setEnabled(false);

  auto* extra_box = new QGroupBox(QStringLiteral("Дополнительно:"), this);
  extra_box->setObjectName(QStringLiteral("ExtraGroupBox"));
  auto* extra_layout = new QVBoxLayout(extra_box);
  // Each extra is a push button that is never the auto default, so Enter keeps going to Continue;
  // its click calls the given member function through the pointer-to-member.
  auto add_extra = [&](const char* name, const QString& caption, void (TQModeSelectForm::*handler)()) {
    auto* button = new QPushButton(caption, extra_box);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    extra_layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  add_extra("WWWSpdBtn", QStringLiteral("&Посетите наш сайт"), &TQModeSelectForm::WWWSpdBtnClick);
  add_extra("EmailSpdBtn", QStringLiteral("Пиш&ите нам"), &TQModeSelectForm::EmailSpdBtnClick);
  add_extra("HelpSpdBtn", QStringLiteral("Настройки п&рограммы"), &TQModeSelectForm::HelpSpdBtnClick);
  // The hidden labels hold the texts that WWWSpdBtnClick and EmailSpdBtnClick build their URLs
  // from.
  www_label_ = new QLabel(kMakerSite, extra_box);
  www_label_->setObjectName(QStringLiteral("wwwLabel"));
  www_label_->hide();
  email_label_ = new QLabel(kSupportEmail, extra_box);
  email_label_->setObjectName(QStringLiteral("EmailLabel"));
  email_label_->hide();

  auto* left = new QVBoxLayout;
  left->addWidget(modes_box, 1);
  left->addWidget(extra_box);

  // Right: the description and the two buttons.
  auto* description_box = new QGroupBox(QStringLiteral("Описание режима:"), this);
  description_box->setObjectName(QStringLiteral("DescriptionGroupBox"));
  auto* description_layout = new QVBoxLayout(description_box);
  description_ = new QTextBrowser(description_box);
  description_->setObjectName(QStringLiteral("DescriptionBrowser"));
  // Links to the outside go to the desktop; the pages' own links stay in the pane.
  description_->setOpenLinks(false);
  description_->document()->setIndentWidth(18);  // lists fit the narrow pane
  // Because automatic link opening is off, every click lands here: web and mail links are handed
  // to the desktop, and any other link is loaded into the pane itself.
  connect(description_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
        url.scheme() == QLatin1String("mailto"))
      open_outside(url);
    else
      description_->setSource(url);
  });
  description_layout->addWidget(description_);

  continue_ = new QPushButton(QStringLiteral("Про&должить"), this);
  continue_->setObjectName(QStringLiteral("ContinueBitBtn"));
  // Stays disabled until ModeClick runs, so Continue always has a chosen mode; as the default
  // button it answers Enter.
  continue_->setEnabled(false);
  continue_->setDefault(true);
  auto* exit = new QPushButton(QStringLiteral("В&ыход"), this);
  exit->setObjectName(QStringLiteral("ExitBitBtn"));
  exit->setAutoDefault(false);
  connect(continue_, &QPushButton::clicked, this, [this] { ContinueBitBtnClick(); });
  // Exit goes through closeEvent, so it asks the same question as the window's close button.
  connect(exit, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(continue_);
  buttons->addWidget(exit);
  auto* right = new QVBoxLayout;
  right->addWidget(description_box, 1);
  right->addLayout(buttons);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 0);
  layout->addLayout(right, 1);

  help_timer_ = new QTimer(this);
  help_timer_->setObjectName(QStringLiteral("HelpTimer"));
  help_timer_->setSingleShot(true);
  help_timer_->setInterval(kHelpLockMs);
  // Only the timeout lifts the F1 lock; HelpBtnClick clears the flag and restarts the timer.
  connect(help_timer_, &QTimer::timeout, this, [this] { help_allowed_ = true; });

  // The start page is resolved against context_.data_dir, so the data folder must already be in
  // the context when the window is built.
  show_page(QStringLiteral("startpage_RU.html"));
}

TQModeSelectForm::~TQModeSelectForm() = default;

// Keeps the pointers without taking ownership; any of them may be null, and open_modal then does
// nothing for that mode.
void TQModeSelectForm::set_mode_windows(TQChangeSoftForm* firmware, QDialog* settings, QDialog* event_log) {
  firmware_ = firmware;
  settings_ = settings;
  event_log_ = event_log;
}

void TQModeSelectForm::set_modal_opener(ModalOpener opener) { opener_ = std::move(opener); }

void TQModeSelectForm::show_page(const QString& file_name) {
  description_->setSource(help_page_url(context_.data_dir, file_name));
}

// Maps the button number to a start mode: 1 to 1, 2 to 2, 3 to 4, and 4 leaves it unchanged.
// Example: mode 3 sets start mode 4 and shows mode3descr_RU.html; mode 2 has no page, so the
// previous description stays.
void TQModeSelectForm::ModeClick(int mode) {
  switch (mode) {
    case 1: set_start_mode(1); break;
    case 2: set_start_mode(2); break;
    case 3: set_start_mode(4); break;
    default: break;  // the event log leaves the start mode alone
  }
  if (mode >= 1 && mode <= 4 && kModes[mode - 1].page) show_page(QString::fromLatin1(kModes[mode - 1].page));
  continue_->setEnabled(true);
}

// Picks the dialog from whichever radio button is checked; when none is checked, nothing opens.
// The firmware window's caption is refreshed before it is shown.
void TQModeSelectForm::ContinueBitBtnClick() {
  if (modes_[0]->isChecked() || modes_[1]->isChecked()) {
    if (firmware_) firmware_->update_caption();
    open_modal(firmware_);
  } else if (modes_[2]->isChecked()) {
    open_modal(settings_);
  } else if (modes_[3]->isChecked()) {
    open_modal(event_log_);
  }
}

// After the opener returns (with exec, after the dialog has closed), focus goes back to the start
// window.
void TQModeSelectForm::open_modal(QDialog* dialog) {
  if (!dialog) return;
  opener_(dialog);
  activateWindow();
}

// A failure to open the link is reported in a message box naming the URL.
void TQModeSelectForm::open_outside(const QUrl& url) {
  if (!ui().open_url(url))
    ui().show_message(this, BoxIcon::error, caption_system(),
                      QStringLiteral("Не удалось открыть ") + url.toDisplayString());
}

void TQModeSelectForm::WWWSpdBtnClick() { open_outside(QUrl(QStringLiteral("http://") + www_label_->text())); }

// QUrlQuery encodes the subject taken from message 15316 into the mailto link.
void TQModeSelectForm::EmailSpdBtnClick() {
  QUrl url(QStringLiteral("mailto:") + email_label_->text());
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("subject"), m(15316));
  url.setQuery(query);
  open_outside(url);
}

// The settings dialog is destroyed when this method returns, so the opener must be finished with
// it by then; the default exec opener is.
void TQModeSelectForm::HelpSpdBtnClick() {
  auto dialog = std::make_unique<TAppSettingsForm>(context_, this);
  open_modal(dialog.get());
}

// Does nothing while the 30-second lock is on; otherwise opens help, sets the lock and starts the
// timer.
void TQModeSelectForm::HelpBtnClick() {
  if (!help_allowed_) return;
  open_help(this, context_);
  help_allowed_ = false;
  help_timer_->start();
}

// The service chord flips whether the settings mode (third button) can be chosen. Plain F1 opens
// help, and any other key goes to the default handling.
void TQModeSelectForm::keyPressEvent(QKeyEvent* event) {
  if (is_service_chord(event)) {
    modes_[2]->setEnabled(!modes_[2]->isEnabled());
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    HelpBtnClick();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Closes only when the user confirms message 15266; otherwise the event is ignored and the window
// stays open.
void TQModeSelectForm::closeEvent(QCloseEvent* event) {
  if (ui().ask(this, BoxIcon::question, caption_system(), m(15266)))
    event->accept();
  else
    event->ignore();
}

}  // namespace vq::gui
