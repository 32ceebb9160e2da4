#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// What tells one file from every other: the digests of its bytes, and the image checksum the
// loader would compute beside the one the optional header stores.
struct FileHashes {
  std::string Md5;  // lower-case hexadecimal, as the common tools print them
  std::string Sha1;
  std::string Sha256;
  std::uint64_t HashedSize = 0;  // less than the file's size when its end could not be read
  // For an image whose optional header holds CheckSum.
  std::optional<std::uint64_t> ChecksumOffset;
  std::uint32_t StoredChecksum = 0;
  std::uint32_t ComputedChecksum = 0;
};

// Reads the whole file once, in pieces.
FileHashes ComputeFileHashes(const LoadedImage& image, const ByteSource& file);

// The digests, the import hash when the image imports a function, and the checksums.
std::optional<ReportSection> DescribeHashes(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
