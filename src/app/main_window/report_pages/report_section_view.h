#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/services/handler_boundary.h"
#include "report/report.h"

class QWidget;

namespace zentara {

class Dialogs;

// What the lists of a report page do beyond showing: copy their rows, open the hex view.
struct ReportViewActions {
  Dialogs& dialogs;
  HandlerRunner Guarded;
  // Opens the hex view on the byte at a file offset.
  std::function<void(std::uint64_t offset)> OpenHexAt;
  // What a table's row in front shows below its details beyond them, when set and when it makes
  // a widget for that row (a resource's pictures); the widget goes when another row comes in front.
  std::function<QWidget*(const ReportTable& table, std::size_t reportRow)> RowExtra;
};

// A report section as widgets: its fields as one list, each table as a sortable list (the details
// of the row in front below it), its subsections in boxes of their own, and the line that says
// where and why its walk stopped. Every list copies its selected rows (Ctrl+C, or the context
// menu) and opens the hex view where a double-clicked row lies. The section must outlive the
// widgets.
QWidget* BuildReportSectionView(const ReportSection& section, const ReportViewActions& actions);

}  // namespace zentara
