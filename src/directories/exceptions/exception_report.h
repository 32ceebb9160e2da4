#pragma once

#include <optional>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// The exception directory's function table: x64 entries with their unwind infos, ARM64 entries
// with their unwind data; for other machines a line that says the table is not read.
std::optional<ReportSection> DescribeExceptions(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
