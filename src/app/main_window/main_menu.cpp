/*
 * Builds the main window's menu bar from a table. Each item gives its object name, caption,
 * shortcut, state at start and a member pointer into MainMenuActions. AddMenus creates the
 * actions, and the callback stores each one in the slot its item names. Separator rows have a null
 * caption and a null slot.
 */
#include "app/main_window/main_menu.h"

#include <QMainWindow>
#include <vector>

#include "app/widgets/menu_table.h"

namespace zentara {
namespace {

// Each item fills its slot of MainMenuActions.
using MainMenuSlot = QAction* MainMenuActions::*;

// Menus appear in the order of this list, and items in the order of each menu's list.
std::vector<MenuDescription<MainMenuSlot>> MenuTree() {
  using A = MainMenuActions;
  return {
      {"MnuFile",
       "&File",
       {{"MnuOpen", "Open...", QKeySequence(Qt::Key_F2), true, &A::MnuOpen},
        {"MnuCloseFile", "Close", QKeySequence(Qt::Key_F3), false, &A::MnuCloseFile},
        {"MnuSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), false, &A::MnuSave},
        // After the items the menu always had, which keep their order.
        {"MnuSaveAs", "Save As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false,
         &A::MnuSaveAs},
        {"MnuOpenReadOnly", "Open Read-Only...", QKeySequence(Qt::SHIFT | Qt::Key_F2), true,
         &A::MnuOpenReadOnly},
        {"MnuCompare", "Compare With...", {}, false, &A::MnuCompare},
        {"Dash", nullptr, {}, true, nullptr},
        {"MnuExit", "Exit", QKeySequence(Qt::Key_F6), true, &A::MnuExit}}},
      // Between File and Convert: the other menus keep their order, captions and letters.
      {"MnuEdit",
       "Ed&it",
       {{"MnuUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), false, &A::MnuUndo},
        {"MnuRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false, &A::MnuRedo},
        {"DashEdit", nullptr, {}, true, nullptr},
        {"MnuChanges", "Pending &Changes...", QKeySequence(Qt::Key_F7), false, &A::MnuChanges},
        {"MnuPutCheckSum", "Put In Check&Sum", {}, false, &A::MnuPutCheckSum}}},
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
  AddMenus(*bar, MenuTree(), [&](const MenuItemDescription<MainMenuSlot>& item, QAction& action) {
    // Stores the action through the item's member pointer, so the table alone decides which field
    // of actions is set.
    actions.*item.Bind = &action;
  });
  // These lines rely on AddMenus having filled the MnuHexView and MnuRedo slots from the table.
  actions.MnuHexView->setCheckable(true);
  // Replaces the single Redo shortcut from the table with two: Ctrl+Shift+Z as the primary one and
  // Ctrl+Y as the alternative.
  actions.MnuRedo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  return actions;
}

}  // namespace zentara
