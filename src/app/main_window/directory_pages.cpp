/*
 * Builds the widget trees of two tabs and records, in a DirectoryPageWidgets, the widgets and
 * models that the handlers use later. The Data Directory tab holds a hidden inner tab control with
 * Export and Import pages. NewDirectoryPage makes each of these pages with its header field rows
 * above its own content: on Export, a list with its model and grid-line delegate; on Import, two
 * lists side by side and a right-aligned status panel. The dump tab lays out headings, one caption
 * per data directory, and the dump fields, each placed by its value source.
 */
#include "app/main_window/directory_pages.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <initializer_list>

#include "app/main_window/export_list_model.h"
#include "app/main_window/field_rows.h"
#include "app/main_window/field_widgets.h"
#include "app/main_window/import_list_models.h"
#include "app/widgets/app_style.h"
#include "app/widgets/grid_line_delegate.h"
#include "app/widgets/row_hand_cursor.h"

namespace zentara {
namespace {

// Every list is flat, with no root decoration and with uniform rows; sorting is off, so rows show
// in the model's order.
QTreeView* NewListView(const char* name, QWidget* parent) {
  auto* view = new QTreeView(parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setAlternatingRowColors(true);
  view->setSortingEnabled(false);
  return view;
}

// Widths apply to the first columns in order, and any column past the list keeps its default
// width; for example, {200} sizes only column 0.
void AttachModel(QTreeView& view, QAbstractItemModel* model, std::initializer_list<int> widths) {
  view.setModel(model);
  int column = 0;
  for (int width : widths) view.setColumnWidth(column++, width);
}

// A directory page: its header rows in two column pairs above the page's own content.
QWidget* NewDirectoryPage(FieldWidgets& fields, FieldPage fieldPage, const char* name,
                          QVBoxLayout*& content) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  // The content layout goes back through the reference, so that the caller can add its lists and
  // status bar below the field grid.
  content = new QVBoxLayout(page);
  content->setContentsMargins(12, 12, 12, 8);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  AddFieldRows(fields, fieldPage, *grid, page, 2);
  // An empty stretching column after the last used one takes the spare width, so the field columns
  // keep their natural widths.
  grid->setColumnStretch(grid->columnCount(), 1);
  content->addLayout(grid);
  return page;
}

// Address, size and file offset stand in grid columns 1 to 3.
int DumpColumn(ValueSource source) {
  // For example, DirectorySize gives 1, and AddRow then puts the box in grid column 2, under
  // "Size"; any source other than the two named ones falls to the File Offset column.
  switch (source) {
    case ValueSource::DirectoryRva:
      return 0;
    case ValueSource::DirectorySize:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

QWidget* BuildDataDirectoryPage(FieldWidgets& fields, DirectoryPageWidgets& out) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(6, 6, 6, 6);
  out.PageControlDirectory = new QTabWidget(holder);
  out.PageControlDirectory->setObjectName(QStringLiteral("PageControlDirectory"));
  out.PageControlDirectory->hide();
  layout->addWidget(out.PageControlDirectory);

  QVBoxLayout* exportContent = nullptr;
  out.TabExport = NewDirectoryPage(fields, FieldPage::Export, "TabExport", exportContent);
  out.ListViewExp = NewListView("ListViewExp", out.TabExport);
  out.ExportRows = new ExportListModel(out.ListViewExp);
  AttachModel(*out.ListViewExp, out.ExportRows, {240, 130, 300});
  out.ExportGrid = new GridLineDelegate(out.ListViewExp);
  out.ListViewExp->setItemDelegate(out.ExportGrid);
  exportContent->addWidget(out.ListViewExp, 1);
  out.PageControlDirectory->addTab(out.TabExport, QStringLiteral("Export"));

  QVBoxLayout* importContent = nullptr;
  out.TabImport = NewDirectoryPage(fields, FieldPage::Import, "TabImport", importContent);
  auto* lists = new QSplitter(Qt::Horizontal, out.TabImport);
  out.ListViewImp1 = NewListView("ListViewImp1", lists);
  out.ListViewImp2 = NewListView("ListViewImp2", lists);
  lists->addWidget(out.ListViewImp1);
  lists->addWidget(out.ListViewImp2);
  out.ImportModules = new ImportModuleListModel(out.ListViewImp1);
  AttachModel(*out.ListViewImp1, out.ImportModules, {200});
  // With single row selection, a click selects one import module, and DirectoryLists answers it by
  // listing that module's functions.
  out.ListViewImp1->setSelectionBehavior(QAbstractItemView::SelectRows);
  out.ListViewImp1->setSelectionMode(QAbstractItemView::SingleSelection);
  new RowHandCursor(*out.ListViewImp1);
  out.ImportFunctions = new ImportFunctionListModel(out.ListViewImp2);
  AttachModel(*out.ListViewImp2, out.ImportFunctions, {280});
  importContent->addWidget(lists, 1);
  out.StatusBarImport = new QStatusBar(out.TabImport);
  out.StatusBarImport->setObjectName(QStringLiteral("StatusBarImport"));
  out.StatusBarImport->setSizeGripEnabled(false);
  out.StatusBarImportPanel = new QLabel(out.StatusBarImport);
  out.StatusBarImportPanel->setObjectName(QStringLiteral("StatusBarImportPanel"));
  out.StatusBarImportPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  out.StatusBarImport->addWidget(out.StatusBarImportPanel, 1);
  importContent->addWidget(out.StatusBarImport);
  out.PageControlDirectory->addTab(out.TabImport, QStringLiteral("Import"));
  return holder;
}

QWidget* BuildDirectoryDumpPage(FieldWidgets& fields, DirectoryPageWidgets& out) {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(18, 12, 18, 12);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(3);
  outer->addLayout(grid);
  outer->addStretch(1);

  // The headings take row 0, columns 1 to 3, above the value boxes; column 0 holds the captions.
  const char* headings[] = {"RVA", "Size", "File Offset"};
  for (int column = 0; column < 3; ++column) {
    auto* heading = new QLabel(QString::fromLatin1(headings[column]), page);
    heading->setAlignment(Qt::AlignCenter);
    SetTextColor(*heading, kCaptionColor);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    grid->addWidget(heading, 0, column + 1);
  }
  const auto names = DataDirectoryNames();
  for (std::size_t entry = 0; entry < names.size(); ++entry) {
    grid->addWidget(MakeCaptionLabel(QString::fromLatin1(names[entry].RowLabel),
                                     QStringLiteral("EditDDT") + names[entry].Prefix, page),
                    static_cast<int>(entry) + 1, 0);
  }
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].Page != FieldPage::DirectoryDump) continue;
    // The heading row shifts every directory down by one, so a field lands on the same row as its
    // directory's caption.
    const int row = static_cast<int>(table[i].Directory) + 1;
    // AddRow puts the box one column right of the given one; the dump rows have no caption.
    fields.AddRow(i, *grid, row, DumpColumn(table[i].Source), page);
  }
  out.LabelCSharp = MakeDerivedLabel("LabelCSharp", page);
  // With n names the captions fill rows 1 to n, so this label spans rows n-1 and n, the last two
  // directories, in column 4 to the right of File Offset.
  grid->addWidget(out.LabelCSharp, static_cast<int>(names.size()) - 1, 4, 2, 1);
  grid->setColumnStretch(5, 1);
  return page;
}

}  // namespace zentara
