#include "app/main_window/main_menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace zentara {
namespace {

struct MenuItemSpec {
  const char* Name;
  const char* Caption;  // nullptr: a separator
  QKeySequence Shortcut;
  bool Enabled;
  QAction* MainMenuActions::*Slot;
};

struct MenuSpec {
  const char* Name;
  const char* Caption;
  std::vector<MenuItemSpec> Items;
};

std::vector<MenuSpec> MenuTree() {
  using A = MainMenuActions;
  return {
      {"MnuFile",
       "&File",
       {{"MnuOpen", "Open...", QKeySequence(Qt::Key_F2), true, &A::MnuOpen},
        {"MnuCloseFile", "Close", QKeySequence(Qt::Key_F3), false, &A::MnuCloseFile},
        {"MnuSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), false, &A::MnuSave},
        {"Dash", nullptr, {}, true, nullptr},
        {"MnuExit", "Exit", QKeySequence(Qt::Key_F6), true, &A::MnuExit}}},
      {"MnuConvert",
       "&Convert",
       {{"MnuHexView", "Hex", QKeySequence(Qt::Key_F4), false, &A::MnuHexView}}},
      {"MnuShow",
       "Sho&w",
       {{"MnuShowExportGrid", "Show Export Grid Lines", {}, true, &A::MnuShowExportGrid}}},
      {"MnuShell", "&Shell", {{"MnuContextMenu", "", {}, true, &A::MnuContextMenu}}},
      {"MnuHelp",
       "Help",
       {{"MnuAbout", "About...", QKeySequence(Qt::Key_F12), true, &A::MnuAbout}}},
  };
}

}  // namespace

MainMenuActions BuildMainMenu(QMainWindow& window) {
  MainMenuActions actions;
  QMenuBar* bar = window.menuBar();
  bar->setObjectName(QStringLiteral("Menu"));
  for (const MenuSpec& menuSpec : MenuTree()) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(menuSpec.Caption));
    menu->setObjectName(QString::fromLatin1(menuSpec.Name));
    for (const MenuItemSpec& item : menuSpec.Items) {
      QAction* action =
          item.Caption ? menu->addAction(QString::fromLatin1(item.Caption)) : menu->addSeparator();
      action->setObjectName(QString::fromLatin1(item.Name));
      if (!item.Caption) continue;
      action->setShortcut(item.Shortcut);
      action->setEnabled(item.Enabled);
      actions.*item.Slot = action;
    }
  }
  actions.MnuHexView->setCheckable(true);
  return actions;
}

}  // namespace zentara
