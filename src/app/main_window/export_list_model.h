#pragma once

#include "app/widgets/row_table_model.h"
#include "directories/export_rows.h"

namespace zentara {

// The rows of `ListViewExp`. It owns the export list, whose rows view the directory bytes that
// the list carries, so the rows stay valid as long as the model holds them.
class ExportListModel final : public RowTableModel<ExportRow, ExportColumn, kExportColumnCount> {
 public:
  explicit ExportListModel(QObject* parent = nullptr);

  void Reset(ExportList list);
  void Clear() { Reset(ExportList()); }

 protected:
  const std::vector<ExportRow>& Rows() const override { return list_.Rows; }

 private:
  ExportList list_;
};

}  // namespace zentara
