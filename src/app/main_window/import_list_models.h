#pragma once

#include <cstddef>
#include <vector>

#include "app/widgets/row_table_model.h"
#include "directories/import_rows.h"

namespace zentara {

// The rows of `ListViewImp1`: one per import descriptor, the row index being the descriptor
// index.
class ImportModuleListModel final : public RowTableModel<ImportModuleRow, ImportModuleColumn,
                                                         kImportModuleColumnCaptions.size()> {
 public:
  explicit ImportModuleListModel(QObject* parent = nullptr);

  void Reset(std::vector<ImportModuleRow> modules);
  void Clear() { Reset({}); }
  // Fills the module's "Count" cell from a completed listing, unless an earlier one filled it.
  void NoteListing(std::size_t module, const ImportFunctionList& listing);

 protected:
  const std::vector<ImportModuleRow>& Rows() const override { return modules_; }

 private:
  std::vector<ImportModuleRow> modules_;
};

// The rows of `ListViewImp2`: the functions of the module selected last.
class ImportFunctionListModel final : public RowTableModel<ImportFunctionRow, ImportFunctionColumn,
                                                           kImportFunctionColumnCaptions.size()> {
 public:
  explicit ImportFunctionListModel(QObject* parent = nullptr);

  void Reset(std::vector<ImportFunctionRow> functions);
  void Clear() { Reset({}); }

 protected:
  const std::vector<ImportFunctionRow>& Rows() const override { return functions_; }

 private:
  std::vector<ImportFunctionRow> functions_;
};

}  // namespace zentara
