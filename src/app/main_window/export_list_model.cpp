/*
 * Reset moves the new export list in through ResetWith, and Clear passes an empty list the same
 * way.
 */
#include "app/main_window/export_list_model.h"

#include <utility>

namespace zentara {

ExportListModel::ExportListModel(QObject* parent)
    : RowTableModel(kExportColumnCaptions, &ExportCellText, parent) {}

void ExportListModel::Reset(ExportList list) {
  ResetWith([&] { list_ = std::move(list); });
}

}  // namespace zentara
