#include "app/widgets/field_focus.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace zentara {

void PointOutField(QWidget& field) {
  // A tab widget keeps its pages in a stack of its own.
  for (QWidget* page = &field; page->parentWidget() != nullptr; page = page->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs) tabs->setCurrentWidget(page);
  }
  field.setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(&field)) edit->selectAll();
}

}  // namespace zentara
