/*
 * Implements the read-only exchange log with a save action in its context menu, the width
 * bookkeeping for showing and hiding service controls, and the UTF-8 file writer used by saves.
 * save_as asks for a path through ui(), adds .txt when the name has no suffix, and confirms before
 * replacing a file. It then writes the text source's output, or the memo's plain text when no
 * source is set.
 */
#include "shell/ui/exchange_log.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>

#include "shell/ui/qt_text.hpp"
#include "shell/ui/ui_services.hpp"
#include "util/atomic_file.hpp"
#include "util/system_error_text.hpp"

namespace vq::gui {

ExchangeLog::ExchangeLog(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("logMemo"));
  setReadOnly(true);
  // Once kMaxLines blocks are held, the oldest lines are dropped as new ones arrive.
  setMaximumBlockCount(kMaxLines);
  save_ = new QAction(QStringLiteral("Сохранить журнал обмена…"), this);
  save_->setObjectName(QStringLiteral("SaveExchangeLogAction"));
  connect(save_, &QAction::triggered, this, [this] { save_as(); });
}

void ExchangeLog::contextMenuEvent(QContextMenuEvent* event) {
  // The standard menu is built on each right-click and deleted after exec returns, while save_
  // belongs to the log and is reused.
  QMenu* menu = createStandardContextMenu();
  menu->addSeparator();
  menu->addAction(save_);
  menu->exec(event->globalPos());
  delete menu;
}

bool ExchangeLog::save_as() {
  QString file = ui().save_file_name(this, QStringLiteral("Сохранить журнал обмена"), save_folder_,
                                     QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"), QStringLiteral("txt"));
  if (file.isEmpty()) return false;
  // "log" becomes "log.txt", while "log.csv" is kept as typed.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".txt");
  if (QFileInfo::exists(file) &&
      !ui().ask(this, BoxIcon::question, caption_system(),
                QStringLiteral("Файл %1 уже существует. Заменить его?").arg(QFileInfo(file).fileName())))
    return false;
  if (auto r = write_text_file(to_std(file), text_ ? text_() : toPlainText()); !r) {
    ui().show_message(this, BoxIcon::error, caption_system(), qs(r.error().full()));
    return false;
  }
  return true;
}

// Example: showing at 600 grows the window to 720; hiding while it is still 720 restores 600, but
// if the user widened it to 800 it stays. Both fields return to -1 afterwards, so a hide with no
// preceding show changes nothing.
void ServiceWidth::set_visible(QWidget* window, bool visible, const std::function<void()>& apply) {
  if (visible) before_ = window->width();
  apply();
  if (window->layout()) window->layout()->activate();  // a new minimum size resizes now, not later
  if (visible) {
    grown_ = window->width();
    return;
  }
  if (before_ >= 0 && grown_ != before_ && window->width() == grown_) window->resize(before_, window->height());
  before_ = grown_ = -1;
}

Result<> write_text_file(const std::filesystem::path& file, const QString& text) {
  QByteArray bytes = text.toUtf8();
  // Non-empty text gets a final newline if it lacks one; empty text gives an empty file.
  if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += '\n';
  PendingFile out(file);
  int e = out.create();
  if (e == 0) e = out.write_all(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (e == 0) e = out.commit();
  if (e != 0)
    return fail("Не удалось сохранить журнал обмена в " + file.string() + ": " + system_error_text(e));
  return {};
}

}  // namespace vq::gui
