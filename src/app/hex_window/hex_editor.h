#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <cstdint>

#include "app/widgets/row_scroller.h"
#include "hexview/hex_document.h"

namespace zentara {

// The hex view's control: a read-only view over one HexDocument, 16 bytes a line with the offset
// column, the hexadecimal pairs and the character column. It paints only the lines in sight and
// keeps its first line as a 64-bit number, so the size of the block does not matter to it.
class HexEditor final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Where a byte is drawn: its pair or its character.
  enum class Area { Hex, Characters };

  explicit HexEditor(QWidget* parent = nullptr);

  HexDocument& Document() { return document_; }
  const HexDocument& Document() const { return document_; }

  // Lines that fit wholly in the view (at least one).
  std::uint64_t VisibleRows() const;
  // The cell of a byte in viewport coordinates (it may lie outside the viewport).
  QRectF ByteRect(std::uint64_t position, Area area) const;

 signals:
  // After every change of selection, cursor, content or offset notation. Emitted at once;
  // receivers connect it queued, so the change reaches them through the event queue.
  void StateChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void DocumentChanged();
  void UpdateScrollBars();
  void SetTopRow(std::uint64_t row);
  // Moves the cursor there, or stretches the selection to it.
  void MoveCursorTo(std::uint64_t position, bool select);
  // The byte under a viewport point, clamped to the bytes held; needs a non-empty document.
  std::uint64_t ByteAtPoint(QPointF point) const;
  void DragTo(QPointF point);

  qreal OffsetX() const;
  qreal HexX() const;
  qreal CharactersX() const;
  qreal ContentWidth() const;

  HexDocument document_;
  RowScroller scroller_;
  qreal charWidth_ = 0;
  int lineHeight_ = 0;
  bool dragging_ = false;
  QPointF lastDragPoint_;
  QBasicTimer autoScroll_;
  QBasicTimer fileSizeWatch_;
};

}  // namespace zentara
