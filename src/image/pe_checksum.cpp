#include "image/pe_checksum.h"

#include <algorithm>

namespace zentara {
namespace {

constexpr std::uint64_t kFieldSize = 4;

// Each byte weighs as the low or the high half of its word, by the parity of its offset.
std::uint64_t WeightedSum(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::size_t i = 0;
  if (offset % 2 != 0 && !bytes.empty()) high += bytes[i++];
  for (; i + 1 < bytes.size(); i += 2) {
    low += bytes[i];
    high += bytes[i + 1];
  }
  if (i < bytes.size()) low += bytes[i];
  return low + (high << 8);
}

}  // namespace

void PeChecksum::Add(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  const std::uint64_t end = offset + bytes.size();
  const std::uint64_t fieldEnd = fieldOffset_ + kFieldSize;
  if (end <= fieldOffset_ || offset >= fieldEnd) {
    sum_ += WeightedSum(offset, bytes);
    return;
  }
  const std::size_t before = static_cast<std::size_t>(std::max(fieldOffset_, offset) - offset);
  const std::size_t after = static_cast<std::size_t>(std::min(fieldEnd, end) - offset);
  sum_ += WeightedSum(offset, bytes.first(before));
  sum_ += WeightedSum(offset + after, bytes.subspan(after));
}

std::uint32_t PeChecksum::Finish(std::uint64_t fileSize) const {
  std::uint64_t folded = sum_;
  while ((folded >> 16) != 0) folded = (folded & 0xFFFF) + (folded >> 16);
  return static_cast<std::uint32_t>(folded + fileSize);
}

}  // namespace zentara
