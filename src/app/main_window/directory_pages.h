#pragma once

class QLabel;
class QStatusBar;
class QTabWidget;
class QTreeView;
class QWidget;

namespace zentara {

class ExportListModel;
class FieldWidgets;
class GridLineDelegate;
class ImportFunctionListModel;
class ImportModuleListModel;

struct DirectoryPageWidgets {
  QTabWidget* PageControlDirectory = nullptr;
  QWidget* TabExport = nullptr;
  QWidget* TabImport = nullptr;
  QTreeView* ListViewExp = nullptr;
  QTreeView* ListViewImp1 = nullptr;
  QTreeView* ListViewImp2 = nullptr;
  QStatusBar* StatusBarImport = nullptr;
  QLabel* StatusBarImportPanel = nullptr;  // the bar's one right-aligned panel
  QLabel* LabelCSharp = nullptr;
  // The rows of the three lists, and the cell painter that draws the export list's grid lines.
  ExportListModel* ExportRows = nullptr;
  ImportModuleListModel* ImportModules = nullptr;
  ImportFunctionListModel* ImportFunctions = nullptr;
  GridLineDelegate* ExportGrid = nullptr;
};

// The "Data Directory" tab: the Export and Import pages with their header rows and lists.
QWidget* BuildDataDirectoryPage(FieldWidgets& fields, DirectoryPageWidgets& out);
// The "Data Directory Table Dump" tab: sixteen rows of address, size and file offset.
QWidget* BuildDirectoryDumpPage(FieldWidgets& fields, DirectoryPageWidgets& out);

}  // namespace zentara
