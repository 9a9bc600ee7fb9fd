#pragma once
// Window size and focus a user can rely on: a window opens no larger than the free area of
// its screen, and a job that disabled its controls hands the keyboard back when it ends.
#include <QPointer>
#include <QSize>

class QWidget;

namespace vq::gui {

// The free area of the screen the window is on (or will open on), less its frame.
QSize screen_room(const QWidget* window);
// Resizes to `wanted`, bounded by screen_room(); the window's minimum size still wins.
void fit_to_screen(QWidget* window, QSize wanted);

// Remembers which control had the keyboard when a job started; when it ended, that control
// gets it back, or `fallback` does if it is gone, hidden or disabled and nothing else
// usable in the window has it. Disabling a control during a job drops the focus for good
// otherwise: arrows and Escape then reach nothing until a click.
class FocusKeeper {
 public:
  void remember(QWidget* window);
  void restore(QWidget* window, QWidget* fallback);

 private:
  QPointer<QWidget> had_;
};

}  // namespace vq::gui
