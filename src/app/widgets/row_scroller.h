#pragma once

#include <cstdint>

class QScrollBar;

namespace zentara {

// The first line a view shows, kept in step with its vertical scroll bar. The bar counts in int:
// a view of more lines than that moves several lines a step, so any 64-bit count of lines scrolls.
class RowScroller {
 public:
  explicit RowScroller(QScrollBar& bar) : bar_(bar) {}

  std::uint64_t Top() const { return top_; }
  // The line count and how many lines fit in the view; the top stays inside and the bar follows.
  void SetRows(std::uint64_t rows, std::uint64_t visible);
  // Puts the line at the top, as far as the lines reach; true when the top moved.
  bool SetTop(std::uint64_t row);
  // Brings the line into sight, moving as little as possible; true when the top moved.
  bool Reveal(std::uint64_t row);
  // Takes the top from the bar after the user moved it (the view's scrollContentsBy).
  void FollowBar();

 private:
  std::uint64_t MaxTop() const { return rows_ > visible_ ? rows_ - visible_ : 0; }
  void UpdateBar();

  QScrollBar& bar_;
  std::uint64_t top_ = 0;
  std::uint64_t rows_ = 0;
  std::uint64_t visible_ = 1;
  std::uint64_t rowsPerStep_ = 1;
  bool updatingBar_ = false;
};

}  // namespace zentara
