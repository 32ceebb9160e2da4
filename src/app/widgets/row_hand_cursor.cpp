/*
 * The constructor turns on mouse tracking so that moves arrive without a pressed button. It
 * filters the viewport, which is where the view's mouse events go.
 */
#include "app/widgets/row_hand_cursor.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace zentara {

RowHandCursor::RowHandCursor(QAbstractItemView& view) : QObject(&view), view_(view) {
  view.setMouseTracking(true);
  view.viewport()->installEventFilter(this);
}

bool RowHandCursor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
    QWidget* viewport = view_.viewport();
    if (view_.indexAt(position).isValid()) {
      viewport->setCursor(Qt::PointingHandCursor);
    } else {
      viewport->unsetCursor();
    }
  }
  // The move is never consumed, so the view still handles it.
  return QObject::eventFilter(watched, event);
}

}  // namespace zentara
