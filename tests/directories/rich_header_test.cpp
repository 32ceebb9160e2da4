/*
 * Tests reading the Rich header that sits between the DOS stub and the PE header, and the report
 * built from it. Image() gives a PE32+ with one .text section, and RichHeader writes a block with
 * a key and entries. The tests then move e_lfanew or overwrite single words. They check where the
 * reader finds the block, how the checksum responds to each covered byte, and what the reader
 * states when the block is incomplete.
 */
#include "directories/rich_header.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "image/reader.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::Opened;
using testing::PeBuilder;
using testing::RichEntryContent;

// Product ID, build and use count of each entry, in written order.
const std::vector<RichEntryContent> kEntries{
    {0x0104, 30159, 12}, {0x0105, 30159, 3}, {0x0102, 30159, 1}};
// The published algorithm worked through by hand over the builder's DOS header and kEntries.
constexpr std::uint32_t kChecksumOfEntries = 0x52756217;

// A PE32+ image with a single laid-out section; each test adds its own Rich block or markers.
PeBuilder Image() {
  PeBuilder pe = PeBuilder::Pe32Plus();
  pe.AddLaidOutSection(".text", 0x1000, 0x200);
  return pe;
}

TEST(RichHeader, EntriesKeyAndOffsetsOfALinkerWrittenHeader) {
  Opened opened(Image().RichHeader(kChecksumOfEntries, kEntries));
  const std::optional<RichHeader> header = ReadRichHeader(opened.Image, opened.File);
  ASSERT_TRUE(header);
  // The block starts at 0x80 and entries begin 16 bytes in, at 0x90, 8 bytes each; the third is at
  // 0xA0 and the marker follows at 0xA8.
  EXPECT_EQ(header->StartOffset, 0x80u);
  EXPECT_EQ(header->MarkerOffset, 0xA8u);
  // A linker stores the checksum as the key, so here the key read and the checksum computed agree.
  EXPECT_EQ(header->Key, kChecksumOfEntries);
  ASSERT_EQ(header->Entries.size(), 3u);
  EXPECT_EQ(header->Entries[0].ProductId, 0x0104);
  EXPECT_EQ(header->Entries[0].Build, 30159);
  EXPECT_EQ(header->Entries[0].Count, 12u);
  EXPECT_EQ(header->Entries[0].FileOffset, 0x90u);
  EXPECT_EQ(header->Entries[2].ProductId, 0x0102);
  EXPECT_EQ(header->Entries[2].FileOffset, 0xA0u);
  EXPECT_EQ(header->ComputedChecksum, kChecksumOfEntries);
  EXPECT_TRUE(header->ChecksumMatches());
  EXPECT_FALSE(header->Stopped);
}

// What the checksum covers: the DOS header without e_lfanew, the stub, and the entries.
TEST(RichHeader, ChecksumFollowsWhatItCovers) {
  struct Case {
    const char* What;
    PeBuilder Pe;
    bool Matches;
  };
  const std::vector<RichEntryContent> oneMoreUse{
      {0x0104, 30159, 13}, {0x0105, 30159, 3}, {0x0102, 30159, 1}};
  // The checksum is recomputed from the bytes and compared with the key. A changed key or any
  // covered byte breaks the match, while moving e_lfanew to 0x100 does not, since that field is
  // left out. The entries still decode to three in every case.
  const Case cases[] = {
      {"as written", Image().RichHeader(kChecksumOfEntries, kEntries), true},
      {"a broken key", Image().RichHeader(kChecksumOfEntries + 1, kEntries), false},
      {"another e_lfanew", Image().RichHeader(kChecksumOfEntries, kEntries).PeHeaderOffset(0x100),
       true},
      {"a stub byte changed", Image().RichHeader(kChecksumOfEntries, kEntries).SetU16(0x40, 0x1F0E),
       false},
      {"a DOS header field changed",
       Image().RichHeader(kChecksumOfEntries, kEntries).SetDos(2, 2, 0x91), false},
      {"a use count changed", Image().RichHeader(kChecksumOfEntries, oneMoreUse), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Opened opened(c.Pe);
    const std::optional<RichHeader> header = ReadRichHeader(opened.Image, opened.File);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->ChecksumMatches(), c.Matches);
    EXPECT_EQ(header->Entries.size(), 3u);
  }
}

TEST(RichHeader, ABrokenKeyIsShownAsSuchInTheReport) {
  // The key is not the checksum: the report shows both values with a false match flag and still
  // decodes the entries.
  Opened opened(Image().RichHeader(0x12345678, kEntries));
  const std::optional<ReportSection> report = DescribeRichHeader(opened.Image, opened.File);
  ASSERT_TRUE(report);
  std::map<std::string, ReportValue> fields;
  for (const ReportField& field : report->Fields) fields[field.Key] = field.Value;
  EXPECT_EQ(fields["key"], ReportValue::Hex(0x12345678));
  EXPECT_EQ(fields["checksum"], ReportValue::Hex(kChecksumOfEntries));
  EXPECT_EQ(fields["checksum_matches"], ReportValue::Flag(false));
  ASSERT_EQ(report->Tables.size(), 1u);
  ASSERT_EQ(report->Tables[0].Rows.size(), 3u);
  // Rows give the product ID in hex and the build and count in decimal, and open at the entry's
  // file offset, 0x90 + 8 = 0x98 for the second.
  EXPECT_EQ(report->Tables[0].Rows[1].Cells,
            (std::vector{ReportValue::Hex(0x0105), ReportValue::Decimal(30159),
                         ReportValue::Decimal(3)}));
  EXPECT_EQ(report->Tables[0].Rows[1].FileOffset, 0x98u);
}

TEST(RichHeader, NoneWithoutAMarkerBeforeThePeHeader) {
  const struct {
    const char* What;
    PeBuilder Pe;
  } cases[] = {
      {"no marker", Image().PeHeaderOffset(0x100)},
      {"the marker past the PE header", Image().PeHeaderOffset(0x80).SetText(0x200, "Rich")},
      {"the marker off a word boundary", Image().PeHeaderOffset(0x100).SetText(0x82, "Rich")},
      {"the PE header inside the DOS header", Image().PeHeaderOffset(0x20).SetText(0x48, "Rich")},
  };
  // None of these yields a header. A marker at 0x200 lies past the PE header at 0x80, and one at
  // 0x82 is off a four-byte boundary. A PE header at 0x20 sits inside the 64-byte DOS header.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Opened opened(c.Pe);
    EXPECT_FALSE(ReadRichHeader(opened.Image, opened.File));
    EXPECT_FALSE(DescribeRichHeader(opened.Image, opened.File));
  }
}

TEST(RichHeader, AMarkerWithoutAWholeBlockStopsWithItsReason) {
  const struct {
    const char* What;
    PeBuilder Pe;
    std::uint64_t StopOffset;
    const char* Reason;
  } cases[] = {
      {"no start", Image().PeHeaderOffset(0x100).SetText(0xA0, "Rich").SetU32(0xA4, 0x1111), 0xA0,
       "No word before the Rich marker decodes to DanS"},
      {"half an entry",
       Image()
           .PeHeaderOffset(0x100)
           .SetU32(0x80, 0x536E6144 ^ 0x1111)
           .SetText(0x94, "Rich")
           .SetU32(0x98, 0x1111),
       0x90, "does not hold whole entries"},
      {"the start too close",
       Image()
           .PeHeaderOffset(0x100)
           .SetU32(0x80, 0x536E6144 ^ 0x1111)
           .SetText(0x88, "Rich")
           .SetU32(0x8C, 0x1111),
       0x90, "does not hold whole entries"},
  };
  // Each marker is followed by key 0x1111. With no start word the stop is at the marker, 0xA0.
  // With a start word at 0x80, entries begin at 0x90: a marker at 0x94 leaves four bytes, half an
  // entry, and one at 0x88 lies before them, so both stop at 0x90.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Opened opened(c.Pe);
    const std::optional<RichHeader> header = ReadRichHeader(opened.Image, opened.File);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Key, 0x1111u);
    EXPECT_TRUE(header->Entries.empty());
    // An incomplete block never reports a matching checksum.
    EXPECT_FALSE(header->ChecksumMatches());
    ASSERT_TRUE(header->Stopped);
    EXPECT_THAT(header->Stopped->Reason, ::testing::HasSubstr(c.Reason));
    EXPECT_EQ(header->Stopped->FileOffset, c.StopOffset);
  }
}

}  // namespace
}  // namespace zentara
