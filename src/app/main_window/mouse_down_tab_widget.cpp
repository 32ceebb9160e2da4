/*
 * Installs a tab bar that passes each press to QTabBar and then emits the owner's
 * TabStripMouseDown with the pressed button.
 */
#include "app/main_window/mouse_down_tab_widget.h"

#include <QMouseEvent>
#include <QTabBar>

namespace zentara {
namespace {

class MouseDownTabBar final : public QTabBar {
 public:
  explicit MouseDownTabBar(MouseDownTabWidget& owner) : QTabBar(&owner), owner_(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Base handling comes first, so the current tab has already changed when the signal goes out.
    QTabBar::mousePressEvent(event);
    emit owner_.TabStripMouseDown(event->button());
  }

 private:
  MouseDownTabWidget& owner_;
};

}  // namespace

MouseDownTabWidget::MouseDownTabWidget(QWidget* parent) : QTabWidget(parent) {
  setTabBar(new MouseDownTabBar(*this));
}

}  // namespace zentara
