/*
 * Checks that ReadBaseRelocations walks a base relocation directory into blocks and entries, and
 * that DescribeBaseRelocations turns the same walk into a report section. Each image is built with
 * TwoSections and PeBuilder, with the directory placed at kRdata, and opened through Opened, whose
 * Image and File go to both functions. The report holds a count per relocation type and a block
 * table whose rows each carry a detail table of entries. Faulty input does not discard the walk:
 * it ends with a Stopped reason and file offset, and the blocks read before it stay.
 */
#include "directories/base_relocations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::kRdata;
using testing::kRdataEnd;
using testing::kRdataFile;
using testing::Opened;
using testing::PeBuilder;
using testing::RdataOf;
using testing::RelocationBlockContent;
using testing::TwoSections;

// Each 16-bit entry keeps its type in the top four bits and its page offset in the low twelve, so
// 0xA000 is type 10 (DIR64) and kDir64 | 0x020 is type 10 at offset 0x20.
constexpr std::uint16_t kDir64 = 0xA000;
// Type 3, which the machine-name cases below show as HIGHLOW.
constexpr std::uint16_t kHighLow = 0x3000;

TEST(BaseRelocations, BlocksEntriesAndTheSummaryByType) {
  // The first block has an 8-byte header and three 2-byte entries, the last being 0x0000, which is
  // type 0 (ABSOLUTE). The second block's page, 0x9000, lies in no section.
  const Opened opened(TwoSections(true).BaseRelocations(
      kRdata, {{0x1000, {kDir64 | 0x010, kDir64 | 0x020, 0x0000}}, {0x9000, {kDir64 | 0x008}}}));
  const std::optional<BaseRelocations> relocations = ReadBaseRelocations(opened.Image, opened.File);
  ASSERT_TRUE(relocations);
  EXPECT_FALSE(relocations->Stopped);
  ASSERT_EQ(relocations->Blocks.size(), 2u);
  const RelocationBlock& first = relocations->Blocks[0];
  EXPECT_EQ(first.PageRva, 0x1000u);
  // 8 bytes of header plus 3 entries of 2 bytes each.
  EXPECT_EQ(first.BlockSize, 14u);
  EXPECT_EQ(first.FileOffset, kRdataFile);
  ASSERT_EQ(first.Entries.size(), 3u);
  EXPECT_EQ(first.Entries[1].Type, 10);
  EXPECT_EQ(first.Entries[1].Offset, 0x20);
  EXPECT_EQ(first.Entries[1].Rva, 0x1020u);
  // The slot of entry 1 sits past the 8-byte header and entry 0: 8 + 2 = 10 bytes into the block.
  EXPECT_EQ(first.Entries[1].SlotOffset, kRdataFile + 10);
  // RVA 0x1020 falls in .text, whose page 0x1000 starts at file 0x400, so the relocated location
  // is at 0x420.
  EXPECT_EQ(first.Entries[1].FileOffset, 0x420u);
  EXPECT_EQ(first.Entries[2].Type, kRelocationAbsolute);
  const RelocationBlock& second = relocations->Blocks[1];
  // The second block begins right after the first block's 14 bytes.
  EXPECT_EQ(second.FileOffset, kRdataFile + 14);
  ASSERT_EQ(second.Entries.size(), 1u);
  EXPECT_EQ(second.Entries[0].Rva, 0x9008u);
  EXPECT_FALSE(second.Entries[0].FileOffset);  // no section holds the page

  const std::optional<ReportSection> report = DescribeBaseRelocations(opened.Image, opened.File);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->Key, "base_relocations");
  // Fields[1] counts blocks and Fields[2] counts entries: 3 in the first block plus 1 in the
  // second.
  EXPECT_EQ(report->Fields[1].Value, ReportValue::Decimal(2));
  EXPECT_EQ(report->Fields[2].Value, ReportValue::Decimal(4));
  ASSERT_EQ(report->Tables.size(), 2u);
  const ReportTable& summary = report->Tables[0];
  ASSERT_EQ(summary.Rows.size(), 2u);
  // Here the summary rows follow type order, 0 then 10. DIR64 counts 3 because both blocks are
  // summed.
  EXPECT_EQ(summary.Rows[0].Cells,
            (std::vector{ReportValue::Decimal(0), ReportValue::Text("ABSOLUTE"),
                         ReportValue::Decimal(1)}));
  EXPECT_EQ(
      summary.Rows[1].Cells,
      (std::vector{ReportValue::Decimal(10), ReportValue::Text("DIR64"), ReportValue::Decimal(3)}));
  const ReportTable& blocks = report->Tables[1];
  ASSERT_EQ(blocks.Rows.size(), 2u);
  // A block row holds the page RVA, the size in hex and the entry count.
  EXPECT_EQ(blocks.Rows[0].Cells,
            (std::vector{ReportValue::Hex(0x1000), ReportValue::Hex(14), ReportValue::Decimal(3)}));
  EXPECT_EQ(blocks.Rows[0].FileOffset, kRdataFile);
  ASSERT_EQ(blocks.Rows[0].Details.size(), 1u);
  const ReportTable& entries = blocks.Rows[0].Details[0].Tables[0];
  ASSERT_EQ(entries.Rows.size(), 3u);
  // An entry row holds type, name, offset and RVA; its last cell is Absent for this DIR64 entry.
  EXPECT_EQ(entries.Rows[0].Cells,
            (std::vector{ReportValue::Decimal(10), ReportValue::Text("DIR64"),
                         ReportValue::Hex(0x10), ReportValue::Hex(0x1010), ReportValue::Absent()}));
  EXPECT_EQ(entries.Rows[0].FileOffset, 0x410u);
}

// The same type number can get different names, or none, on different machines. For example, type
// 5 is ARM_MOV32, MIPS_JMPADDR or RISCV_HIGH20 depending on the machine, but gets no name on
// 0x8664. Type 6 on 0x8664 is RESERVED, and types 11 and 15 have no name at all.
TEST(BaseRelocations, TypeNamesDependOnTheMachine) {
  const struct {
    std::uint8_t Type;
    std::uint16_t Machine;
    std::optional<std::string> Name;
  } cases[] = {
      {0, 0x8664, "ABSOLUTE"},
      {3, 0x014C, "HIGHLOW"},
      {4, 0x014C, "HIGHADJ"},
      {10, 0xAA64, "DIR64"},
      {5, 0x01C4, "ARM_MOV32"},
      {7, 0x01C4, "THUMB_MOV32"},
      {5, 0x0166, "MIPS_JMPADDR"},
      {9, 0x0266, "MIPS_JMPADDR16"},
      {9, 0x0200, "IA64_IMM64"},
      {5, 0x5064, "RISCV_HIGH20"},
      {7, 0x5032, "RISCV_LOW12I"},
      {8, 0x5128, "RISCV_LOW12S"},
      {8, 0x6232, "LOONGARCH32_MARK_LA"},
      {8, 0x6264, "LOONGARCH64_MARK_LA"},
      {6, 0x8664, "RESERVED"},
      {5, 0x8664, std::nullopt},
      {7, 0x014C, std::nullopt},
      {11, 0x8664, std::nullopt},
      {15, 0x01C4, std::nullopt},
  };
  for (const auto& c : cases) {
    // The name is turned into a std::string so that EXPECT_EQ compares text, not pointers.
    const std::optional<const char*> name = RelocationTypeName(c.Type, c.Machine);
    // The type is streamed as int because a uint8_t would print as a character.
    EXPECT_EQ(name ? std::optional<std::string>(*name) : std::nullopt, c.Name)
        << int{c.Type} << " on " << std::hex << c.Machine;
  }
}

TEST(BaseRelocations, HighAdjustTakesTheNextSlotAsItsParameter) {
  // 0x4010 is type 4 (HIGHADJ) at offset 0x10. It is followed by 0x1234, and the second block ends
  // on a HIGHADJ at 0x30.
  const Opened opened(TwoSections(false).BaseRelocations(
      kRdata, {{0x1000, {0x4010, 0x1234, kHighLow | 0x020}}, {0x1000, {0x4030}}}));
  const std::optional<BaseRelocations> relocations = ReadBaseRelocations(opened.Image, opened.File);
  ASSERT_TRUE(relocations);
  ASSERT_EQ(relocations->Blocks.size(), 2u);
  const std::vector<RelocationEntry>& entries = relocations->Blocks[0].Entries;
  // Three slots give two entries because 0x1234 is taken as the first entry's parameter, not read
  // as an entry.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Type, kRelocationHighAdjust);
  EXPECT_EQ(entries[0].Parameter, 0x1234u);
  EXPECT_EQ(entries[1].Rva, 0x1020u);
  EXPECT_FALSE(entries[1].Parameter);
  // A HIGHADJ at a block's end has no parameter: the next block's header is not one.
  ASSERT_EQ(relocations->Blocks[1].Entries.size(), 1u);
  EXPECT_FALSE(relocations->Blocks[1].Entries[0].Parameter);
}

TEST(BaseRelocations, NoneWithoutADirectory) {
  const Opened none(TwoSections(true));
  // An image built without a base relocation directory gives no result at all, rather than an
  // empty one.
  EXPECT_FALSE(ReadBaseRelocations(none.Image, none.File));
  const Opened uncounted(
      TwoSections(true).BaseRelocations(kRdata, {{0x1000, {kDir64}}}).NumberOfRvaAndSizes(5));
  EXPECT_FALSE(DescribeBaseRelocations(uncounted.Image, uncounted.File));
}

TEST(BaseRelocations, AFaultyBlockEndsTheWalkWithWhatCameBefore) {
  const RelocationBlockContent good{0x1000, {kDir64 | 0x10}};  // ten bytes
  // The second block always starts 10 bytes into .rdata, right after the good one, which is why
  // most stops are at kRdataFile + 10. A RelocationBlockContent given a third value overrides the
  // stated block size.
  const auto withSecond = [&](RelocationBlockContent second) {
    return TwoSections(true).BaseRelocations(kRdata, {good, std::move(second)});
  };
  // Each case gives the blocks expected before the stop, and the stop's reason and offset. In the
  // header case, size 14 leaves only 4 bytes after the 10-byte block. A 16-byte block placed 12
  // bytes before the raw end is refused at its own start. In the last stopping case, the second
  // header begins 4 bytes before the raw end, and the stop is reported at that end.
  const struct {
    const char* What;
    PeBuilder Pe;
    std::size_t Blocks;
    std::optional<std::string> Stop;
    std::optional<std::uint64_t> At;
  } cases[] = {
      {"a directory that no section holds", TwoSections(true).Directory(5, 0x9000, 16), 0,
       "No section holds the base relocation directory's address", std::nullopt},
      {"a block of size 0", withSecond({0x2000, {}, 0}), 1,
       "A block's size is below 8, the size of its header", kRdataFile + 10},
      {"a block of size 4", withSecond({0x2000, {}, 4}), 1,
       "A block's size is below 8, the size of its header", kRdataFile + 10},
      {"a block of odd size", withSecond({0x2000, {kDir64, kDir64}, 11}), 1,
       "A block's size is odd", kRdataFile + 10},
      {"a block past the directory", withSecond({0x2000, {kDir64}, 0x100}), 1,
       "A block runs past the end of the directory", kRdataFile + 10},
      {"a size that leaves part of a header",
       TwoSections(true).BaseRelocations(kRdata, {good}).Directory(5, kRdata, 14), 1,
       "The directory's size leaves part of a block's header", kRdataFile + 10},
      {"a block past its section's raw end",
       TwoSections(true).BaseRelocations(kRdataEnd - 12,
                                         {{0x1000, {kDir64, kDir64, kDir64, kDir64}}}),
       0, "A block runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000 - 12},
      {"a header past its section's raw end",
       TwoSections(true).BaseRelocations(kRdataEnd - 14, {good, good}), 1,
       "The directory runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000},
      {"a size of whole blocks", TwoSections(true).BaseRelocations(kRdata, {good, good}), 2,
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<BaseRelocations> relocations =
        ReadBaseRelocations(opened.Image, opened.File);
    ASSERT_TRUE(relocations);
    EXPECT_EQ(relocations->Blocks.size(), c.Blocks);
    ASSERT_EQ(relocations->Stopped.has_value(), c.Stop.has_value());
    // A walk without a stop has no report stop to compare against.
    if (!c.Stop) continue;
    EXPECT_EQ(relocations->Stopped->Reason, *c.Stop);
    EXPECT_EQ(relocations->Stopped->FileOffset, c.At);
    const std::optional<ReportSection> report = DescribeBaseRelocations(opened.Image, opened.File);
    ASSERT_TRUE(report);
    // The report's block table keeps the same blocks that were read before the stop.
    EXPECT_EQ(report->Tables[1].Rows.size(), c.Blocks);
    EXPECT_EQ(report->Stopped->Reason, *c.Stop);
  }
}

TEST(BaseRelocations, AWalkEndsAtItsLimits) {
  // Empty blocks, eight bytes each, one more than are listed.
  const std::vector<RelocationBlockContent> blocks(kMaxRelocationBlocks + 1, {0x1000, {}});
  // Each empty block is just its 8-byte header.
  const std::uint32_t blocksSize = 8 * (kMaxRelocationBlocks + 1);
  // RdataOf sizes .rdata to hold every block, so the count limit ends the walk, not the raw end.
  const Opened manyBlocks(TwoSections(true, RdataOf(blocksSize)).BaseRelocations(kRdata, blocks));
  const std::optional<BaseRelocations> first =
      ReadBaseRelocations(manyBlocks.Image, manyBlocks.File);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Blocks.size(), kMaxRelocationBlocks);
  ASSERT_TRUE(first->Stopped);
  EXPECT_EQ(first->Stopped->Reason,
            "The directory holds more blocks than the 262144 that are listed");
  // The stop is at the first block past the limit, 8 bytes per block in.
  EXPECT_EQ(first->Stopped->FileOffset, kRdataFile + 8 * kMaxRelocationBlocks);

  // One block whose entries are one more than are listed.
  const std::vector<std::uint16_t> entries(kMaxRelocationEntries + 1, kDir64);
  // One 8-byte header plus 2 bytes for each entry.
  const std::uint32_t entriesSize = 8 + 2 * (kMaxRelocationEntries + 1);
  const Opened manyEntries(TwoSections(true, RdataOf(entriesSize + 0x1000))
                               .BaseRelocations(kRdata, {{0x1000, entries}}));
  const std::optional<BaseRelocations> second =
      ReadBaseRelocations(manyEntries.Image, manyEntries.File);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->Blocks.size(), 1u);
  EXPECT_EQ(second->Blocks[0].Entries.size(), kMaxRelocationEntries);
  ASSERT_TRUE(second->Stopped);
  EXPECT_EQ(second->Stopped->Reason,
            "The directory holds more entries than the 1048576 that are listed");
  // The stop is at the slot of the first entry past the limit.
  EXPECT_EQ(second->Stopped->FileOffset, kRdataFile + 8 + 2 * kMaxRelocationEntries);
}

}  // namespace
}  // namespace zentara
