#pragma once

#include <QTabWidget>

namespace zentara {

// A page control that tells of every mouse press on its tab strip once the press has been
// processed, so that the handler sees the page that the click made active.
class MouseDownTabWidget final : public QTabWidget {
  Q_OBJECT

 public:
  explicit MouseDownTabWidget(QWidget* parent = nullptr);

 signals:
  void TabStripMouseDown(Qt::MouseButton button);
};

}  // namespace zentara
