#pragma once
// A status text that gives way: it can be narrower than its text, which it then ends with
// "…" and shows whole in its tooltip, so a long message never pushes a window wider than
// the screen. text() is always the whole text.
#include <QLabel>

namespace vq::gui {

class ElidedLabel final : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr, int minimum_width = 40);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int minimum_width_;
};

}  // namespace vq::gui
