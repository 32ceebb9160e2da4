#pragma once

#include <optional>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// The .NET header with its flags, entry point and directories, and the metadata root with its
// version string and streams.
std::optional<ReportSection> DescribeDotNet(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
