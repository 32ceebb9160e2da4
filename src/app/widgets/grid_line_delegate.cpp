#include "app/widgets/grid_line_delegate.h"

#include <QPainter>

namespace zentara {
namespace {

// The pixel row and column at a cell's bottom and right edges that belong to the grid lines.
constexpr QSize kGridLineRoom{1, 1};

}  // namespace

QSize GridLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  return QStyledItemDelegate::sizeHint(option, index) + kGridLineRoom;
}

void GridLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // The same room whether the lines are on or off, so switching them moves no text.
  QStyleOptionViewItem content = option;
  content.rect.adjust(0, 0, -kGridLineRoom.width(), -kGridLineRoom.height());
  QStyledItemDelegate::paint(painter, content, index);
  if (!gridLines_) return;
  painter->save();
  painter->setPen(option.palette.color(QPalette::Mid));
  const QRect& cell = option.rect;
  painter->drawLine(cell.bottomLeft(), cell.bottomRight());
  painter->drawLine(cell.topRight(), cell.bottomRight());
  painter->restore();
}

}  // namespace zentara
