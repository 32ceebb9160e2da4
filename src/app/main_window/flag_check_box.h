#pragma once

#include <QCheckBox>

namespace zentara {

// A check box for one characteristics bit. It reports a mouse-button release that changed its
// tick; keyboard toggles, releases outside the box and releases of other buttons stay silent.
class FlagCheckBox final : public QCheckBox {
  Q_OBJECT

 public:
  FlagCheckBox(const QString& caption, QWidget* parent);

 signals:
  void TickChangedByMouse();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace zentara
