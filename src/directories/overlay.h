#pragma once

#include <cstdint>
#include <optional>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// Bytes after everything the loader maps from the file: installers, archives and appended
// payloads live there.
struct Overlay {
  std::uint64_t Offset = 0;  // the furthest raw end of the headers and the sections
  std::uint64_t Size = 0;
  // The certificate table, when it lies at the end of the file and was left out: a signed file
  // has no overlay just for being signed.
  std::optional<std::uint64_t> CertificateTableOffset;
};

// The overlay of a PE image; nothing when the raw data reaches the end of the file (or the start
// of a certificate table that ends it).
std::optional<Overlay> FindOverlay(const LoadedImage& image);

std::optional<ReportSection> DescribeOverlay(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
