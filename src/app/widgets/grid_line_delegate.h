#pragma once

#include <QStyledItemDelegate>

namespace zentara {

// Draws the cells of a list as usual and, while grid lines are on, a line below and to the right
// of every cell, as report lists with grid lines show them. Every cell keeps its last pixel row
// and column for those lines, so a line never covers an underscore or a descender.
class GridLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool GridLines() const { return gridLines_; }
  void SetGridLines(bool on) { gridLines_ = on; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  bool gridLines_ = false;
};

}  // namespace zentara
