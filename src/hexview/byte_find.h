#pragma once

#include <cstdint>
#include <span>

namespace zentara {

// The first position p >= start at which pattern stands in data (the whole pattern inside data),
// or -1. An empty pattern is never found. Linear in the worst case, whatever the pattern.
std::int64_t FindHexBytes(std::span<const std::uint8_t> data, std::span<const std::uint8_t> pattern,
                          std::uint64_t start);

// As FindHexBytes, with the letters A-Z equal to a-z on both sides.
std::int64_t FindBytesIgnoringAsciiCase(std::span<const std::uint8_t> data,
                                        std::span<const std::uint8_t> pattern, std::uint64_t start);

}  // namespace zentara
