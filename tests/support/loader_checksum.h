#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentara::testing {

// The loader's image checksum computed apart from the program: word by word with the carry
// folded in at once, the four bytes at `field` read as zero, then the size added.
inline std::uint32_t LoaderChecksum(const std::vector<std::uint8_t>& bytes, std::size_t field) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto byte = [&](std::size_t at) -> std::uint32_t {
      return at < bytes.size() && (at < field || at >= field + 4) ? bytes[at] : 0;
    };
    sum += byte(i) | byte(i + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + static_cast<std::uint32_t>(bytes.size());
}

}  // namespace zentara::testing
