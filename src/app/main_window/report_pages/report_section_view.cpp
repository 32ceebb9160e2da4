#include "app/main_window/report_pages/report_section_view.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/main_window/report_pages/report_list_model.h"
#include "app/services/clipboard_copy.h"
#include "app/widgets/app_style.h"
#include "report/report_text.h"

namespace zentara {
namespace {

// A list shows this many rows before it scrolls; the page scrolls past longer ones.
constexpr int kListRowsShown = 12;

void CopyRows(const ReportViewActions& actions, QTreeView& view, const ReportListModel& model) {
  std::vector<int> rows;
  for (const QModelIndex& index : view.selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  if (rows.empty()) return;
  std::sort(rows.begin(), rows.end());  // in the order shown, whatever the order of selecting
  std::vector<QString> lines;
  std::uint64_t characters = 0;
  for (int row : rows) {
    lines.push_back(model.RowText(row));
    characters += static_cast<std::uint64_t>(lines.back().size()) + (characters == 0 ? 0 : 1);
  }
  // The lines go to the copy's worker: the rows may be sorted anew while it writes.
  CopyToClipboard(
      actions.dialogs, view.window(), characters,
      [lines = std::move(lines), characters](CopyText& out, const JobProgress& progress) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (i != 0) out.Append("\n");
          out.Append(QStringView(lines[i]));
          if (!progress(out.Written(), characters)) return;
        }
      });
}

// A list whose Copy key copies the selected rows.
class ReportListView final : public QTreeView {
 public:
  ReportListView(const ReportViewActions& actions, QWidget* parent)
      : QTreeView(parent), actions_(actions) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!event->matches(QKeySequence::Copy)) {
      QTreeView::keyPressEvent(event);
      return;
    }
    actions_.Guarded(
        [&] { CopyRows(actions_, *this, static_cast<const ReportListModel&>(*model())); });
  }

 private:
  ReportViewActions actions_;
};

// The height at which a list shows this many rows whole, below its header.
int ListHeight(const QTreeView& view, int rows) {
  const int rowHeight = view.fontMetrics().height() + 6;
  return view.header()->sizeHint().height() + std::max(rows, 1) * rowHeight + 4;
}

QTreeView* NewList(ReportListModel* model, const ReportViewActions& actions, QWidget* parent) {
  auto* view = new ReportListView(actions, parent);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setAlternatingRowColors(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  model->setParent(view);
  view->setModel(model);
  // No column sorts until the user picks one: the report's own order first.
  view->header()->setSortIndicatorClearable(true);
  view->header()->setSortIndicator(-1, Qt::AscendingOrder);
  view->setSortingEnabled(true);
  view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->header()->setStretchLastSection(true);

  view->setMinimumHeight(ListHeight(*view, std::min(model->rowCount(), kListRowsShown)));

  auto* copy = new QAction(QStringLiteral("&Copy"), view);
  view->addAction(copy);
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  QObject::connect(copy, &QAction::triggered, view, [actions, view, model] {
    actions.Guarded([&] { CopyRows(actions, *view, *model); });
  });
  QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                   [actions, model](const QModelIndex& index) {
                     actions.Guarded([&] {
                       if (const auto offset = model->FileOffset(index.row())) {
                         actions.OpenHexAt(*offset);
                       }
                     });
                   });
  return view;
}

QLabel* NewCaption(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  SetTextColor(*label, kCaptionColor);
  return label;
}

void AddSection(const ReportSection& section, const ReportViewActions& actions, QVBoxLayout& layout,
                QWidget* parent);

// A table, and below it the details of the row in front when its rows have any.
void AddTable(const ReportTable& table, const ReportViewActions& actions, QVBoxLayout& layout,
              QWidget* parent) {
  layout.addWidget(NewCaption(table.Label, parent));
  auto* model = new ReportListModel(table, nullptr);
  QTreeView* view = NewList(model, actions, parent);
  view->setObjectName(QStringLiteral("ReportTable_") + QString::fromStdString(table.Key));
  layout.addWidget(view, 1);
  const bool hasDetails =
      actions.RowExtra || std::any_of(table.Rows.begin(), table.Rows.end(),
                                      [](const ReportRow& row) { return !row.Details.empty(); });
  if (!hasDetails) return;
  auto* details = new QWidget(parent);
  details->setObjectName(QStringLiteral("ReportDetails_") + QString::fromStdString(table.Key));
  auto* detailsLayout = new QVBoxLayout(details);
  detailsLayout->setContentsMargins(0, 0, 0, 0);
  layout.addWidget(details);
  QObject::connect(
      view->selectionModel(), &QItemSelectionModel::currentRowChanged, details,
      [&table, actions, details, detailsLayout, model](const QModelIndex& current) {
        actions.Guarded([&] {
          while (QLayoutItem* item = detailsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
          }
          if (!current.isValid()) return;
          const std::size_t row = model->ReportRow(current.row());
          for (const ReportSection& detail : table.Rows[row].Details) {
            AddSection(detail, actions, *detailsLayout, details);
          }
          if (!actions.RowExtra) return;
          if (QWidget* extra = actions.RowExtra(table, row)) detailsLayout->addWidget(extra);
        });
      });
}

// The parts of a section, in the order the dump prints them.
void AddParts(const ReportSection& section, const ReportViewActions& actions, QVBoxLayout& layout,
              QWidget* parent) {
  if (!section.Fields.empty()) {
    auto* view = NewList(new ReportListModel(section.Fields, nullptr), actions, parent);
    view->setObjectName(QStringLiteral("ReportFields_") + QString::fromStdString(section.Key));
    // The spare room goes to the tables; fields alone grow until every one shows.
    const bool alone = section.Tables.empty() && section.Sections.empty();
    view->setMaximumHeight(alone ? ListHeight(*view, view->model()->rowCount())
                                 : view->minimumHeight());
    layout.addWidget(view, alone ? 1 : 0);
  }
  for (const ReportTable& table : section.Tables) AddTable(table, actions, layout, parent);
  for (const ReportSection& inner : section.Sections) AddSection(inner, actions, layout, parent);
  if (section.Stopped) {
    auto* stop = new QLabel(
        QStringLiteral("Stopped: ") + QString::fromStdString(ReportStopText(*section.Stopped)),
        parent);
    stop->setObjectName(QStringLiteral("ReportStopped_") + QString::fromStdString(section.Key));
    stop->setWordWrap(true);
    stop->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetTextColor(*stop, kStopColor);
    layout.addWidget(stop);
  }
}

// A section inside another: a box with its title.
void AddSection(const ReportSection& section, const ReportViewActions& actions, QVBoxLayout& layout,
                QWidget* parent) {
  auto* box = new QGroupBox(QString::fromStdString(section.Title), parent);
  auto* inner = new QVBoxLayout(box);
  AddParts(section, actions, *inner, box);
  layout.addWidget(box);
}

}  // namespace

QWidget* BuildReportSectionView(const ReportSection& section, const ReportViewActions& actions) {
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  AddParts(section, actions, *layout, view);
  // A report of fields alone keeps them at the top, as tall as they need; tables, when there are
  // any, take the room.
  layout->addStretch();
  return view;
}

}  // namespace zentara
