/*
 * Provides the firmware window's two tree lists and the helpers that lay out their columns. The
 * catalogue list starts a drag of its current row, carried as a private MIME format holding the
 * row number. The device list accepts only that format, and only when its accepts callback agrees,
 * then hands the drag source to its dropped callback. Every other drag is ignored and passes on to
 * the window.
 */
#include "firmware/ui/firmware_lists.hpp"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

namespace vq::gui {
namespace {

constexpr int kDragThreshold = 5;  // pixels the mouse moves before a row drag begins

}  // namespace

void set_report_columns(QTreeWidget* list, const QStringList& headers, const QList<int>& widths) {
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  // Only the first widths.size() columns get a width; any extra header keeps the default width,
  // and the last column stretches.
  for (int i = 0; i < widths.size(); ++i) list->setColumnWidth(i, widths[i]);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->header()->setStretchLastSection(true);
}

// Only ever widens. For example, a 80 px sample and a 60 px header give 96 px, so a column already
// 120 px wide stays as it is.
void widen_for_sample(QTreeWidget* list, int column, const QString& sample) {
  constexpr int kPadding = 16;  // the cell's margins and a little air
  const QFontMetrics fm(list->font());
  const int header = list->header()->fontMetrics().horizontalAdvance(list->headerItem()->text(column));
  const int wanted = std::max(fm.horizontalAdvance(sample), header) + kPadding;
  if (list->columnWidth(column) < wanted) list->setColumnWidth(column, wanted);
}

CatalogueListView::CatalogueListView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("ListView1"));
  // The selection stays visible when the list loses focus.
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
}

void CatalogueListView::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first, so the pressed row is already current when a later drag reads
  // currentIndex.
  QTreeWidget::mousePressEvent(event);
  pressed_ = event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr;
  press_ = event->position().toPoint();
}

void CatalogueListView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !(event->buttons() & Qt::LeftButton) ||
      (event->position().toPoint() - press_).manhattanLength() < kDragThreshold) {
    QTreeWidget::mouseMoveEvent(event);
    return;
  }
  // Cleared so that one press starts at most one drag.
  pressed_ = false;
  const int row = currentIndex().row();
  if (row < 0) return;
  auto* mime = new QMimeData;
  // The row travels as its decimal text.
  mime->setData(QString::fromLatin1(kCatalogueRowMime), QByteArray::number(row));
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
}

DeviceListView::DeviceListView(QWidget* parent, std::function<bool(QObject*)> accepts,
                               std::function<void(QObject*)> dropped)
    : QTreeWidget(parent), accepts_(std::move(accepts)), dropped_(std::move(dropped)) {
  setObjectName(QStringLiteral("ListView2"));
  // Drag events reach the viewport, so both the view and its viewport must accept drops.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
}

void DeviceListView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(QString::fromLatin1(kCatalogueRowMime)) && accepts_(event->source())) {
    event->acceptProposedAction();
    return;
  }
  event->ignore();  // files from the desktop go on to the window
}

void DeviceListView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(QString::fromLatin1(kCatalogueRowMime)) && accepts_(event->source()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void DeviceListView::dropEvent(QDropEvent* event) {
  // Applies the same test as enter and move, so a drop of any other kind falls through to the
  // window.
  if (!event->mimeData()->hasFormat(QString::fromLatin1(kCatalogueRowMime)) || !accepts_(event->source())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  dropped_(event->source());
}

}  // namespace vq::gui
