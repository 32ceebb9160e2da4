/*
 * Tests FindHexBytes and FindBytesIgnoringAsciiCase, which give the index of the first match of a
 * pattern at or after a start position, or -1. Fixed cases pin the results for starts past the
 * end, empty patterns and matches the end of the data would cut short. Random rounds compare both
 * functions with a brute-force reference. A large repetitive input checks that the search does not
 * slow to size times pattern steps.
 */
#include "hexview/byte_find.h"

#include <gtest/gtest.h>

#include <random>

namespace zentara {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Only 'A' to 'Z' are lowered, by adding 32. Every other byte comes back unchanged, including
// those above 0x7F, so the reference ignores case for ASCII letters only.
std::uint8_t Fold(std::uint8_t byte) { return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte; }

// The search as the dialog describes it: every position from start, compared byte by byte.
std::int64_t ReferenceFind(const Bytes& data, const Bytes& pattern, std::uint64_t start,
                           bool fold) {
  // An empty pattern never matches, even at start.
  if (pattern.empty()) return -1;
  // A start at or past the end skips the loop, so the result is -1.
  for (std::uint64_t i = start; i < data.size(); ++i) {
    std::size_t k = 0;
    // k counts the bytes matched so far. A match cut off by the end of the data stops with k short
    // of the pattern size and is not counted.
    while (k < pattern.size() && i + k < data.size() &&
           (fold ? Fold(data[i + k]) == Fold(pattern[k]) : data[i + k] == pattern[k])) {
      ++k;
    }
    if (k == pattern.size()) return static_cast<std::int64_t>(i);
  }
  return -1;
}

TEST(FindHexBytes, EdgeCases) {
  const Bytes data = {1, 2, 3, 1, 2, 3, 4};
  struct Case {
    Bytes Pattern;
    std::uint64_t Start;
    std::int64_t Found;
  };
  // {{1,2,3},1,3}: starting at 1 skips the match at 0 and finds its repeat at 3. {{2,3,1},2,-1}:
  // the only 2,3,1 begins at 1, before the start. Bytes(8,1) is longer than the 7 data bytes.
  const Case cases[] = {
      {{1, 2, 3}, 0, 0}, {{1, 2, 3}, 1, 3},  {{3, 4}, 0, 5},       {{4}, 0, 6},
      {{4}, 7, -1},      {{4}, 99, -1},      {{3, 4, 5}, 0, -1},  // would run past the end
      {{}, 0, -1},       {{2, 3, 1}, 2, -1}, {Bytes(8, 1), 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindHexBytes(data, c.Pattern, c.Start), c.Found) << c.Start;
  }
  EXPECT_EQ(FindHexBytes({}, Bytes{1}, 0), -1);
}

TEST(FindHexBytes, MatchesTheReferenceOnRandomData) {
  // A fixed seed gives every run the same rounds, so the round number in a failure can be
  // reproduced.
  std::mt19937_64 random(6);
  for (int round = 0; round < 3000; ++round) {
    // Small alphabets make partial matches and repeats common.
    const int alphabet = 1 + static_cast<int>(random() % (round % 3 == 0 ? 256 : 4));
    const std::size_t size = random() % 300;
    Bytes data(size);
    for (auto& byte : data) byte = static_cast<std::uint8_t>('A' + random() % alphabet);
    for (auto& byte : data) {
      // About one byte in seven is lowered while the pattern stays upper case, so only the
      // case-ignoring search matches across the two.
      if (random() % 7 == 0) byte = Fold(byte);
    }
    Bytes pattern(1 + random() % (round % 5 == 0 ? 80 : 6));
    for (auto& byte : pattern) byte = static_cast<std::uint8_t>('A' + random() % alphabet);
    // In about half the rounds where the data is longer than the pattern, a copy of the pattern is
    // planted, so matches also occur with large alphabets.
    if (size > pattern.size() && random() % 2 == 0) {
      const std::size_t at = random() % (size - pattern.size());
      std::copy(pattern.begin(), pattern.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The start runs up to size + 1, so starts at the end and one past it are both checked.
    const std::uint64_t start = size == 0 ? 0 : random() % (size + 2);
    ASSERT_EQ(FindHexBytes(data, pattern, start), ReferenceFind(data, pattern, start, false))
        << "round " << round;
    ASSERT_EQ(FindBytesIgnoringAsciiCase(data, pattern, start),
              ReferenceFind(data, pattern, start, true))
        << "round " << round;
  }
}

TEST(FindHexBytes, RepetitivePatternOverRepetitiveDataStaysLinear) {
  // Every position is a candidate whose comparison runs 8 KiB before it fails: the scan must hand
  // over to a linear matcher instead of taking size * pattern steps.
  Bytes data(16 << 20, 0);
  Bytes pattern(16384, 0);
  // All-zero data matches the first 8192 pattern bytes at every position before the 1 fails.
  pattern[8192] = 1;
  EXPECT_EQ(FindHexBytes(data, pattern, 0), -1);
  // The only match is where the pattern's 1 lines up with this byte, so it begins at size - 16384.
  data[data.size() - 8192] = 1;
  EXPECT_EQ(FindHexBytes(data, pattern, 0), static_cast<std::int64_t>(data.size() - 16384));
  Bytes letters(16 << 20, 'a');
  Bytes folded(16384, 'A');
  // Each position of the 'a' data matches 100 folded bytes and then fails on 'B', which checks the
  // case-ignoring search on repetitive input too.
  folded[100] = 'B';
  EXPECT_EQ(FindBytesIgnoringAsciiCase(letters, folded, 0), -1);
}

}  // namespace
}  // namespace zentara
