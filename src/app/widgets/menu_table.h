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
struct MenuItemDescription {
  const char* Name;
  const char* Caption;  // nullptr: a separator
  QKeySequence Shortcut;
  bool Enabled;
  Binding Bind;
};

template <typename Binding>
struct MenuDescription {
  const char* Name;
  const char* Caption;
  std::vector<MenuItemDescription<Binding>> Items;
};

// Adds the table's menus to the bar with their items' names, captions, shortcuts and states, and
// hands every item but a separator to `bind` with its action.
template <typename Binding, typename Bind>
void AddMenus(QMenuBar& bar, const std::vector<MenuDescription<Binding>>& menus, Bind&& bind) {
  for (const MenuDescription<Binding>& description : menus) {
    QMenu* menu = bar.addMenu(QString::fromLatin1(description.Caption));
    menu->setObjectName(QString::fromLatin1(description.Name));
    for (const MenuItemDescription<Binding>& item : description.Items) {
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
