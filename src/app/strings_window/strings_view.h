#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>

#include "app/widgets/row_scroller.h"

namespace zentara {

class StringsListing;

// The strings window's list: one string a line, painted from the listing only for the lines and
// columns in sight, so that millions of lines cost nothing to show. Whole lines are selected with
// the mouse and the keyboard (Shift stretches, Ctrl+A selects all); Ctrl+C asks for a copy.
class StringsView final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit StringsView(QWidget* parent = nullptr);

  // The listing shown (none: empty); it must outlive its showing.
  void SetListing(const StringsListing* listing);
  // The listing has grown: the scroll bars follow, and the lines come into sight as they arrive.
  void LinesAdded();

  // Called with the selected lines (first, count) when the user asks for a copy.
  void SetCopyHandler(std::function<void(std::uint64_t first, std::uint64_t count)> handler) {
    copyHandler_ = std::move(handler);
  }
  std::uint64_t LineCount() const;
  std::uint64_t SelectionFirst() const { return std::min(anchor_, cursor_); }
  std::uint64_t SelectionCount() const;
  std::uint64_t TopLine() const { return scroller_.Top(); }
  // Lines that fit wholly in the view (at least one).
  std::uint64_t VisibleLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollBars();
  // Moves the cursor to the line, stretching the selection from its anchor or selecting the line
  // alone, and brings it into sight.
  void MoveCursorTo(std::uint64_t line, bool stretch);
  std::uint64_t LineAt(int y) const;
  // Characters that fit in the width of the view.
  std::uint64_t VisibleColumns() const;

  const StringsListing* listing_ = nullptr;
  RowScroller scroller_;
  std::function<void(std::uint64_t, std::uint64_t)> copyHandler_;
  std::uint64_t anchor_ = 0;
  std::uint64_t cursor_ = 0;
  bool hasSelection_ = false;
  qreal charWidth_ = 0;
  int lineHeight_ = 0;
};

}  // namespace zentara
