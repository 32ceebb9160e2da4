#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zentara {

// The one way header bytes become numbers: an unsigned little-endian integer of `width` bytes
// (1 to 8) at `offset`. Bytes that lie past the end of `bytes` read as zero, so a caller can never
// read outside the buffer, whatever offset a file supplies.
constexpr std::uint64_t LoadLittleEndian(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                         std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    const std::uint64_t at = offset + i;
    const std::uint8_t byte =
        (at >= offset && at < bytes.size()) ? bytes[static_cast<std::size_t>(at)] : 0;
    value = (value << 8) | byte;
  }
  return value;
}

constexpr std::uint16_t LoadU16(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  return static_cast<std::uint16_t>(LoadLittleEndian(bytes, offset, 2));
}

constexpr std::uint32_t LoadU32(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  return static_cast<std::uint32_t>(LoadLittleEndian(bytes, offset, 4));
}

// Writes the low `width` bytes of value, least significant first, into out[0..width).
constexpr void StoreLittleEndian(std::uint64_t value, std::span<std::uint8_t> out) {
  for (std::uint8_t& byte : out) {
    byte = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace zentara
