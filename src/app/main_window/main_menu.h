#pragma once

class QAction;
class QMainWindow;

namespace zentara {

// The items of the main window's menu that the window switches and handles.
struct MainMenuActions {
  QAction* MnuOpen = nullptr;
  QAction* MnuCloseFile = nullptr;
  QAction* MnuSave = nullptr;
  QAction* MnuSaveAs = nullptr;
  QAction* MnuOpenReadOnly = nullptr;
  QAction* MnuCompare = nullptr;
  QAction* MnuExit = nullptr;
  QAction* MnuUndo = nullptr;
  QAction* MnuRedo = nullptr;
  QAction* MnuChanges = nullptr;
  QAction* MnuPutCheckSum = nullptr;
  QAction* MnuHexView = nullptr;
  QAction* MnuShowExportGrid = nullptr;
  QAction* MnuContextMenu = nullptr;
  QAction* MnuAbout = nullptr;
};

// Builds the menu tree of the main window with its captions, shortcuts and states at start.
MainMenuActions BuildMainMenu(QMainWindow& window);

}  // namespace zentara
