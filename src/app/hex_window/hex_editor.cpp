/*
 * Draws and drives the read-only hex view. Each line shows an offset, then kBytesPerRow bytes as
 * hex pairs, then the same bytes as characters, in one fixed-pitch cell size. The editor owns a
 * HexDocument holding the bytes, cursor and selection; every change it reports calls
 * DocumentChanged, which refits the scroll bars, brings the cursor's line into view, repaints and
 * emits StateChanged. Vertical position lives in scroller_, tied to the scroll bar, whose Top() is
 * the first drawn line. Keys and mouse all move the cursor or extend the selection through
 * MoveCursorTo. One timer trims the document to the file's size; another scrolls while a drag is
 * held outside the view.
 */
#include "app/hex_window/hex_editor.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/widgets/character_cell.h"

namespace zentara {
namespace {

// Blank characters around the columns, in character widths.
constexpr qreal kMargin = 0.5;
// The gap, in characters, between the offset, hex and character columns.
constexpr qreal kColumnGap = 2;
// A pair and the blank after it.
constexpr std::size_t kHexCellStride = 3;
// The hex column steps three characters per byte; the blank after a line's last pair is not
// counted when CharactersX is placed.
constexpr qreal kHexCellChars = kHexCellStride;
constexpr int kAutoScrollIntervalMs = 50;
// How often the view asks whether another program cut the file short (the lock is only advisory).
constexpr int kFileSizeWatchIntervalMs = 500;

}  // namespace

HexEditor::HexEditor(QWidget* parent)
    : QAbstractScrollArea(parent), scroller_(*verticalScrollBar()) {
  setObjectName(QStringLiteral("HexEditor"));
  const CharacterCell cell = FixedPitchCell();
  setFont(cell.Font);
  charWidth_ = cell.Width;
  lineHeight_ = cell.Height;
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  document_.SetStateListener([this] { DocumentChanged(); });
  UpdateScrollBars();
  fileSizeWatch_.start(kFileSizeWatchIntervalMs, this);
}


std::uint64_t HexEditor::VisibleRows() const {
  // At least one row, so paging and scroll ranges work even in a view shorter than a line; a
  // 100-pixel view with 16-pixel lines gives 6.
  return std::max(1, viewport()->height() / lineHeight_);
}

qreal HexEditor::OffsetX() const { return kMargin * charWidth_; }

qreal HexEditor::HexX() const {
  // The offset column's width is taken from the text of offset 0, so it follows the offset
  // notation in use.
  const auto offsetChars = static_cast<qreal>(document_.OffsetText(0).size());
  return OffsetX() + (offsetChars + kColumnGap) * charWidth_;
}

qreal HexEditor::CharactersX() const {
  // The hex column spans three characters per byte, less the trailing blank, then a gap; with 16
  // bytes a line that would be 47 + 2 = 49 character widths.
  return HexX() + (kBytesPerRow * kHexCellChars - 1 + kColumnGap) * charWidth_;
}

qreal HexEditor::ContentWidth() const {
  // The character column takes one width per byte, followed by a half-character margin.
  return CharactersX() + (kBytesPerRow + kMargin) * charWidth_;
}

QRectF HexEditor::ByteRect(std::uint64_t position, Area area) const {
  const std::uint64_t row = position / kBytesPerRow;
  const auto column = static_cast<qreal>(position % kBytesPerRow);
  // Rows above the top give negative coordinates; the difference is taken in floating point.
  const qreal y = (static_cast<qreal>(row) - static_cast<qreal>(scroller_.Top())) * lineHeight_;
  const qreal scrollX = horizontalScrollBar()->value();
  if (area == Area::Hex) {
    // A hex cell covers only its two digits, not the blank after them, so highlights and the
    // cursor frame leave the gaps empty.
    return {HexX() + column * kHexCellChars * charWidth_ - scrollX, y, 2 * charWidth_,
            static_cast<qreal>(lineHeight_)};
  }
  return {CharactersX() + column * charWidth_ - scrollX, y, charWidth_,
          static_cast<qreal>(lineHeight_)};
}

void HexEditor::DocumentChanged() {
  UpdateScrollBars();
  scroller_.Reveal(document_.Row());  // the cursor's line; line 0 for an empty view
  viewport()->update();
  emit StateChanged();
}

void HexEditor::UpdateScrollBars() {
  scroller_.SetRows(document_.RowCount(), VisibleRows());
  QScrollBar& horizontal = *horizontalScrollBar();
  const int width = static_cast<int>(std::ceil(ContentWidth()));
  // The horizontal range is how far the content overhangs the viewport, and zero when it fits.
  horizontal.setRange(0, std::max(0, width - viewport()->width()));
  horizontal.setPageStep(viewport()->width());
  horizontal.setSingleStep(static_cast<int>(std::ceil(charWidth_)));
}

void HexEditor::SetTopRow(std::uint64_t row) {
  // The view repaints only when the scroller reports that the top row changed.
  if (scroller_.SetTop(row)) viewport()->update();
}

void HexEditor::scrollContentsBy(int, int) {
  // The scroller reads the bar's new value, and the whole viewport is redrawn instead of being
  // scrolled by pixels.
  scroller_.FollowBar();
  viewport()->update();
}

void HexEditor::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The visible row count depends on the viewport height, so the scroll ranges are refitted after
  // every resize.
  UpdateScrollBars();
}

void HexEditor::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  const QPalette& colours = palette();
  painter.fillRect(viewport()->rect(), colours.base());

  const std::uint64_t rows = document_.RowCount();
  const std::uint64_t top = scroller_.Top();
  // One row beyond the visible count is drawn so a partly shown last line still appears, and the
  // loop never passes the last row.
  const std::uint64_t last = std::min(rows, top + VisibleRows() + 1);
  const bool selected = document_.HasSelection();
  // The selection's ends may come in either order; low and high give an inclusive range.
  const std::uint64_t selectionLow = std::min(document_.GetSelStart(), document_.GetSelEnd());
  const std::uint64_t selectionHigh = std::max(document_.GetSelStart(), document_.GetSelEnd());
  const qreal scrollX = horizontalScrollBar()->value();
  const qreal ascent = QFontMetricsF(font()).ascent();

  for (std::uint64_t row = top; row < last; ++row) {
    const qreal baseline = static_cast<qreal>(row - top) * lineHeight_ + ascent;
    const std::uint64_t first = row * kBytesPerRow;
    painter.setPen(colours.color(QPalette::PlaceholderText));
    painter.drawText(QPointF(OffsetX() - scrollX, baseline),
                     QString::fromLatin1(document_.OffsetText(first)));
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(QPointF(HexX() - scrollX, baseline),
                     QString::fromLatin1(document_.RowHexText(row)));
    painter.drawText(QPointF(CharactersX() - scrollX, baseline),
                     QString::fromLatin1(document_.RowCharacterText(row)));

    // This skips lines with no selected byte; the high end counts as selected.
    if (!selected || selectionHigh < first || selectionLow >= first + kBytesPerRow) continue;
    // Selected bytes of this line, drawn again over the highlight.
    const std::span<const std::uint8_t> bytes = document_.RowBytes(row);
    painter.setPen(colours.color(QPalette::HighlightedText));
    const std::string hex = document_.RowHexText(row);
    for (std::uint64_t i = 0; i < bytes.size(); ++i) {
      const std::uint64_t position = first + i;
      if (position < selectionLow || position > selectionHigh) continue;
      for (const Area area : {Area::Hex, Area::Characters}) {
        const QRectF cell = ByteRect(position, area);
        painter.fillRect(cell, colours.highlight());
        const QString text = area == Area::Hex
                                 ? QString::fromLatin1(hex.data() + i * kHexCellStride, 2)
                                 : QString(QLatin1Char(HexViewCharacter(bytes[i])));
        painter.drawText(QPointF(cell.left(), baseline), text);
      }
    }
  }

  // With no data there is no cursor to frame; the frame is drawn dimmed while the editor lacks
  // focus.
  if (document_.GetDataSize() != 0) {
    painter.setPen(QPen(colours.color(hasFocus() ? QPalette::Text : QPalette::Mid), 1));
    for (const Area area : {Area::Hex, Area::Characters}) {
      // Shrinking by one pixel keeps the outline inside the cell it marks.
      painter.drawRect(ByteRect(document_.GetCursorPos(), area).adjusted(0, 0, -1, -1));
    }
  }
}

void HexEditor::MoveCursorTo(std::uint64_t position, bool select) {
  const auto target = static_cast<std::int64_t>(position);
  if (select) {
    document_.SetSelEnd(target);
  } else {
    document_.SetSelStart(target);
  }
}

void HexEditor::keyPressEvent(QKeyEvent* event) {
  const std::uint64_t size = document_.GetDataSize();
  // With no bytes, keys are ignored so they go on to the parent; this also keeps lastByte below
  // from wrapping around.
  if (size == 0) {
    event->ignore();
    return;
  }
  const std::uint64_t cursor = document_.GetCursorPos();
  const std::uint64_t lastByte = size - 1;
  const std::uint64_t lineStart = cursor - cursor % kBytesPerRow;
  const std::uint64_t page = VisibleRows() * kBytesPerRow;
  const bool control = event->modifiers() & Qt::ControlModifier;
  std::uint64_t target = cursor;
  switch (event->key()) {
    case Qt::Key_Left:
      target = cursor == 0 ? 0 : cursor - 1;
      break;
    case Qt::Key_Right:
      target = std::min(cursor + 1, lastByte);
      break;
    case Qt::Key_Up:
      // On the first line, Up leaves the cursor where it is.
      target = cursor < kBytesPerRow ? cursor : cursor - kBytesPerRow;
      break;
    case Qt::Key_Down:
      // Down moves only when a next line exists, and lands on the last byte when that line is
      // shorter. With 16 bytes a line and 40 bytes in all, the cursor goes from 20 to 36 and from
      // 30 to 39, and stays put at 35.
      if (lineStart + kBytesPerRow <= lastByte) target = std::min(cursor + kBytesPerRow, lastByte);
      break;
    case Qt::Key_PageUp:
      target = cursor >= page ? cursor - page : cursor % kBytesPerRow;
      SetTopRow(scroller_.Top() >= VisibleRows() ? scroller_.Top() - VisibleRows() : 0);
      break;
    case Qt::Key_PageDown:
      // The comparison is written as a difference so that cursor + page is only formed when it
      // stays within the data; otherwise PageDown goes to the last byte.
      target = lastByte - cursor >= page ? cursor + page : lastByte;
      SetTopRow(scroller_.Top() + VisibleRows());
      break;
    case Qt::Key_Home:
      target = control ? 0 : lineStart;
      break;
    case Qt::Key_End:
      // End goes to the line's last column, or to the last byte on a short final line.
      target = control ? lastByte : std::min(lineStart + kBytesPerRow - 1, lastByte);
      break;
    default:
      event->ignore();  // read-only: no typing
      return;
  }
  // With Shift held, the move extends the selection instead of placing the cursor.
  MoveCursorTo(target, event->modifiers() & Qt::ShiftModifier);
  event->accept();
}

std::uint64_t HexEditor::ByteAtPoint(QPointF point) const {
  const qreal x = point.x() + horizontalScrollBar()->value();
  const qreal rowOffset = std::floor(point.y() / lineHeight_);
  std::uint64_t row = scroller_.Top();
  // A point above the view, as during a drag, gives a negative row offset; the row moves up from
  // the top, stopping at 0.
  if (rowOffset < 0) {
    const auto up = static_cast<std::uint64_t>(-rowOffset);
    row = up > row ? 0 : row - up;
  } else {
    row += static_cast<std::uint64_t>(rowOffset);
  }
  // Between the two columns, the half nearer the characters belongs to them.
  const bool inCharacters = x >= CharactersX() - kColumnGap * charWidth_ / 2;
  const qreal column =
      inCharacters ? (x - CharactersX()) / charWidth_ : (x - HexX()) / (kHexCellChars * charWidth_);
  const auto clampedColumn = static_cast<std::uint64_t>(
      std::clamp(std::floor(column), 0.0, static_cast<qreal>(kBytesPerRow - 1)));
  // This needs at least one byte; mousePressEvent checks that before dragging starts, and the
  // auto-scroll tick checks it again.
  const std::uint64_t lastByte = document_.GetDataSize() - 1;
  // A point below the last line selects the last byte.
  if (row > lastByte / kBytesPerRow) return lastByte;
  return std::min(row * kBytesPerRow + clampedColumn, lastByte);
}

void HexEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || document_.GetDataSize() == 0) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  MoveCursorTo(ByteAtPoint(event->position()), event->modifiers() & Qt::ShiftModifier);
  dragging_ = true;
  lastDragPoint_ = event->position();
}

void HexEditor::DragTo(QPointF point) {
  lastDragPoint_ = point;
  const std::uint64_t position = ByteAtPoint(point);
  // A drag that has not left the pressed byte keeps a plain cursor instead of starting a one-byte
  // selection.
  const bool fresh = !document_.HasSelection() && position == document_.GetCursorPos();
  if (!fresh) MoveCursorTo(position, true);
}

void HexEditor::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  DragTo(event->position());
  const qreal y = event->position().y();
  const bool outside = y < 0 || y >= viewport()->height();
  // The auto-scroll timer starts once when the pointer leaves the view vertically and stops when
  // it comes back.
  if (outside && !autoScroll_.isActive()) autoScroll_.start(kAutoScrollIntervalMs, this);
  if (!outside) autoScroll_.stop();
}

void HexEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    autoScroll_.stop();
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void HexEditor::timerEvent(QTimerEvent* event) {
  if (event->timerId() == fileSizeWatch_.timerId()) {
    // Reads past the new end see zeros; the document drops those lines.
    document_.TrimToFile();
    return;
  }
  if (event->timerId() != autoScroll_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  // While the mouse is held above or below the view, the selection follows one line a tick.
  if (!dragging_ || document_.GetDataSize() == 0) {
    autoScroll_.stop();
    return;
  }
  const qreal y = lastDragPoint_.y();
  // Each tick drags to half a line beyond the edge, so ByteAtPoint picks the line just above or
  // below. The cursor's reveal on the resulting document change then scrolls by one line.
  const qreal inside = y < 0 ? -lineHeight_ / 2.0 : viewport()->height() + lineHeight_ / 2.0;
  DragTo(QPointF(lastDragPoint_.x(), inside));
  // DragTo stored the shifted point; putting back the pointer's own y keeps the last real position
  // for the next tick.
  lastDragPoint_.setY(y);
}

}  // namespace zentara
