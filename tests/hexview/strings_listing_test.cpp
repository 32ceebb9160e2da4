/*
 * Tests StringsListing and StringsPage, which keep each string as a position and length into the
 * scanned bytes and build its text on request. ListingOf passes every page that ListStrings emits
 * to the listing's Add. AllText walks all lines through Visit and joins each line's Text with line
 * feeds, so a listing can be compared with ExtractStrings output for the same bytes and kind. The
 * tests also cover access by index, partial text, copy sizes, pages that arrive while a scan is
 * cancelled, and page values beyond 32 bits.
 */
#include "hexview/strings_listing.h"

#include <gtest/gtest.h>

#include <random>

namespace zentara {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every line of the listing in order, as text with a line feed after each.
std::string AllText(const StringsListing& listing) {
  std::string text;
  listing.Visit(0, listing.LineCount(), [&](const StringsLine& line) {
    text += listing.Text(line) + '\n';
    return true;
  });
  return text;
}

// Expects every line to end with a line feed, as ExtractStrings writes them.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

StringsListing ListingOf(const Bytes& bytes, StringsKind kind) {
  StringsListing listing(bytes);
  EXPECT_TRUE(ListStrings(bytes, kind, [&](StringsPage page) { listing.Add(std::move(page)); }));
  return listing;
}

Bytes RandomText(std::mt19937_64& random, std::size_t size) {
  // Zero appears three times in eleven so UTF-16 runs are common; tab, 0x7F and 0x80 break runs.
  static const Bytes alphabet = {0x00, 0x00, 0x00, 'A', 'b', ' ', '~', 0x09, 0x7F, 0x80, 'z'};
  Bytes bytes(size);
  for (auto& byte : bytes) byte = alphabet[random() % alphabet.size()];
  return bytes;
}

// The window's lines are the dump tool's lines, line for line, read in order or one by one.
TEST(StringsListing, HoldsTheLinesOfThePasses) {
  std::mt19937_64 random(11);
  for (const std::size_t size : {0, 2, 7, 600, 70000, 1 << 20}) {
    const Bytes bytes = RandomText(random, size);
    for (const StringsKind kind : {StringsKind::Ascii, StringsKind::Unicode, StringsKind::Both}) {
      std::string expected;
      ExtractStrings(bytes, kind, expected);
      const StringsListing listing = ListingOf(bytes, kind);
      ASSERT_EQ(AllText(listing), expected) << size;

      const std::vector<std::string> lines = Split(expected);
      ASSERT_EQ(listing.LineCount(), lines.size());
      // Random strides of 1 to 97 sample lines by index, so Line and Text are checked away from
      // the in-order Visit.
      for (std::uint64_t i = 0; i < lines.size(); i += 1 + random() % 97) {
        const StringsLine line = listing.Line(i);
        EXPECT_EQ(listing.Text(line), lines[i]) << i;
        EXPECT_EQ(line.Length, lines[i].size());
        EXPECT_LE(line.Length, listing.LongestLine());
      }
      // CopySize puts a line feed between lines but not after the last, so it is one less than
      // ExtractStrings' text, or 0 when there are no lines.
      EXPECT_EQ(listing.CopySize(0, listing.LineCount()),
                expected.empty() ? 0 : expected.size() - 1);
    }
  }
}

TEST(StringsListing, TextAndCopySizeOfPartsOfLines) {
  // Lines: "abcdef" (single-byte), then "WXYZ" (UTF-16).
  const Bytes bytes = {'a', 'b', 'c', 'd', 'e', 'f', 1, 'W', 0, 'X', 0, 'Y', 0, 'Z', 0};
  const StringsListing listing = ListingOf(bytes, StringsKind::Both);
  ASSERT_EQ(listing.LineCount(), 2u);
  const StringsLine wide = listing.Line(1);
  EXPECT_TRUE(wide.Wide);
  EXPECT_EQ(listing.Text(wide), "WXYZ");
  // Text takes a first character and a count. A count past the end is clipped, so (2, 100) on
  // "abcdef" gives "cdef", and a start at the end gives empty text.
  EXPECT_EQ(listing.Text(wide, 1, 2), "XY");
  EXPECT_EQ(listing.Text(wide, 3), "Z");
  EXPECT_EQ(listing.Text(wide, 4), "");
  EXPECT_EQ(listing.Text(listing.Line(0), 2, 100), "cdef");
  EXPECT_EQ(listing.CopySize(0, 1), 6u);
  // Both lines give 6, plus 1 separator, plus 4, which is 11. An end past LineCount is clipped,
  // and a start past it gives 0.
  EXPECT_EQ(listing.CopySize(0, 2), 6u + 1 + 4u);
  EXPECT_EQ(listing.CopySize(1, 99), 4u);
  EXPECT_EQ(listing.CopySize(2, 1), 0u);
  EXPECT_EQ(listing.LongestLine(), 6u);
}

// A listing fills while the scan goes: pages come at every report, and a cancel keeps them.
TEST(StringsListing, PagesArriveAsTheScanGoesAndACancelKeepsThem) {
  Bytes bytes(24 << 20, 'a');
  // Each 10 bytes are a zero and nine 'a', one line per 10 bytes. So by a report at byte done, at
  // least done/10 - 1 lines must be in the listing.
  for (std::size_t i = 0; i < bytes.size(); i += 10) bytes[i] = 0;
  StringsListing listing(bytes);
  std::uint64_t reports = 0;
  std::uint64_t linesAtLastReport = 0;
  const bool finished = ListStrings(
      bytes, StringsKind::Ascii, [&](StringsPage page) { listing.Add(std::move(page)); },
      [&](std::uint64_t done, std::uint64_t) {
        ++reports;
        linesAtLastReport = listing.LineCount();
        // Every run that ends before the report's position has arrived by then.
        EXPECT_GE(linesAtLastReport, done / 10 - 1) << "at byte " << done;
        // Returning false once done reaches 8 MiB cancels the scan.
        return done < (8u << 20);
      });
  EXPECT_FALSE(finished);
  EXPECT_GT(reports, 1u);
  // No page arrives after the cancelling report: the listing ends with the count seen at that
  // report, well under the 24 MiB / 10 lines a full scan would give.
  EXPECT_EQ(listing.LineCount(), linesAtLastReport);
  EXPECT_LT(listing.LineCount(), bytes.size() / 10);
}

// Positions and lengths beyond 32 bits, as a section of 4 GiB gives them.
TEST(StringsPage, KeepsLargePositionsAndLengths) {
  StringsPage page(true, 0);
  const std::vector<StringsLine> lines = {{3, 5, true},
                                          {std::uint64_t{5} << 30, std::uint64_t{1} << 31, true},
                                          {(std::uint64_t{9} << 30) + 1, 3, true}};
  for (const StringsLine& line : lines) page.Add(line.Position, line.Length);
  page.Close();
  std::vector<StringsLine> visited;
  // Visit from index 1 yields the second and third lines only.
  page.Visit(1, [&](const StringsLine& line) {
    visited.push_back(line);
    return true;
  });
  EXPECT_EQ(visited, std::vector<StringsLine>(lines.begin() + 1, lines.end()));
  EXPECT_EQ(page.Longest(), std::uint64_t{1} << 31);
  // Characters sums the lengths: 5 + 2^31 + 3. End is the last position plus two bytes per wide
  // character: (9<<30) + 1 + 6.
  EXPECT_EQ(page.Characters(), 8 + (std::uint64_t{1} << 31));
  EXPECT_EQ(page.End(), (std::uint64_t{9} << 30) + 7);
}

}  // namespace
}  // namespace zentara
