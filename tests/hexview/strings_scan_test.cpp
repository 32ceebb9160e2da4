#include "hexview/strings_scan.h"

#include <gtest/gtest.h>

#include <thread>

namespace zentara {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string AllText(const StringsListing& listing) {
  std::string text;
  listing.Visit(0, listing.LineCount(), [&](const StringsLine& line) {
    text += listing.Text(line) + '\n';
    return true;
  });
  return text;
}

// Lines "abcdef" and "gh" (too short) and "ijklm", over and over: many pages.
std::shared_ptr<const ByteBlock> BlockOfLines(std::size_t repeats) {
  static const std::string_view unit = "abcdef\1gh\1ijklm\1";
  Bytes bytes;
  bytes.reserve(unit.size() * repeats);
  for (std::size_t i = 0; i < repeats; ++i) bytes.insert(bytes.end(), unit.begin(), unit.end());
  return std::make_shared<MemoryByteBlock>(std::move(bytes));
}

// The scan's lines reach the listing through the inbox, whole and in order, and the job holds
// the block it reads: the window may let go of it first.
TEST(StringsScan, FillsTheListingAndHoldsItsBlock) {
  std::shared_ptr<const ByteBlock> block = BlockOfLines(50000);
  const std::span<const std::uint8_t> bytes = block->Bytes();
  std::string expected;
  ExtractStrings(bytes, StringsKind::Both, expected);
  const std::weak_ptr<const ByteBlock> watch = block;

  StringsListing listing(bytes, block);
  auto inbox = std::make_shared<StringsInbox>();
  auto scan = StartStringsScan(std::move(block), bytes, StringsKind::Both, inbox);
  while (!scan->Finished()) inbox->MoveInto(listing);
  scan->Take();
  inbox->MoveInto(listing);
  EXPECT_EQ(AllText(listing), expected);
  EXPECT_FALSE(watch.expired());  // the listing holds it now

  listing = StringsListing();
  EXPECT_TRUE(watch.expired());
}

// A copy reads a snapshot on its worker while the scan still adds to the window's listing: the
// snapshot keeps its lines and its pages, however the listing grows (the sanitizers watch).
TEST(StringsScan, ASnapshotReadsOnWhileTheListingGrows) {
  std::shared_ptr<const ByteBlock> block = BlockOfLines(200000);
  const std::span<const std::uint8_t> bytes = block->Bytes();
  StringsListing listing(bytes, block);
  auto inbox = std::make_shared<StringsInbox>();
  auto scan = StartStringsScan(block, bytes, StringsKind::Ascii, inbox);
  // Some lines first; a scan that ends sooner (a fast machine) has left them all in the inbox.
  do {
    inbox->MoveInto(listing);
  } while (listing.LineCount() < 1000 && !scan->Finished());
  inbox->MoveInto(listing);

  const StringsListing snapshot = listing.Snapshot();
  const std::uint64_t lines = snapshot.LineCount();
  ASSERT_GT(lines, 0u);
  std::string copied;
  std::thread copy([&] { copied = AllText(snapshot); });
  while (!scan->Finished()) inbox->MoveInto(listing);
  copy.join();
  scan->Take();
  inbox->MoveInto(listing);

  EXPECT_EQ(snapshot.LineCount(), lines);
  std::string expected;
  for (std::uint64_t i = 0; i < lines; ++i) expected += listing.Text(listing.Line(i)) + '\n';
  EXPECT_EQ(copied, expected);
  EXPECT_EQ(listing.LineCount(), 2u * 200000);
}

TEST(StringsScan, CancelKeepsTheLinesFound) {
  std::shared_ptr<const ByteBlock> block = BlockOfLines(1 << 22);
  const std::span<const std::uint8_t> bytes = block->Bytes();
  StringsListing listing(bytes, block);
  auto inbox = std::make_shared<StringsInbox>();
  auto scan = StartStringsScan(block, bytes, StringsKind::Ascii, inbox);
  scan->Cancel();
  scan->Take();
  inbox->MoveInto(listing);
  EXPECT_TRUE(scan->Cancelled());
  EXPECT_LT(listing.LineCount(), 2u << 22);
  std::string expected;
  for (std::uint64_t i = 0; i < listing.LineCount(); ++i) {
    expected += i % 2 == 0 ? "abcdef\n" : "ijklm\n";
  }
  EXPECT_EQ(AllText(listing), expected);
}

}  // namespace
}  // namespace zentara
