#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <functional>
#include <set>
#include <utility>

#include "app/export_list_model.h"
#include "app/frm_view.h"
#include "app/grid_line_delegate.h"
#include "app/import_list_models.h"
#include "app/mouse_down_tab_widget.h"
#include "directories/export_rows.h"
#include "directories/import_rows.h"

namespace zentara {
namespace {

// The "Data Directory" page of PageControlOption.
constexpr int kDataDirectoryPageIndex = 2;

// Runs a handler whenever a page becomes visible, however it came to be shown.
class ShowHook final : public QObject {
 public:
  ShowHook(QWidget& page, std::function<void()> handler)
      : QObject(&page), handler_(std::move(handler)) {
    page.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) handler_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> handler_;
};

// The rows of a selection change, each once.
std::set<int> RowsOf(const QItemSelection& selection) {
  std::set<int> rows;
  for (const QModelIndex& index : selection.indexes()) rows.insert(index.row());
  return rows;
}

}  // namespace

void TFrmView::ConnectDirectoryLists() {
  actions_.MnuShowExportGrid->setCheckable(true);
  new ShowHook(*directory_.TabExport, [this] { Guarded([&] { TabExportShow(); }); });
  new ShowHook(*directory_.TabImport, [this] { Guarded([&] { TabImportShow(); }); });
  connect(pageControlOption_, &MouseDownTabWidget::TabStripMouseDown, this,
          [this](Qt::MouseButton button) { Guarded([&] { PageControlOptionMouseDown(button); }); });
  // The item toggles its own check mark when clicked; the handler alone sets it.
  connect(actions_.MnuShowExportGrid, &QAction::triggered, this, [this] {
    actions_.MnuShowExportGrid->setChecked(directory_.ExportGrid->GridLines());
    Guarded([&] { MnuShowExportGridClick(); });
  });
  connect(directory_.ListViewImp1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            Guarded([&] {
              for (int row : RowsOf(deselected)) ListViewImp1SelectItem(row, false);
              for (int row : RowsOf(selected)) ListViewImp1SelectItem(row, true);
            });
          });
}

void TFrmView::TabExportShow() {
  if (!image_) return;
  // Built at most once per file; the directory copy is released once the rows are built.
  if (auto list = TakeExportList(*image_)) directory_.ExportRows->Reset(std::move(*list));
}

void TFrmView::PageControlOptionMouseDown(Qt::MouseButton button) {
  // Reaching "Data Directory" with "Export" already the inner page shows no new inner page.
  if (button == Qt::LeftButton && pageControlOption_->currentIndex() == kDataDirectoryPageIndex) {
    TabExportShow();
  }
}

void TFrmView::MnuShowExportGridClick() {
  const bool gridLines = !directory_.ExportGrid->GridLines();
  directory_.ExportGrid->SetGridLines(gridLines);
  actions_.MnuShowExportGrid->setChecked(gridLines);
  directory_.ListViewExp->viewport()->update();
}

void TFrmView::TabImportShow() {
  if (!image_ || !fileStream_) return;
  if (auto modules = TakeImportModules(*image_, *fileStream_)) {
    directory_.ImportModules->Reset(std::move(*modules));
  }
}

void TFrmView::ListViewImp1SelectItem(int row, bool selected) {
  if (!selected || row < 0 || !image_ || !fileStream_) return;
  const auto descriptor = static_cast<std::size_t>(row);
  ImportFunctionList listing = ListImportFunctions(*image_, *fileStream_, descriptor);
  // What was listed shows even when the listing stopped early; only a completed one speaks.
  if (const char* text = ImportStatusText(listing.Source)) {
    directory_.StatusBarImportPanel->setText(QString::fromLatin1(text));
  }
  directory_.ImportModules->NoteListing(descriptor, listing);
  directory_.ImportFunctions->Reset(std::move(listing.Rows));
}

void TFrmView::ClearDirectoryLists() {
  directory_.ExportRows->Clear();
  directory_.ImportModules->Clear();
  directory_.ImportFunctions->Clear();
}

}  // namespace zentara
