#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zentara {

// UTF-16 little-endian text taken from a file (resource names, version strings) as UTF-8. A
// surrogate without its partner becomes U+FFFD, so the result is always valid UTF-8; a trailing
// odd byte is dropped.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace zentara
