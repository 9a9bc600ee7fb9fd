#include "shell/ui/window_fit.hpp"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace vq::gui {
namespace {

bool usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

}  // namespace

QSize screen_room(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  // The frame is known once the window manager has framed the window; before that, a title
  // bar's worth.
  QSize frame = window->frameGeometry().size() - window->geometry().size();
  if (frame.height() <= 0) frame = QSize(0, 32);
  return screen->availableGeometry().size() - frame;
}

void fit_to_screen(QWidget* window, QSize wanted) {
  // A minimum measured before the controls settled (wrapped labels) may still stand.
  if (auto* layout = window->layout()) layout->activate();
  window->resize(wanted.boundedTo(screen_room(window)).expandedTo(window->minimumSizeHint()));
}

void FocusKeeper::remember(QWidget* window) { had_ = window->focusWidget(); }

void FocusKeeper::restore(QWidget* window, QWidget* fallback) {
  QWidget* had = had_;
  had_ = nullptr;
  if (usable(had) && had->window() == window) {
    had->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget* now = window->focusWidget();
  if (usable(now) && now != window) return;
  if (usable(fallback)) fallback->setFocus(Qt::OtherFocusReason);
}

}  // namespace vq::gui
