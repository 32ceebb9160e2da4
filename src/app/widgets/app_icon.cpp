/*
 * Paints the program's pictures in code with QPainter. The emblem is a rounded gradient square
 * with three translucent bars and a thick white Z stroked over them. The About backdrop is a
 * vertical gradient crossed by diagonal lines.
 */
#include "app/widgets/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zentara {

QPixmap ApplicationEmblem(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The square keeps a 6% margin on every side, and its corners round by 18% of the size. At size
  // 64 it starts at 3.84 and is 56.32 wide.
  const QRectF frame(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
  QLinearGradient fill(frame.topLeft(), frame.bottomRight());
  fill.setColorAt(0, QColor(0x2F, 0x6F, 0xD6));
  fill.setColorAt(1, QColor(0x12, 0x3A, 0x80));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(frame, size * 0.18, size * 0.18);

  // A stylised Z over three header rows.
  painter.setBrush(QColor(255, 255, 255, 60));
  // Each bar is 10% of the size tall and starts at 24%, 44% or 64% of it, so the last bar ends at
  // 74%.
  for (int row = 0; row < 3; ++row) {
    painter.drawRoundedRect(QRectF(size * 0.2, size * (0.24 + row * 0.2), size * 0.6, size * 0.1),
                            size * 0.03, size * 0.03);
  }
  QPainterPath zed;
  zed.moveTo(size * 0.28, size * 0.27);
  zed.lineTo(size * 0.72, size * 0.27);
  zed.lineTo(size * 0.30, size * 0.73);
  zed.lineTo(size * 0.74, size * 0.73);
  QPen pen(Qt::white, size * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.strokePath(zed, pen);
  return pixmap;
}

QPixmap AboutBackground(const QSize& size) {
  QPixmap pixmap(size);
  QPainter painter(&pixmap);
  QLinearGradient fill(0, 0, 0, size.height());
  fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
  fill.setColorAt(1, QColor(0xE3, 0xEA, 0xF5));
  painter.fillRect(pixmap.rect(), fill);
  painter.setPen(QColor(0xD0, 0xDA, 0xEA));
  // Each line rises at 45 degrees from (x, height) to (x + height, 0). Starting x at minus the
  // height lets the first lines reach into the bottom-left corner; the lines come every 18 pixels.
  for (int x = -size.height(); x < size.width(); x += 18) {
    painter.drawLine(x, size.height(), x + size.height(), 0);
  }
  return pixmap;
}

}  // namespace zentara
