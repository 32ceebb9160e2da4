/*
 * Draws the lines of a StringsListing that it only points to, with a cursor line and an anchor for
 * shift-extended selection, and hands the copy key to a copy handler. Vertical scrolling goes
 * through scroller_ in whole lines, while the horizontal bar counts characters. Painting asks the
 * listing only for the visible lines and columns. The owner calls SetListing when the listing is
 * replaced and LinesAdded as lines are appended.
 */
#include "app/strings_window/strings_view.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/widgets/character_cell.h"
#include "hexview/strings_listing.h"

namespace zentara {
namespace {

// Blank space left of the text, in character widths.
constexpr qreal kMargin = 0.5;

}  // namespace

StringsView::StringsView(QWidget* parent)
    : QAbstractScrollArea(parent), scroller_(*verticalScrollBar()) {
  const CharacterCell cell = FixedPitchCell();
  setFont(cell.Font);
  charWidth_ = cell.Width;
  lineHeight_ = cell.Height;
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  UpdateScrollBars();
}

void StringsView::SetListing(const StringsListing* listing) {
  listing_ = listing;
  // A new listing resets the cursor, the selection and both scroll positions, so no old index
  // points past its end.
  anchor_ = 0;
  cursor_ = 0;
  hasSelection_ = false;
  scroller_.SetTop(0);
  horizontalScrollBar()->setValue(0);
  LinesAdded();
}

void StringsView::LinesAdded() {
  UpdateScrollBars();
  viewport()->update();
}

std::uint64_t StringsView::LineCount() const { return listing_ ? listing_->LineCount() : 0; }

std::uint64_t StringsView::SelectionCount() const {
  if (!hasSelection_) return 0;
  // The selection spans anchor to cursor inclusive in either direction: anchor 7 and cursor 4 give
  // 4 lines.
  return (anchor_ > cursor_ ? anchor_ - cursor_ : cursor_ - anchor_) + 1;
}

std::uint64_t StringsView::VisibleLines() const {
  // At least one line, even in a viewport shorter than a line, so the page keys still move.
  return std::max(1, viewport()->height() / lineHeight_);
}

std::uint64_t StringsView::VisibleColumns() const {
  return static_cast<std::uint64_t>(
      std::max(1.0, std::floor(viewport()->width() / charWidth_ - kMargin)));
}

void StringsView::UpdateScrollBars() {
  scroller_.SetRows(LineCount(), VisibleLines());
  // The horizontal bar counts characters: a line of gigabytes still scrolls.
  const std::uint64_t longest = listing_ ? listing_->LongestLine() : 0;
  const std::uint64_t columns = VisibleColumns();
  QScrollBar& horizontal = *horizontalScrollBar();
  horizontal.setRange(0, static_cast<int>(std::min<std::uint64_t>(
                             longest > columns ? longest - columns + 1 : 0, INT_MAX)));
  horizontal.setPageStep(static_cast<int>(std::min<std::uint64_t>(columns, INT_MAX)));
  horizontal.setSingleStep(1);
}

void StringsView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// The deltas are ignored: scroller_ reads the bar's value itself, and the viewport is repainted
// rather than scrolled.
void StringsView::scrollContentsBy(int, int) {
  scroller_.FollowBar();
  viewport()->update();
}

void StringsView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  const QPalette& colours = palette();
  painter.fillRect(viewport()->rect(), colours.base());
  if (!listing_ || LineCount() == 0) return;

  const std::uint64_t top = TopLine();
  // One extra line and one extra column cover the partly shown row and character at the edges,
  // limited to the lines that exist.
  const std::uint64_t count = std::min(LineCount() - top, VisibleLines() + 1);
  const auto firstColumn = static_cast<std::uint64_t>(horizontalScrollBar()->value());
  const std::uint64_t columns = VisibleColumns() + 1;
  const qreal ascent = QFontMetricsF(font()).ascent();
  const std::uint64_t selectionLow = SelectionFirst();
  // Without a selection the count is 0, so selectionHigh equals selectionLow and no row is
  // highlighted.
  const std::uint64_t selectionHigh = selectionLow + SelectionCount();
  std::uint64_t row = top;
  listing_->Visit(top, count, [&](const StringsLine& line) {
    const int y = static_cast<int>(row - top) * lineHeight_;
    const bool selected = row >= selectionLow && row < selectionHigh;
    if (selected) painter.fillRect(0, y, viewport()->width(), lineHeight_, colours.highlight());
    painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Only the visible columns are fetched from the listing, drawn as Latin-1 with one byte per
    // character.
    const std::string text = listing_->Text(line, firstColumn, columns);
    painter.drawText(QPointF(kMargin * charWidth_, y + ascent),
                     QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    if (row == cursor_ && hasFocus()) {
      painter.setPen(QPen(colours.color(QPalette::Text), 1, Qt::DotLine));
      painter.drawRect(0, y, viewport()->width() - 1, lineHeight_ - 1);
    }
    ++row;
    return true;
  });
}

void StringsView::MoveCursorTo(std::uint64_t line, bool stretch) {
  if (LineCount() == 0) return;
  line = std::min(line, LineCount() - 1);
  // A plain move puts the anchor on the new line; the first shift move puts it on the old cursor;
  // further shift moves keep it.
  if (!stretch || !hasSelection_) anchor_ = stretch ? cursor_ : line;
  cursor_ = line;
  hasSelection_ = true;
  scroller_.Reveal(cursor_);
  viewport()->update();
}

void StringsView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    if (hasSelection_ && copyHandler_) copyHandler_(SelectionFirst(), SelectionCount());
    return;
  }
  const std::uint64_t lines = LineCount();
  if (event->matches(QKeySequence::SelectAll)) {
    if (lines == 0) return;
    anchor_ = 0;
    cursor_ = lines - 1;
    hasSelection_ = true;
    viewport()->update();
    return;
  }
  QScrollBar& horizontal = *horizontalScrollBar();
  const std::uint64_t page = VisibleLines();
  std::uint64_t target = cursor_;
  switch (event->key()) {
    case Qt::Key_Up:
      target = cursor_ == 0 ? 0 : cursor_ - 1;
      break;
    case Qt::Key_Down:
      // Down and PageDown may go past the end; MoveCursorTo clamps the target to the last line.
      target = cursor_ + 1;
      break;
    case Qt::Key_PageUp:
      target = cursor_ > page ? cursor_ - page : 0;
      break;
    case Qt::Key_PageDown:
      target = cursor_ + page;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = lines == 0 ? 0 : lines - 1;
      break;
    case Qt::Key_Left:
      horizontal.triggerAction(QAbstractSlider::SliderSingleStepSub);
      return;
    case Qt::Key_Right:
      horizontal.triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  MoveCursorTo(target, event->modifiers() & Qt::ShiftModifier);
}

std::uint64_t StringsView::LineAt(int y) const {
  // A negative y maps to the top line; a line past the end is clamped by MoveCursorTo.
  const std::uint64_t offset = y < 0 ? 0 : static_cast<std::uint64_t>(y / lineHeight_);
  return TopLine() + offset;
}

void StringsView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  MoveCursorTo(LineAt(event->position().toPoint().y()), event->modifiers() & Qt::ShiftModifier);
}

void StringsView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const int y = event->position().toPoint().y();
  // Above the view the selection reaches up a line at a time.
  const std::uint64_t line = y < 0 && TopLine() > 0 ? TopLine() - 1 : LineAt(y);
  MoveCursorTo(line, true);
}

}  // namespace zentara
