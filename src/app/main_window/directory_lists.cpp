#include "app/main_window/directory_lists.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <set>
#include <utility>

#include "app/main_window/export_list_model.h"
#include "app/main_window/import_list_models.h"
#include "app/main_window/loaded_file.h"
#include "app/main_window/mouse_down_tab_widget.h"
#include "app/widgets/grid_line_delegate.h"
#include "app/widgets/show_hook.h"
#include "directories/export_rows.h"
#include "directories/import_rows.h"

namespace zentara {
namespace {

// The "Data Directory" page of PageControlOption.
constexpr int kDataDirectoryPageIndex = 2;

// The rows of a selection change, each once.
std::set<int> RowsOf(const QItemSelection& selection) {
  std::set<int> rows;
  for (const QModelIndex& index : selection.indexes()) rows.insert(index.row());
  return rows;
}

}  // namespace

DirectoryLists::DirectoryLists(DirectoryPageWidgets& pages, MouseDownTabWidget& pageControlOption,
                               QAction& showExportGrid, LoadedFile& file, HandlerRunner guarded,
                               QObject* parent)
    : QObject(parent),
      pages_(pages),
      pageControlOption_(pageControlOption),
      showExportGrid_(showExportGrid),
      file_(file),
      guarded_(guarded) {
  showExportGrid_.setCheckable(true);
  new ShowHook(*pages_.TabExport, [this] { guarded_([&] { TabExportShow(); }); });
  new ShowHook(*pages_.TabImport, [this] { guarded_([&] { TabImportShow(); }); });
  connect(
      &pageControlOption_, &MouseDownTabWidget::TabStripMouseDown, this,
      [this](Qt::MouseButton button) { guarded_([&] { PageControlOptionMouseDown(button); }); });
  // The item toggles its own check mark when clicked; the handler alone sets it.
  connect(&showExportGrid_, &QAction::triggered, this, [this] {
    showExportGrid_.setChecked(pages_.ExportGrid->GridLines());
    guarded_([&] { MnuShowExportGridClick(); });
  });
  connect(pages_.ListViewImp1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            guarded_([&] {
              for (int row : RowsOf(deselected)) ListViewImp1SelectItem(row, false);
              for (int row : RowsOf(selected)) ListViewImp1SelectItem(row, true);
            });
          });
}

void DirectoryLists::TabExportShow() {
  if (!file_.Image) return;
  // Built at most once per file; the directory copy is released once the rows are built.
  if (auto list = TakeExportList(*file_.Image)) pages_.ExportRows->Reset(std::move(*list));
}

void DirectoryLists::PageControlOptionMouseDown(Qt::MouseButton button) {
  // Reaching "Data Directory" with "Export" already the inner page shows no new inner page.
  if (button == Qt::LeftButton && pageControlOption_.currentIndex() == kDataDirectoryPageIndex) {
    TabExportShow();
  }
}

void DirectoryLists::MnuShowExportGridClick() {
  const bool gridLines = !pages_.ExportGrid->GridLines();
  pages_.ExportGrid->SetGridLines(gridLines);
  showExportGrid_.setChecked(gridLines);
  pages_.ListViewExp->viewport()->update();
}

void DirectoryLists::TabImportShow() {
  if (!file_.Image || !file_.Stream) return;
  if (auto modules = TakeImportModules(*file_.Image, *file_.Stream)) {
    pages_.ImportModules->Reset(std::move(modules));
  }
}

void DirectoryLists::ListViewImp1SelectItem(int row, bool selected) {
  if (!selected || row < 0 || !file_.Image || !file_.Stream) return;
  const auto descriptor = static_cast<std::size_t>(row);
  ImportFunctionList listing = ListImportFunctions(*file_.Image, *file_.Stream, descriptor);
  // What was listed shows even when the listing stopped early; only a completed one speaks.
  if (const char* text = ImportStatusText(listing.Source)) {
    pages_.StatusBarImportPanel->setText(QString::fromLatin1(text));
  }
  pages_.ImportModules->NoteListing(descriptor, listing);
  pages_.ImportFunctions->Reset(std::move(listing.Rows));
}

void DirectoryLists::Clear() {
  pages_.ExportRows->Clear();
  pages_.ImportModules->Clear();
  pages_.ImportFunctions->Clear();
}

}  // namespace zentara
