#pragma once

#include <QStyledItemDelegate>

namespace zentara {

// Draws the cells of a list as usual and, while grid lines are on, a line below and to the right
// of every cell, as report lists with grid lines show them.
class GridLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool GridLines() const { return gridLines_; }
  void SetGridLines(bool on) { gridLines_ = on; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  bool gridLines_ = false;
};

}  // namespace zentara
