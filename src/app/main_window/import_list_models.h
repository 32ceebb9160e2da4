#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/widgets/row_table_model.h"
#include "directories/import_rows.h"

namespace zentara {

// The rows of `ListViewImp1`: one per import descriptor, the row index being the descriptor
// index. The rows come from the catalog a stretch at a time as the list is scrolled to its end,
// and a row's name is read when the row is drawn, so millions of modules cost no more than the
// rows in sight; only the "Count" cells that listings filled are kept.
class ImportModuleListModel final : public QAbstractTableModel {
 public:
  explicit ImportModuleListModel(QObject* parent = nullptr);

  void Reset(std::optional<ImportModuleCatalog> catalog);
  void Clear() { Reset(std::nullopt); }
  // Fills the module's "Count" cell from a completed listing, unless an earlier one filled it.
  void NoteListing(std::size_t module, const ImportFunctionList& listing);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  std::optional<ImportModuleCatalog> catalog_;
  std::size_t shown_ = 0;  // the rows announced to the views; the catalog may have counted more
  std::unordered_map<std::size_t, std::size_t> counts_;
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
