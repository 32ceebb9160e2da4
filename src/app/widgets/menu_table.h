#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <vector>

namespace zentara {

// A window's menu tree as a table: each item with its object name, caption, shortcut, state at
// start and what it binds to in its window (a handler to call, a slot to fill).
template <typename Binding>
struct MenuItemSpec {
  const char* Name;
  const char* Caption;  // nullptr: a separator
  QKeySequence Shortcut;
  bool Enabled;
  Binding Bind;
};

template <typename Binding>
struct MenuSpec {
  const char* Name;
  const char* Caption;
  std::vector<MenuItemSpec<Binding>> Items;
};

// Adds the table's menus to the bar with their items' names, captions, shortcuts and states, and
// hands every item but a separator to `bind` with its action.
template <typename Binding, typename Bind>
void AddMenus(QMenuBar& bar, const std::vector<MenuSpec<Binding>>& menus, Bind&& bind) {
  for (const MenuSpec<Binding>& menuSpec : menus) {
    QMenu* menu = bar.addMenu(QString::fromLatin1(menuSpec.Caption));
    menu->setObjectName(QString::fromLatin1(menuSpec.Name));
    for (const MenuItemSpec<Binding>& item : menuSpec.Items) {
      QAction* action =
          item.Caption ? menu->addAction(QString::fromLatin1(item.Caption)) : menu->addSeparator();
      action->setObjectName(QString::fromLatin1(item.Name));
      if (!item.Caption) continue;
      action->setShortcut(item.Shortcut);
      action->setEnabled(item.Enabled);
      bind(item, *action);
    }
  }
}

}  // namespace zentara
