#pragma once
// The hidden exchange log (`logMemo`) every window that talks to the panel carries: the
// frames a line each, as link::FrameLines makes them, and "Сохранить журнал обмена…" in its
// context menu, which writes what it shows to a file of the user's choice.
#include <QPlainTextEdit>
#include <filesystem>
#include <functional>

#include "util/result.hpp"

class QAction;

namespace vq::gui {

class ExchangeLog final : public QPlainTextEdit {
 public:
  // The log keeps the latest lines only; a window that keeps lines aside while the log is
  // hidden keeps as many.
  static constexpr int kMaxLines = 20000;

  explicit ExchangeLog(QWidget* parent);
  // Where the save dialog starts.
  void set_save_folder(const QString& folder) { save_folder_ = folder; }
  // What a save writes, when the window keeps more than the memo shows.
  void set_text_source(std::function<QString()> text) { text_ = std::move(text); }
  QAction* save_action() const { return save_; }
  // Asks for a file and writes the log there; a failure is told in a box. True when written.
  bool save_as();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QAction* save_ = nullptr;
  QString save_folder_;
  std::function<QString()> text_;
};

// Showing the service controls may widen a window at its smallest; hiding them gives that
// width back, so the chord leaves the window as wide as it found it (a width the user chose
// meanwhile is kept).
class ServiceWidth {
 public:
  // `apply` shows or hides the controls.
  void set_visible(QWidget* window, bool visible, const std::function<void()>& apply);

 private:
  int before_ = -1;
  int grown_ = -1;
};

// The text as one UTF-8 file, replaced whole or not at all.
Result<> write_text_file(const std::filesystem::path& file, const QString& text);

}  // namespace vq::gui
