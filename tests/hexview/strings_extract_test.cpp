/*
 * Tests ExtractStrings, which writes each printable run of a byte buffer as a line ending in a
 * line feed. Single-byte runs need at least three bytes from 0x20 to 0x7E. UTF-16 runs need at
 * least three pairs of a printable low byte and a zero high byte. Extract checks that each call
 * succeeds and that its text ends with a line feed, then splits the text into lines.
 * ReferenceAscii and ReferenceUtf16 restate the two passes as plain loops, and the random test
 * holds the function to them with the single-byte lines first. The last tests cover runs of
 * several MiB and the progress callback's reports and cancel.
 */
#include "hexview/strings_extract.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace zentara {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Tab, 0x7F and every byte above 0x7E end a run, as do 0x1F and the other control bytes.
bool Printable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

// getline drops each line feed and makes no empty last line after a trailing one, so "a\nb\n"
// gives {"a", "b"} and empty text gives no lines.
Lines Split(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Lines Extract(const Bytes& bytes, StringsKind kind) {
  std::string text;
  EXPECT_TRUE(ExtractStrings(bytes, kind, text));
  // Non-empty output must end with a line feed; Split would drop a last line that lacked one, so
  // this check keeps it honest.
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  return Split(text);
}

// The two passes exactly as the strings window describes them.
void ReferenceAscii(const Bytes& b, Lines& lines) {
  for (std::size_t i = 0; i < b.size();) {
    std::size_t n = 0;
    while (i + n < b.size() && Printable(b[i + n])) ++n;
    if (n >= 3) lines.emplace_back(b.begin() + i, b.begin() + i + n);
    // Skips the run and the byte that stopped it. For {A,B,0,C,D,E,0}: n=2 at 0 is too short, so i
    // becomes 3; then n=3 gives "CDE" and i becomes 7.
    i += n + 1;
  }
}

void ReferenceUtf16(const Bytes& b, Lines& lines) {
  for (std::size_t i = 0; i < b.size();) {
    std::size_t n = 0;
    std::string run;
    // Both bytes of a pair must lie inside the buffer, so {A,0,B,0,C} has only two pairs and
    // yields nothing.
    while (i + 2 * n + 1 < b.size() && Printable(b[i + 2 * n]) && b[i + 2 * n + 1] == 0) {
      run += static_cast<char>(b[i + 2 * n]);
      ++n;
    }
    if (n >= 3) lines.push_back(run);
    // Advancing by one byte past the run, not one pair, lets a run start at either parity. For
    // {0,A,0,B,0,C,0,D,0}, i=0 fails, and then i=1 finds "ABCD".
    i += 2 * n + 1;
  }
}

TEST(Strings, EdgeCases) {
  struct Case {
    Bytes Input;
    StringsKind Kind;
    Lines Expected;
  };
  // The tab case splits ABC from DEF. UTF-16 text read as single bytes gives one-byte runs only.
  // With Both, 'J' belongs to the single-byte line HIJ and also to the UTF-16 line JKLM, which
  // starts at offset 2.
  const Case cases[] = {
      {{0x41, 0x42, 0x00, 0x43, 0x44, 0x45, 0x00}, StringsKind::Ascii, {"CDE"}},
      {{0x00, 0x41, 0x42, 0x43}, StringsKind::Ascii, {"ABC"}},
      {{0x41, 0x00, 0x42, 0x00, 0x43, 0x00}, StringsKind::Unicode, {"ABC"}},
      {{0x41, 0x00, 0x42, 0x00, 0x43, 0x00}, StringsKind::Ascii, {}},
      {{0x41, 0x00, 0x42, 0x00}, StringsKind::Unicode, {}},
      {{0x41, 0x42, 0x43, 0x09, 0x44, 0x45, 0x46}, StringsKind::Ascii, {"ABC", "DEF"}},
      {{0x00, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x44, 0x00}, StringsKind::Unicode, {"ABCD"}},
      {{0x48, 0x49, 0x4A, 0x00, 0x4B, 0x00, 0x4C, 0x00, 0x4D, 0x00},
       StringsKind::Both,
       {"HIJ", "JKLM"}},
      {{0x41, 0x00, 0x42, 0x00, 0x43}, StringsKind::Unicode, {}},  // last pair cut by the end
      {{0x7E, 0x20, 0x7F, 0x80, 0xFF, 0x1F, 0x20, 0x20, 0x20}, StringsKind::Ascii, {"   "}},
      {{}, StringsKind::Both, {}},
      {{0x41}, StringsKind::Both, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Extract(c.Input, c.Kind), c.Expected);
}

TEST(Strings, BothListsAllSingleByteLinesFirst) {
  const Bytes bytes = {'a', 0,   'b', 0,   'c', 0,   1, 'x', 'y', 'z',
                       1,   'D', 0,   'E', 0,   'F', 0, 'g', 'h', 'i'};
  // abc starts the buffer, yet xyz and ghi come first: Both appends the whole UTF-16 pass after
  // the whole single-byte pass.
  EXPECT_EQ(Extract(bytes, StringsKind::Both), (Lines{"xyz", "ghi", "abc", "DEF"}));
}

TEST(Strings, MatchTheReferenceOnRandomData) {
  // The fixed seed makes rounds repeatable. The alphabet holds zero three times so UTF-16 pairs
  // are common, and every fourth round uses uniform random bytes instead.
  std::mt19937_64 random(5);
  const Bytes alphabet = {0x00, 0x00, 0x00, 'A', 'b', ' ', '~', 0x09, 0x7F, 0x80, 0x1F, 'z'};
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes(random() % 600);
    for (auto& byte : bytes) {
      byte = round % 4 == 0 ? static_cast<std::uint8_t>(random())
                            : alphabet[random() % alphabet.size()];
    }
    Lines expected;
    ReferenceAscii(bytes, expected);
    ReferenceUtf16(bytes, expected);
    ASSERT_EQ(Extract(bytes, StringsKind::Both), expected) << "round " << round;
  }
}

TEST(Strings, LongRunsAcrossProgressStepsAreWhole) {
  // Gives four lines: "QQQ" before the zero at 3; a single-byte run from 4 to (5<<20)-2; a UTF-16
  // run of (1<<20)+1 pairs from (5<<20)-2; and a single-byte run from 7<<20 to the end. Each spans
  // MiB.
  Bytes bytes(10 << 20, 'Q');
  bytes[3] = 0;
  for (std::size_t i = (5 << 20) - 1; i < (7 << 20); i += 2) bytes[i] = 0;
  Lines expected;
  ReferenceAscii(bytes, expected);
  ReferenceUtf16(bytes, expected);
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(Extract(bytes, StringsKind::Both), expected);
}

TEST(Strings, ProgressIsReportedAndCancelStopsTheScan) {
  const Bytes bytes(20 << 20, 'a');
  std::vector<std::uint64_t> reports;
  std::string text;
  EXPECT_TRUE(
      ExtractStrings(bytes, StringsKind::Both, text, [&](std::uint64_t done, std::uint64_t total) {
        // With Both, total is twice the byte count, one full pass per kind. Reports never
        // decrease, and the last one equals total.
        EXPECT_EQ(total, 2 * bytes.size());
        reports.push_back(done);
        return true;
      }));
  ASSERT_GE(reports.size(), 2u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), 2 * bytes.size());

  Bytes gaps(20 << 20, 'a');
  // Each 100 bytes hold a zero and then 99 'a', a line of 100 characters with its line feed, so
  // finished output would equal gaps.size().
  for (std::size_t i = 0; i < gaps.size(); i += 100) gaps[i] = 0;
  int calls = 0;
  text.clear();
  EXPECT_FALSE(ExtractStrings(gaps, StringsKind::Ascii, text,
                              [&](std::uint64_t, std::uint64_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  EXPECT_LT(text.size(), gaps.size() / 2);
}

}  // namespace
}  // namespace zentara
