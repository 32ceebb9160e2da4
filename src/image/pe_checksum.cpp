/*
 * Computes the loader's image checksum from file pieces given at any offset, in any order. Counted
 * cuts each piece around the four CheckSum bytes, and WeightedSum adds each byte as the low or
 * high half of a 16-bit word, chosen by its absolute offset, so a piece may begin mid-word. Add
 * and Remove move one 64-bit running sum up or down. Finish folds the carries into 16 bits and
 * adds the file size. ChecksumFieldOffset supplies the field position the constructor needs.
 */
#include "image/pe_checksum.h"

#include <algorithm>

#include "image/header_layout.h"

namespace zentara {
namespace {

constexpr std::uint64_t kFieldSize = 4;

// Each byte weighs as the low or the high half of its word, by the parity of its offset.
std::uint64_t WeightedSum(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::size_t i = 0;
  // An odd start makes the first byte the high half of a word whose low half lies in the previous
  // piece.
  if (offset % 2 != 0 && !bytes.empty()) high += bytes[i++];
  for (; i + 1 < bytes.size(); i += 2) {
    low += bytes[i];
    high += bytes[i + 1];
  }
  if (i < bytes.size()) low += bytes[i];
  // Example: offset 1, bytes {0x12, 0x34}: 0x12 goes to high and 0x34 to low, giving 0x34 +
  // 0x1200.
  return low + (high << 8);
}

}  // namespace

std::uint64_t PeChecksum::Counted(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  const std::uint64_t end = offset + bytes.size();
  const std::uint64_t fieldEnd = fieldOffset_ + kFieldSize;
  // The piece lies wholly before or wholly after the field, so nothing is cut.
  if (end <= fieldOffset_ || offset >= fieldEnd) return WeightedSum(offset, bytes);
  // Example: field at 8, piece at offset 6 with 8 bytes (end 14): before = 2 and after = 12 - 6 =
  // 6, so bytes 6-7 and 12-13 count, the second part at offset 12 to keep its parity.
  const std::size_t before = static_cast<std::size_t>(std::max(fieldOffset_, offset) - offset);
  const std::size_t after = static_cast<std::size_t>(std::min(fieldEnd, end) - offset);
  return WeightedSum(offset, bytes.first(before)) +
         WeightedSum(offset + after, bytes.subspan(after));
}

void PeChecksum::Add(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  sum_ += Counted(offset, bytes);
}

void PeChecksum::Remove(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  sum_ -= Counted(offset, bytes);
}

std::uint32_t PeChecksum::Finish(std::uint64_t fileSize) const {
  std::uint64_t folded = sum_;
  while ((folded >> 16) != 0) folded = (folded & 0xFFFF) + (folded >> 16);
  return static_cast<std::uint32_t>(folded + fileSize);
}

std::optional<std::uint64_t> ChecksumFieldOffset(const LoadedImage& image) {
  // A zero read size means no PE32 or PE32+ optional header was read, so the field's place is
  // unknown.
  if (image.OptionalHeaderReadSize == 0) return std::nullopt;
  return std::uint64_t{image.PeHeaderOffset} + kOptionalHeaderPosition +
         PlacementOf(HeaderField::CheckSum, image.IsPe32Plus).Offset;
}

}  // namespace zentara
