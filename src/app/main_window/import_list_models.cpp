#include "app/main_window/import_list_models.h"

#include <utility>

namespace zentara {

ImportModuleListModel::ImportModuleListModel(QObject* parent)
    : RowTableModel(kImportModuleColumnCaptions, &ImportModuleCellText, parent) {}

void ImportModuleListModel::Reset(std::vector<ImportModuleRow> modules) {
  ResetWith([&] { modules_ = std::move(modules); });
}

void ImportModuleListModel::NoteListing(std::size_t module, const ImportFunctionList& listing) {
  if (module >= modules_.size()) return;
  zentara::NoteListing(modules_[module], listing);
  const QModelIndex count =
      index(static_cast<int>(module), static_cast<int>(ImportModuleColumn::Count));
  emit dataChanged(count, count, {Qt::DisplayRole});
}

ImportFunctionListModel::ImportFunctionListModel(QObject* parent)
    : RowTableModel(kImportFunctionColumnCaptions, &ImportFunctionCellText, parent) {}

void ImportFunctionListModel::Reset(std::vector<ImportFunctionRow> functions) {
  ResetWith([&] { functions_ = std::move(functions); });
}

}  // namespace zentara
