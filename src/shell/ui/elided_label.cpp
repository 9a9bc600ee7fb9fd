/*
 * Paints a label's text cut to its width with a trailing ellipsis, and puts the full text into the
 * tooltip only while it is cut.
 */
#include "shell/ui/elided_label.hpp"

#include <QPainter>
#include <algorithm>
#include <QStyle>
#include <QStyleOption>

namespace vq::gui {

ElidedLabel::ElidedLabel(QWidget* parent, int minimum_width) : QLabel(parent), minimum_width_(minimum_width) {
  // The Ignored horizontal policy lets layouts shrink the label below its text width.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const {
  const QSize hint = QLabel::minimumSizeHint();
  // A long text cannot raise the window's minimum beyond minimum_width_ (40 by default); a smaller
  // hint is kept as it is.
  return {std::min(hint.width(), minimum_width_), hint.height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  if (text().isEmpty() || !pixmap().isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter p(this);
  drawFrame(&p);
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
  const QString tip = shown == text() ? QString() : text();
  // The tooltip is set only when it changes, since this runs on every paint.
  if (toolTip() != tip) setToolTip(tip);
  style()->drawItemText(&p, r, static_cast<int>(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

}  // namespace vq::gui
