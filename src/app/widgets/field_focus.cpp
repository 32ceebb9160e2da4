/*
 * Brings a field or list row before the user. It walks up the parents, making each tab page that
 * holds the widget current, then gives the widget the focus.
 */
#include "app/widgets/field_focus.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

namespace zentara {

void PointOutField(QWidget& field) {
  // A tab widget keeps its pages in a stack of its own.
  for (QWidget* page = &field; page->parentWidget() != nullptr; page = page->parentWidget()) {
    // A page counts only when its parent is a stack whose own parent is a tab widget; other stacks
    // are left alone.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs) tabs->setCurrentWidget(page);
  }
  field.setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(&field)) edit->selectAll();
}

void PointOutRow(QAbstractItemView& list, int row) {
  PointOutField(list);
  // Every scroll area among the ancestors scrolls the list into sight, innermost first.
  for (QWidget* outer = list.parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(outer)) scroll->ensureWidgetVisible(&list);
  }
  // The row is selected through its column 0 index, which also becomes the current index.
  const QModelIndex index = list.model()->index(row, 0);
  list.setCurrentIndex(index);
  list.scrollTo(index);
}

}  // namespace zentara
