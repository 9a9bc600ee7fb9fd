/*
 * Builds the status bar's six label panels, the progress gauge and the device line, and gives
 * setters and getters for them keyed by StatusPanel. The panels are stored in panels_ in bar
 * order, so a StatusPanel value is also an index into kStatusWidths and into the table of longest
 * texts. The connection state is kept on the indicator label as a property beside its drawn
 * pixmap, and connected() reads that property back.
 */
#include "settings/ui/frame/status_strip.hpp"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

#include "shell/ui/elided_label.hpp"
#include "shell/ui/qt_text.hpp"

namespace vq::gui {
namespace {

using P = StatusPanel;
// Width of each panel in bar order. The activity panel's width is lifted below, since it
// stretches, and the panels from mode_caption on may widen to fit their longest text.
constexpr int kStatusWidths[6] = {430, 85, 50, 100, 25, 50};

// A 14×14 circle on a transparent background, green when connected and red otherwise.
QPixmap indicator_pixmap(bool connected) {
  QPixmap pix(14, 14);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(connected ? QColor(40, 180, 60) : QColor(200, 40, 40));
  p.drawEllipse(1, 1, 12, 12);
  return pix;
}

QString demo_text() { return QStringLiteral("Демо"); }
QString online_text() { return QStringLiteral("Онлайн"); }

}  // namespace

StatusStrip::StatusStrip(QWidget* window) {
  gauge_ = new QProgressBar(window);
  gauge_->setObjectName(QStringLiteral("MainProgressGauge"));
  gauge_->setRange(0, 100);
  gauge_->setValue(0);
  gauge_->setMinimumWidth(60);
  gauge_->setMaximumWidth(180);

  device_ = new ElidedLabel(window);
  device_->setObjectName(QStringLiteral("DeviceInfoLabel"));
  device_->setContentsMargins(6, 2, 6, 2);

  bar_ = new QStatusBar(window);
  bar_->setObjectName(QStringLiteral("MainStatusBar"));
  bar_->setSizeGripEnabled(false);
  for (int i = 0; i < 6; ++i) {
    // The activity text gives way on a small screen; the other panels keep their words.
    panels_[i] = i == static_cast<int>(P::activity) ? new ElidedLabel(bar_, 60) : new QLabel(bar_);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setFixedWidth(kStatusWidths[i]);
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Only the activity panel has stretch 1, so it alone takes the spare width.
    bar_->addWidget(panels_[i], i == static_cast<int>(P::activity) ? 1 : 0);
  }
  // Lifts the fixed width set in the loop, so activity can shrink to nothing or grow.
  panel(P::activity)->setMinimumWidth(0);
  panel(P::activity)->setMaximumWidth(QWIDGETSIZE_MAX);
  // The widths were chosen for a smaller font: never narrower than the longest text.
  const QFontMetrics fm(panel(P::mode_caption)->font());
  // The longest texts each panel may show, indexed like panels_; an empty list keeps the table
  // width.
  const QStringList longest[6] = {{},
                                  {QStringLiteral("Режим работы:")},
                                  {demo_text(), online_text()},
                                  {QStringLiteral("Связь с прибором:")},
                                  {},
                                  {m(15041), m(15032)}};
  // Starts at mode_caption, so the panels before it keep their table widths. Example: a text
  // measuring 100 pixels gives 100 + 14 = 114, which beats the table's 85 and becomes the width.
  for (int i = static_cast<int>(P::mode_caption); i < 6; ++i) {
    int width = kStatusWidths[i];
    for (const auto& t : longest[i]) width = std::max(width, fm.horizontalAdvance(t) + 14);
    panels_[i]->setFixedWidth(width);
  }
  panel(P::indicator)->setAlignment(Qt::AlignCenter);
  panel(P::mode_caption)->setText(QStringLiteral("Режим работы:"));
  panel(P::link_caption)->setText(QStringLiteral("Связь с прибором:"));
  // Starts disconnected, so the indicator and its text are set before the first show.
  set_connected(false);
}

void StatusStrip::set_activity_text(const QString& text) { panel(P::activity)->setText(text); }
QString StatusStrip::activity_text() const { return panel(P::activity)->text(); }

void StatusStrip::set_demo_mode(bool demo) { panel(P::mode)->setText(demo ? demo_text() : online_text()); }
QString StatusStrip::mode_text() const { return panel(P::mode)->text(); }

void StatusStrip::set_connected(bool on) {
  panel(P::indicator)->setPixmap(indicator_pixmap(on));
  // The property keeps the state readable for connected(), because the pixmap alone cannot report
  // it.
  panel(P::indicator)->setProperty("connected", on);
  panel(P::link_state)->setText(m(on ? 15041 : 15032));
}
bool StatusStrip::connected() const { return panel(P::indicator)->property("connected").toBool(); }
QString StatusStrip::connection_text() const { return panel(P::link_state)->text(); }

void StatusStrip::set_device_text(const QString& text) { device_->setText(text); }
void StatusStrip::clear_device_text() { device_->clear(); }
QString StatusStrip::device_text() const { return device_->text(); }

void StatusStrip::set_gauge(int percent) { gauge_->setValue(percent); }
int StatusStrip::gauge() const { return gauge_->value(); }

QString StatusStrip::panel_text(StatusPanel p) const {
  // The indicator has no text, so its state is reported as "on" or "off".
  if (p == P::indicator) return connected() ? QStringLiteral("on") : QStringLiteral("off");
  return panel(p)->text();
}

}  // namespace vq::gui
