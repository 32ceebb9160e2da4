#pragma once

#include <optional>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// Manifests are a few kilobytes; a megabyte is far beyond any real one and bounds the text a
// page holds.
inline constexpr std::size_t kMaxManifestSize = 1024 * 1024;

// The resource tree as one row per leaf (type, name, language, where its data lies), with the
// version information and the manifest decoded as details of their rows.
std::optional<ReportSection> DescribeResources(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
