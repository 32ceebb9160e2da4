#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zentara {

// The digits of every base up to 16, upper case.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// Two digits per byte, in order: digests in lower case as the common tools print them.
inline std::string HexText(std::span<const std::uint8_t> bytes, bool upperCase) {
  const char* digits = upperCase ? kUpperHexDigits : kLowerHexDigits;
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0xF]);
  }
  return text;
}

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace zentara
