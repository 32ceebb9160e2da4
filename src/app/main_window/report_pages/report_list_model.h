#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "report/report.h"

namespace zentara {

// One list of a report: a table's rows, or a section's fields as rows of caption and value, each
// with the place in the file it was read from in a last column. The report it shows must outlive
// it. Sorts by any column, numbers by their value; column -1 is the report's own order.
class ReportListModel final : public QAbstractTableModel {
 public:
  ReportListModel(const ReportTable& table, QObject* parent);
  ReportListModel(const std::vector<ReportField>& fields, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // The report's own index of the row shown at `row`.
  std::size_t ReportRow(int row) const { return order_[static_cast<std::size_t>(row)]; }
  // Where the report's row stands in the list as sorted now; -1 past the last.
  int ShownRow(std::size_t reportRow) const;
  // Where the row shown at `row` lies in the file, if it does.
  std::optional<std::uint64_t> FileOffset(int row) const;
  // The row shown at `row` as one line: its cells as the list shows them, separated by tabs.
  QString RowText(int row) const;

 private:
  std::size_t ValueColumns() const { return captions_.size() - 1; }
  // The value in a column of the report's row; Absent past the row's last cell.
  const ReportValue& Cell(std::size_t reportRow, std::size_t column) const;
  std::optional<std::uint64_t> OffsetOf(std::size_t reportRow) const;
  QString CellText(std::size_t reportRow, std::size_t column) const;

  const ReportTable* table_ = nullptr;
  const std::vector<ReportField>* fields_ = nullptr;
  // The fields' captions as the values of their first column.
  std::vector<ReportValue> fieldLabels_;
  std::vector<QString> captions_;  // the last one the file offset's
  std::vector<std::size_t> order_;
};

}  // namespace zentara
