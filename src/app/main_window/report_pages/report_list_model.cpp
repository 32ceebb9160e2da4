/*
 * Presents a report's table, or a section's fields, as a flat Qt table model with a file-offset
 * column at the end. Both constructors fill captions_ so that its last entry is the offset column.
 * Exactly one of table_ and fields_ is set, and Cell and OffsetOf branch on it. order_ maps each
 * shown row to the report's row index, and sort rebuilds it from the identity and stable-sorts it.
 * Every public row number goes through ReportRow before the report is read.
 */
#include "app/main_window/report_pages/report_list_model.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "report/report_text.h"

namespace zentara {
namespace {

// Returned by reference for cells past a row's end, so it must live as long as the model.
const ReportValue kAbsent;

// Numbers and flags by value, texts by their bytes; an absent value before every other.
bool Less(const ReportValue& a, const ReportValue& b) {
  // Kind is compared first, so values of different kinds group by kind before number or text
  // decides.
  return std::tie(a.kind, a.number, a.text) < std::tie(b.kind, b.number, b.text);
}

bool Less(const std::optional<std::uint64_t>& a, const std::optional<std::uint64_t>& b) {
  return a < b;  // a row without a place comes first
}

std::vector<std::size_t> Identity(std::size_t count) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}

}  // namespace

ReportListModel::ReportListModel(const ReportTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(&table), order_(Identity(table.Rows.size())) {
  for (const ReportColumn& column : table.Columns) {
    captions_.push_back(QString::fromStdString(column.Label));
  }
  // Appended last, because ValueColumns takes the final caption as the offset column.
  captions_.push_back(QString::fromLatin1(kFileOffsetCaption));
}

ReportListModel::ReportListModel(const std::vector<ReportField>& fields, QObject* parent)
    : QAbstractTableModel(parent), fields_(&fields), order_(Identity(fields.size())) {
  // Labels become text values so that column 0 sorts and prints through the same Cell path as the
  // values.
  for (const ReportField& field : fields) fieldLabels_.push_back(ReportValue::Text(field.Label));
  captions_ = {QStringLiteral("Field"), QStringLiteral("Value"),
               QString::fromLatin1(kFileOffsetCaption)};
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  // The shown row is mapped through order_ to the report's row before any cell is read.
  return CellText(ReportRow(index.row()), static_cast<std::size_t>(index.column()));
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(captions_.size())) {
    return {};
  }
  return captions_[static_cast<std::size_t>(section)];
}

void ReportListModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  // Reset before sorting, so an out-of-range column such as -1 leaves the report's order; with
  // three rows it gives 0, 1, 2.
  order_ = Identity(order_.size());
  if (column >= 0 && column < static_cast<int>(captions_.size())) {
    const auto at = static_cast<std::size_t>(column);
    const auto less = [&](std::size_t a, std::size_t b) {
      // The offset column is not a ReportValue, so it is compared through OffsetOf rather than
      // Cell.
      if (at == ValueColumns()) {
        return Less(OffsetOf(a), OffsetOf(b));
      }
      return Less(Cell(a, at), Cell(b, at));
    };
    // Equal rows keep the report's order, in either direction.
    if (order == Qt::AscendingOrder) {
      std::stable_sort(order_.begin(), order_.end(), less);
    } else {
      // Swapping the arguments, rather than reversing an ascending result, keeps equal rows in
      // report order when descending.
      std::stable_sort(order_.begin(), order_.end(),
                       [&](std::size_t a, std::size_t b) { return less(b, a); });
    }
  }
  endResetModel();
}

int ReportListModel::ShownRow(std::size_t reportRow) const {
  const auto found = std::find(order_.begin(), order_.end(), reportRow);
  // A linear search, because order_ maps only shown rows to report rows; for example, order_ {2,
  // 0, 1} gives ShownRow(0) == 1.
  return found == order_.end() ? -1 : static_cast<int>(found - order_.begin());
}

std::optional<std::uint64_t> ReportListModel::FileOffset(int row) const {
  return OffsetOf(ReportRow(row));
}

QString ReportListModel::RowText(int row) const {
  QString line;
  for (std::size_t column = 0; column < captions_.size(); ++column) {
    if (column != 0) line += QLatin1Char('\t');
    line += CellText(ReportRow(row), column);
  }
  return line;
}

const ReportValue& ReportListModel::Cell(std::size_t reportRow, std::size_t column) const {
  // Field lists have two value columns: 0 is the label and 1 is the value.
  if (fields_) return column == 0 ? fieldLabels_[reportRow] : (*fields_)[reportRow].Value;
  const std::vector<ReportValue>& cells = table_->Rows[reportRow].Cells;
  return column < cells.size() ? cells[column] : kAbsent;
}

std::optional<std::uint64_t> ReportListModel::OffsetOf(std::size_t reportRow) const {
  // table_ is non-null exactly when the model shows a table, so it picks the source.
  return table_ ? table_->Rows[reportRow].FileOffset : (*fields_)[reportRow].FileOffset;
}

QString ReportListModel::CellText(std::size_t reportRow, std::size_t column) const {
  if (column == ValueColumns()) {
    const std::optional<std::uint64_t> offset = OffsetOf(reportRow);
    // A row without an offset prints as an absent value does.
    return QString::fromStdString(offset ? FileOffsetText(*offset)
                                         : ReportValueText(ReportValue::Absent()));
  }
  return QString::fromStdString(ReportValueText(Cell(reportRow, column)));
}

}  // namespace zentara
