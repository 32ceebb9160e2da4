/*
 * Maps a 64-bit top line onto an int scroll bar by dividing by rowsPerStep_; every change of rows
 * or top rewrites the bar.
 */
#include "app/widgets/row_scroller.h"

#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace zentara {

void RowScroller::SetRows(std::uint64_t rows, std::uint64_t visible) {
  rows_ = rows;
  visible_ = std::max<std::uint64_t>(visible, 1);
  // Enough lines per step that the bar's range fits in int. A MaxTop below INT_MAX gives 1, and a
  // MaxTop of 5,000,000,000 gives 3.
  rowsPerStep_ = MaxTop() / static_cast<std::uint64_t>(INT_MAX) + 1;
  top_ = std::min(top_, MaxTop());
  UpdateBar();
}

bool RowScroller::SetTop(std::uint64_t row) {
  row = std::min(row, MaxTop());
  if (row == top_) return false;
  top_ = row;
  UpdateBar();
  return true;
}

bool RowScroller::Reveal(std::uint64_t row) {
  if (row < top_) return SetTop(row);
  // A row below the view becomes its last visible line: with top 10 and 20 visible, row 35 gives
  // top 16.
  if (row >= top_ + visible_) return SetTop(row - visible_ + 1);
  return false;
}

void RowScroller::FollowBar() {
  // A bar change made by UpdateBar may come back here; ignoring it keeps top_ from being rounded
  // down to a step boundary.
  if (updatingBar_) return;
  top_ = std::min(static_cast<std::uint64_t>(bar_.value()) * rowsPerStep_, MaxTop());
}

void RowScroller::UpdateBar() {
  const auto steps = [this](std::uint64_t count) {
    return static_cast<int>((count + rowsPerStep_ - 1) / rowsPerStep_);
  };
  updatingBar_ = true;
  bar_.setRange(0, steps(MaxTop()));
  bar_.setPageStep(std::max(1, steps(visible_)));
  bar_.setSingleStep(1);
  bar_.setValue(static_cast<int>(top_ / rowsPerStep_));
  updatingBar_ = false;
}

}  // namespace zentara
