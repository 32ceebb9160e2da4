#pragma once

#include <QObject>

class QAbstractItemView;

namespace zentara {

// Shows the hand cursor while the mouse is over a row of the view, the view's own cursor
// elsewhere. Owned by the view.
class RowHandCursor final : public QObject {
 public:
  explicit RowHandCursor(QAbstractItemView& view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractItemView& view_;
};

}  // namespace zentara
