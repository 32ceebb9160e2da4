#pragma once

#include <cstdint>
#include <vector>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "platform/digest.h"

namespace zentara {

struct ByteRange {
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
  bool operator==(const ByteRange&) const = default;
};

// What Authenticode hashes of an image, in file order: the whole file but CheckSum, the
// certificate table's data-directory entry and the certificate table itself (the parts that
// signing writes), each cut to the file.
std::vector<ByteRange> AuthenticodeRanges(const LoadedImage& image, std::uint64_t fileSize);

struct AuthenticodeDigest {
  std::vector<std::uint8_t> Digest;
  bool Whole = true;  // false: the file ended before a range did while it was read
};

// The digest of the ranges, read in pieces.
AuthenticodeDigest ComputeAuthenticodeDigest(const LoadedImage& image, const ByteSource& file,
                                             DigestAlgorithm algorithm);

}  // namespace zentara
