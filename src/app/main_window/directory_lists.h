#pragma once

#include <QObject>

#include "app/main_window/directory_pages.h"
#include "app/services/handler_boundary.h"

class QAction;

namespace zentara {

class MouseDownTabWidget;
struct LoadedFile;

// The export and import lists of the "Data Directory" tab: built from the open file when their
// page first shows (taking the reader's export copy), emptied when the file closes.
class DirectoryLists final : public QObject {
 public:
  DirectoryLists(DirectoryPageWidgets& pages, MouseDownTabWidget& pageControlOption,
                 QAction& showExportGrid, LoadedFile& file, HandlerRunner guarded, QObject* parent);

  // Event handlers.
  void TabExportShow();
  void PageControlOptionMouseDown(Qt::MouseButton button);
  void MnuShowExportGridClick();
  void TabImportShow();
  void ListViewImp1SelectItem(int row, bool selected);

  // Empties the three lists; their rows belong to the file being closed.
  void Clear();

 private:
  DirectoryPageWidgets& pages_;
  MouseDownTabWidget& pageControlOption_;
  QAction& showExportGrid_;
  LoadedFile& file_;
  HandlerRunner guarded_;
};

}  // namespace zentara
