#pragma once

#include <cstddef>
#include <functional>

#include "app/services/handler_boundary.h"
#include "report/report.h"

class QWidget;

namespace zentara {

struct LoadedFile;

// What the Resources page shows below the row of a leaf in front: for an icon, a cursor or a
// bitmap its picture, for a group each of its sizes, captioned "32×32, 32-bit", or why one cannot
// be shown. A worker reads the tree and the resources and decodes them, so that no row's pictures
// hold up the window; the box appears once they are ready, and a row without pictures shows none.
// `run` reports the errors of the worker's end.
std::function<QWidget*(const ReportTable& table, std::size_t reportRow)> ResourcePictureRows(
    const LoadedFile& file, HandlerRunner run);

}  // namespace zentara
