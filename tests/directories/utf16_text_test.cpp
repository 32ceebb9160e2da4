/*
 * Tests conversion of little-endian UTF-16 bytes to UTF-8, and the UTF-8 validity check. Converted
 * output must always pass the check, and the check must refuse malformed input.
 */
#include "directories/resources/utf16_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentara {
namespace {

// Packs each 16-bit unit low byte first, as UTF-16LE stores it.
std::vector<std::uint8_t> Units(std::initializer_list<std::uint16_t> units) {
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

TEST(Utf16Text, EveryUnitBecomesValidUtf8) {
  const struct {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    std::string Utf8;
  } cases[] = {
      {"ASCII", Units({'A', 'b'}), "Ab"},
      {"two and three bytes", Units({0x00E9, 0x20AC}), "\xC3\xA9\xE2\x82\xAC"},
      {"a surrogate pair", Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {"a high surrogate alone", Units({0xD83D, 'x'}), "\xEF\xBF\xBDx"},
      {"a low surrogate alone", Units({0xDE00}), "\xEF\xBF\xBD"},
      {"a high surrogate at the end", Units({'x', 0xD83D}), "x\xEF\xBF\xBD"},
      {"a NUL inside", Units({'a', 0, 'b'}), std::string("a\0b", 3)},
      {"an odd byte at the end", {'a', 0, 'b'}, "a"},
  };
  // Unpaired surrogates become U+FFFD (EF BF BD), a NUL unit is kept, and a trailing odd byte is
  // dropped; every result must still be valid UTF-8.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string text = Utf16LeToUtf8(c.Bytes);
    EXPECT_EQ(text, c.Utf8);
    EXPECT_TRUE(IsValidUtf8(std::vector<std::uint8_t>(text.begin(), text.end())));
  }
}

TEST(Utf16Text, Utf8ValidityRefusesWhatDecodersMustRefuse) {
  const struct {
    const char* What;
    std::string Bytes;
    bool Valid;
  } cases[] = {
      {"four-byte form", "\xF0\x9F\x98\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"cut short", "\xE2\x82", false},
      {"a lone continuation", "\x80", false},
      {"Latin-1", "caf\xE9", false},
  };
  // Valid forms must pass up to U+10FFFF. Anything beyond it, overlong forms, encoded surrogates,
  // cut sequences, stray continuation bytes and lone Latin-1 bytes must fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(IsValidUtf8(std::vector<std::uint8_t>(c.Bytes.begin(), c.Bytes.end())), c.Valid);
  }
}

}  // namespace
}  // namespace zentara
