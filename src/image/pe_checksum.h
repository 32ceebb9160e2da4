#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/loaded_image.h"

namespace zentara {

// The image checksum as the loader computes it: the file read as 16-bit little-endian words,
// summed with the carries folded back in (the four bytes of the CheckSum field count as zero),
// then the file's size added. The file is fed in pieces, in order or not, each with its offset.
class PeChecksum {
 public:
  // fieldOffset: where the stored CheckSum lies in the file.
  explicit PeChecksum(std::uint64_t fieldOffset) : fieldOffset_(fieldOffset) {}

  void Add(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Takes back bytes that were added: a piece of the file about to be replaced by others.
  void Remove(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  std::uint32_t Finish(std::uint64_t fileSize) const;

 private:
  // The bytes' share of the sum, the CheckSum field's left out.
  std::uint64_t Counted(std::uint64_t offset, std::span<const std::uint8_t> bytes) const;

  std::uint64_t fieldOffset_;
  // Wide enough that no carry is lost before Finish folds it: 2^48 bytes of 0xFF still fit.
  std::uint64_t sum_ = 0;
};

// Where CheckSum lies in the file, when the image has an optional header of a known kind.
std::optional<std::uint64_t> ChecksumFieldOffset(const LoadedImage& image);

}  // namespace zentara
