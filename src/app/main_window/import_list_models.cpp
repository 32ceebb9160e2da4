/*
 * Table models for the two import lists. The module model shows rows from an ImportModuleCatalog
 * in stretches. Reset counts the first stretch, fetchMore counts further and announces the new
 * rows while the catalog is incomplete, and data asks the catalog for a row's text whenever a cell
 * is drawn. Only the Count column comes from counts_, which NoteListing fills. The function model
 * hands RowTableModel a whole vector.
 */
#include "app/main_window/import_list_models.h"

#include <utility>

namespace zentara {

namespace {

// The rows one stretch adds: a screenful many times over, and a walk of well under a millisecond.
constexpr std::size_t kModulesPerStretch = 4096;

}  // namespace

ImportModuleListModel::ImportModuleListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ImportModuleListModel::Reset(std::optional<ImportModuleCatalog> catalog) {
  // Everything is swapped between beginResetModel and endResetModel, so no view ever sees counts_
  // or shown_ from the old catalog.
  beginResetModel();
  catalog_.reset();
  counts_.clear();
  shown_ = 0;
  if (catalog) {
    catalog_.emplace(std::move(*catalog));
    // Only the first stretch is counted up front; a catalog of 10000 modules starts with 4096
    // rows, and fetchMore adds the rest.
    catalog_->CountFurther(kModulesPerStretch);
    shown_ = catalog_->Counted();
  }
  endResetModel();
}

void ImportModuleListModel::NoteListing(std::size_t module, const ImportFunctionList& listing) {
  // Listings for rows not yet announced are dropped, since no view has an index for them.
  if (module >= shown_) return;
  ImportModuleRow row;
  // The row is seeded with any earlier count, so zentara::NoteListing sees a cell that is already
  // filled.
  if (const auto count = counts_.find(module); count != counts_.end()) row.Count = count->second;
  zentara::NoteListing(row, listing);
  // If the listing gave no count, nothing is stored and no change is announced.
  if (!row.Count) return;
  counts_[module] = *row.Count;
  const QModelIndex cell =
      index(static_cast<int>(module), static_cast<int>(ImportModuleColumn::Count));
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int ImportModuleListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int ImportModuleListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kImportModuleColumnCaptions.size());
}

QVariant ImportModuleListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const auto module = static_cast<std::size_t>(index.row());
  const auto column = static_cast<ImportModuleColumn>(index.column());
  ImportModuleRow row;
  // Count cells come from counts_ only and are empty until a listing fills them; every other
  // column reads the catalog row each time it is drawn.
  if (column == ImportModuleColumn::Count) {
    if (const auto count = counts_.find(module); count != counts_.end()) row.Count = count->second;
  } else {
    row = catalog_->Row(module);
  }
  const std::string text = ImportModuleCellText(row, column);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant ImportModuleListModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount()) {
    return {};
  }
  return QString::fromLatin1(kImportModuleColumnCaptions[static_cast<std::size_t>(section)]);
}

bool ImportModuleListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && catalog_ && !catalog_->Complete();
}

void ImportModuleListModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // The catalog walks first, so the rows are announced with their number known; the list shows
  // them from endInsertRows on.
  if (catalog_->CountFurther(kModulesPerStretch) == 0) return;
  // For example, with shown_ 4096 and Counted() 8192, rows 4096 to 8191 are announced.
  beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(catalog_->Counted()) - 1);
  shown_ = catalog_->Counted();
  endInsertRows();
}

ImportFunctionListModel::ImportFunctionListModel(QObject* parent)
    : RowTableModel(kImportFunctionColumnCaptions, &ImportFunctionCellText, parent) {}

void ImportFunctionListModel::Reset(std::vector<ImportFunctionRow> functions) {
  ResetWith([&] { functions_ = std::move(functions); });
}

}  // namespace zentara
