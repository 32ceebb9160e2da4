/*
 * Checks how ReadImage turns each section header into a SectionSpan, how entry point and
 * data-directory RVAs become file offsets through those spans, and when the export and import
 * tables count as unavailable. Each case builds a PE in memory with PeBuilder, reads it through
 * Load and compares fields of the LoadedImage with values worked out by hand. RvaToFileOffset and
 * SectionDelta are also called directly on a hand-made span list, to fix table order and 32-bit
 * wrapping.
 */
#include <gtest/gtest.h>

#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;
using testing::SectionContent;

// The byte source lives only inside this call, so callers can check only what ReadResult holds by
// value.
ReadResult Load(const PeBuilder& pe) {
  const MemoryByteSource source(pe.Build());
  return ReadImage(source);
}

// One row of the alignment table: the two header alignments, a single section header, the file
// length the builder pads or cuts to, and the span the reader should derive.
struct SpanCase {
  const char* Name;
  std::uint32_t SectionAlignment;
  std::uint32_t FileAlignment;
  SectionContent Section;
  std::uint64_t FileSize;
  SectionSpan Expected;
};

class SpanAdjustment : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanAdjustment, FollowsTheAlignmentRules) {
  const SpanCase& c = GetParam();
  // Only the two alignments change between rows; every other header field keeps the builder's
  // defaults.
  PeBuilder pe = PeBuilder::Pe32().SectionAlignment(c.SectionAlignment).FileAlignment(c.FileAlignment);
  pe.AddSection(c.Section).FileSize(c.FileSize);
  const ReadResult result = Load(pe);
  ASSERT_EQ(result.Outcome, LoadOutcome::Loaded);
  // at(0) makes a missing span fail loudly instead of reading out of range.
  const SectionSpan& span = result.Image.SectionSpans.at(0);
  EXPECT_EQ(span.VirtualAddress, c.Expected.VirtualAddress);
  EXPECT_EQ(span.VirtualSize, c.Expected.VirtualSize);
  EXPECT_EQ(span.RawPointer, c.Expected.RawPointer);
  EXPECT_EQ(span.RawSize, c.Expected.RawSize);
  // The section header itself is kept as read.
  EXPECT_EQ(result.Image.Sections[0].Value(HeaderField::PointerToRawData), c.Section.PointerToRawData);
}

SectionContent Section(std::uint32_t va, std::uint32_t vs, std::uint32_t rp, std::uint32_t rs) {
  return {.Name = "s", .VirtualSize = vs, .VirtualAddress = va, .SizeOfRawData = rs, .PointerToRawData = rp};
}

// Worked rows: in the first, VirtualSize 0x1234 rounds up to 0x2000, PointerToRawData 0x410 rounds
// down to 0x400, and SizeOfRawData 0x1100 rounds up to 0x1200, ending exactly at 0x1600. With a
// 0x1500 file the rounded size is cut to 0x1500 - 0x400 = 0x1100. A size that needed no rounding
// (0x1200) is kept even past a 0x1000 file. In the last row 0xFFFFFE00 + 0x200 wraps to 0, so the
// end is not seen as past 0x2000 and 0x200 stays.
INSTANTIATE_TEST_SUITE_P(
    Reader, SpanAdjustment,
    ::testing::Values(
        SpanCase{"RoundsToAlignments", 0x1000, 0x200, Section(0x1000, 0x1234, 0x410, 0x1100),
                 0x1600, {0x1000, 0x2000, 0x400, 0x1200}},
        SpanCase{"RoundedRawSizeTrimmedToFile", 0x1000, 0x200,
                 Section(0x1000, 0x1234, 0x410, 0x1100), 0x1500, {0x1000, 0x2000, 0x400, 0x1100}},
        SpanCase{"UnroundedRawSizeNotTrimmed", 0x1000, 0x200,
                 Section(0x1000, 0x1234, 0x400, 0x1200), 0x1000, {0x1000, 0x2000, 0x400, 0x1200}},
        SpanCase{"ZeroVirtualSizeTakesRawSizeAndIsTrimmed", 0x1000, 0x200,
                 Section(0x1000, 0, 0x400, 0x800), 0x900, {0x1000, 0x1000, 0x400, 0x500}},
        SpanCase{"RawSizeCutToVirtualSize", 0x1000, 0x200, Section(0x1000, 0x1000, 0x400, 0x3000),
                 0x4000, {0x1000, 0x1000, 0x400, 0x1000}},
        SpanCase{"ZeroRawSizeDropsPointer", 0x1000, 0x200, Section(0x1000, 0x10, 0x400, 0),
                 0x1000, {0x1000, 0x1000, 0, 0}},
        SpanCase{"BothSizesZeroStopEarly", 0x1000, 0x200, Section(0x1000, 0, 0x410, 0), 0x1000,
                 {0x1000, 0, 0x410, 0}},
        SpanCase{"ZeroAlignmentKeepsRawValues", 0, 0x200, Section(0x1000, 0, 0x410, 0x10),
                 0x1000, {0x1000, 0, 0x410, 0x10}},
        SpanCase{"SmallAlignmentKeepsAllButZeroSizeRules", 0x200, 0x200,
                 Section(0x400, 0, 0x410, 0x123), 0x600, {0x400, 0x123, 0x410, 0x123}},
        SpanCase{"SmallAlignmentZeroRawSize", 0x200, 0x200, Section(0x400, 0x123, 0x410, 0),
                 0x600, {0x400, 0x123, 0, 0}},
        SpanCase{"TrimWrapsInThirtyTwoBits", 0x1000, 0x200,
                 Section(0x1000, 0x1000, 0xFFFFFE00, 0x100), 0x2000,
                 {0x1000, 0x1000, 0xFFFFFE00, 0x200}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The offset uses the header's unrounded PointerToRawData 0x410 rather than the span's 0x400, and
// the first section in table order wins even though the second also covers 0x1010.
TEST(EntryPoint, ConvertedWithTheRawPointerOfTheFirstHoldingSection) {
  PeBuilder pe = PeBuilder::Pe32().EntryPoint(0x1010);
  pe.AddSection(Section(0x1000, 0x1234, 0x410, 0x1100));
  pe.AddSection(Section(0x1000, 0x2000, 0x2000, 0x200));  // overlaps, but comes later
  const ReadResult result = Load(pe.FileSize(0x3000));
  EXPECT_EQ(result.Image.EntryPointSection, 0u);
  EXPECT_EQ(result.Image.EntryPointFileOffset, 0x420u);  // 0x10 past PointerToRawData 0x410
}

// 0x1F00 lies outside the header's 0x10 bytes but inside the rounded 0x1000, giving 0x1F00 -
// 0x1000 + 0x400 = 0x1300.
TEST(EntryPoint, TestedAgainstTheAdjustedVirtualSize) {
  PeBuilder pe = PeBuilder::Pe32().EntryPoint(0x1F00);
  pe.AddSection(Section(0x1000, 0x10, 0x400, 0x200));  // rounds up to 0x1000
  const ReadResult result = Load(pe.FileSize(0x1000));
  EXPECT_EQ(result.Image.EntryPointSection, 0u);
  EXPECT_EQ(result.Image.EntryPointFileOffset, 0x1300u);
}

// With no holding section, EntryPointSection stays empty and the offset field keeps the RVA
// unchanged.
TEST(EntryPoint, OutsideEverySectionStaysTheRva) {
  PeBuilder pe = PeBuilder::Pe32().EntryPoint(0x9000);
  pe.AddLaidOutSection(".text", 0x100, 0x200);
  const ReadResult result = Load(pe);
  EXPECT_FALSE(result.Image.EntryPointSection);
  EXPECT_EQ(result.Image.EntryPointFileOffset, 0x9000u);
}

// The RVA 0x410 falls inside the section's 0x400..0x600, yet with a 0x200 section alignment no
// lookup happens and the RVA is kept.
TEST(EntryPoint, NotLookedForWithSmallSectionAlignment) {
  PeBuilder pe = PeBuilder::Pe32().SectionAlignment(0x200).EntryPoint(0x410);
  pe.AddSection(Section(0x400, 0x200, 0x400, 0x200));
  const ReadResult result = Load(pe);
  EXPECT_FALSE(result.Image.EntryPointSection);
  EXPECT_EQ(result.Image.EntryPointFileOffset, 0x410u);
}

// Lookup tests the virtual range [VirtualAddress, VirtualAddress + VirtualSize) and takes the
// first match in order: 0x1800 lies in both of the first two spans, and the first gives 0x1800 -
// 0x1000 + 0x400 = 0xC00.
TEST(RvaToFileOffset, FirstSpanInTableOrderWithWrappingEnd) {
  const std::vector<SectionSpan> spans = {
      {0x1000, 0x1000, 0x400, 0x200},
      {0x1800, 0x1000, 0x5000, 0x200},
      {0xFFFFF000, 0x2000, 0x10, 0x10},  // its end wraps to 0x1000: it holds nothing
  };
  EXPECT_EQ(RvaToFileOffset(spans, 0x1800), 0xC00u);
  // 0x2000 is the first span's exclusive end, so the second gives 0x2000 - 0x1800 + 0x5000.
  EXPECT_EQ(RvaToFileOffset(spans, 0x2000), 0x5800u);
  EXPECT_FALSE(RvaToFileOffset(spans, 0x2800));
  EXPECT_FALSE(RvaToFileOffset(spans, 0xFFFFF800));
  EXPECT_FALSE(RvaToFileOffset(spans, 0xFFF));
  // A raw size of 0 does not stop the match; only the virtual range is tested.
  const std::vector<SectionSpan> high = {{0x80000000, 0x10, 0xFFFFFFF0, 0}};
  EXPECT_EQ(RvaToFileOffset(high, 0x8000000F), 0xFFFFFFFFull);  // 64-bit, no wrap
  // The delta is VirtualAddress minus PointerToRawData in unsigned arithmetic, and 0 when no span
  // holds the RVA.
  EXPECT_EQ(SectionDelta(spans, 0x2000), 0x1800u - 0x5000u);
  EXPECT_EQ(SectionDelta(spans, 0x9000), 0u);
}

// Two sections: .text at 0x1000 (raw 0x400) and .data at 0x2000 (raw 0x600).
PeBuilder TwoSections() {
  // The file these sections give is 0x800 bytes long, with .data's raw bytes at 0x600..0x800.
  return PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).AddLaidOutSection(".data", 0x100, 0x200);
}

TEST(DataDirectories, FileOffsetsFromTheHoldingSection) {
  // RVA 0x2010 lies 0x10 into .data, so its offset is 0x600 + 0x10; the other two entries show
  // that an unmapped RVA and RVA 0 both give 0.
  PeBuilder pe = TwoSections().Directory(2, 0x2010, 0x30).Directory(3, 0x5000, 8).Directory(4, 0, 8);
  const ReadResult result = Load(pe);
  EXPECT_EQ(result.Image.DirectoryFileOffsets[2], 0x610u);
  EXPECT_EQ(result.Image.DirectoryFileOffsets[3], 0u);  // in no section
  EXPECT_EQ(result.Image.DirectoryFileOffsets[4], 0u);  // RVA 0
}

TEST(DataDirectories, EntriesZeroAndOneFollowNumberOfRvaAndSizes) {
  // NumberOfRvaAndSizes gates only the export and import fields: entry 0 needs a count of at least
  // 1 and entry 1 a count of at least 2.
  for (std::uint32_t count : {0u, 1u, 2u}) {
    SCOPED_TRACE(count);
    PeBuilder pe = TwoSections().Directory(0, 0x1010, 0x40).Directory(1, 0x2020, 0x28).Directory(
        5, 0x2000, 0x10);
    const ReadResult result = Load(pe.NumberOfRvaAndSizes(count));
    const LoadedImage& image = result.Image;
    EXPECT_EQ(image.ExportRva, count >= 1 ? 0x1010u : 0u);
    EXPECT_EQ(image.ExportSize, count >= 1 ? 0x40u : 0u);
    EXPECT_EQ(image.ImportRva, count >= 2 ? 0x2020u : 0u);
    EXPECT_EQ(image.ShownDirectory(1).Size, count >= 2 ? 0x28u : 0u);
    EXPECT_EQ(image.DirectoryFileOffsets[0], count >= 1 ? 0x410u : 0u);
    EXPECT_EQ(image.DirectoryFileOffsets[1], count >= 2 ? 0x620u : 0u);
    EXPECT_EQ(image.ShownDirectory(5).VirtualAddress, 0x2000u);  // shown whatever the count
    EXPECT_EQ(image.DirectoryFileOffsets[5], 0x600u);
  }
}

TEST(DataDirectories, ExportDeltaAndCopy) {
  // The export table maps to file offset 0x600; its words at 20 and 24 are written there, so the
  // copy must hold them at the same offsets.
  PeBuilder pe = TwoSections().Directory(0, 0x2000, 40);
  pe.SetU32(0x600 + 20, 7).SetU32(0x600 + 24, 5);
  const ReadResult result = Load(pe);
  const LoadedImage& image = result.Image;
  // 0x2000 - 0x600 = 0x1A00, and the end is the RVA plus the size, 0x2000 + 40 = 0x2028.
  EXPECT_EQ(image.ExportDelta, 0x2000u - 0x600u);
  EXPECT_EQ(image.ExportEnd, 0x2028u);
  EXPECT_FALSE(image.ExportUnavailable);
  ASSERT_TRUE(image.ExportDirectory);
  EXPECT_EQ(image.ExportDirectory->Size, 40u);
  EXPECT_EQ(image.ExportDirectory->U32At(20), 7u);
  EXPECT_EQ(image.ExportDirectory->U32At(24), 5u);
}

TEST(DataDirectories, ExportRvaInNoSectionIsReadAsAFileOffset) {
  // RVA 0x300 falls in the headers, outside both sections, so its bytes are read from file offset
  // 0x300 and the delta stays 0.
  PeBuilder pe = TwoSections().Directory(0, 0x300, 40);
  pe.SetU32(0x300 + 20, 3);
  const ReadResult result = Load(pe);
  EXPECT_EQ(result.Image.ExportDelta, 0u);
  ASSERT_TRUE(result.Image.ExportDirectory);
  EXPECT_EQ(result.Image.ExportDirectory->U32At(20), 3u);
  EXPECT_EQ(result.Image.DirectoryFileOffsets[0], 0u);
}

TEST(DataDirectories, HugeExportSizeHoldsOnlyWhatTheFileHas) {
  // The copy keeps the stated size but holds only the 0x200 bytes from 0x600 to the file's end; a
  // read past them gives 0.
  PeBuilder pe = TwoSections().Directory(0, 0x2000, 0xFFFFFFF0);
  const ReadResult result = Load(pe);
  ASSERT_TRUE(result.Image.ExportDirectory);
  EXPECT_EQ(result.Image.ExportDirectory->Size, 0xFFFFFFF0u);
  EXPECT_EQ(result.Image.ExportDirectory->Bytes.size(), 0x200u);
  EXPECT_EQ(result.Image.ExportDirectory->U32At(0xFFFFFF00), 0u);
}

// ExportRva, ExportSize and ImportRva are written into directory entries 0 and 1; the two flags
// are what the reader should report.
struct AvailabilityCase {
  const char* Name;
  std::uint32_t ExportRva, ExportSize, ImportRva;
  bool ExportUnavailable, ImportUnavailable;
};

class DirectoryAvailability : public ::testing::TestWithParam<AvailabilityCase> {};

// A flag is set when the RVA is zero, the export size is zero, or too few file bytes follow the
// mapped offset.
TEST_P(DirectoryAvailability, DependsOnAddressSizeAndRoomInTheFile) {
  // The file is 0x800 bytes; .data maps 0x2000 to 0x600.
  const AvailabilityCase& c = GetParam();
  const ReadResult result =
      Load(TwoSections().Directory(0, c.ExportRva, c.ExportSize).Directory(1, c.ImportRva, 0x28));
  // Guards the file length that the room cases below depend on.
  ASSERT_EQ(result.Image.FileSize, 0x800u);
  EXPECT_EQ(result.Image.ExportUnavailable, c.ExportUnavailable);
  EXPECT_EQ(result.Image.ExportDirectory.has_value(), !c.ExportUnavailable);
  EXPECT_EQ(result.Image.ImportUnavailable, c.ImportUnavailable);
}

// At the limit the export maps to 0x7D8, leaving 0x28 bytes before 0x800, and the import maps to
// 0x7EC, leaving 0x14; one byte later both fail. RVA 0x5000 is in no section, is read as a file
// offset, and lies past the file.
INSTANTIATE_TEST_SUITE_P(
    Reader, DirectoryAvailability,
    ::testing::Values(AvailabilityCase{"Present", 0x2000, 0x40, 0x2000, false, false},
                      AvailabilityCase{"ZeroRvas", 0, 0x40, 0, true, true},
                      AvailabilityCase{"ZeroExportSize", 0x2000, 0, 0x2000, true, false},
                      AvailabilityCase{"LastRoomForTheTables", 0x21D8, 0x40, 0x21EC, false, false},
                      AvailabilityCase{"NoRoomForTheTables", 0x21D9, 0x40, 0x21ED, true, true},
                      AvailabilityCase{"InNoSectionPastTheFile", 0x5000, 0x40, 0x5000, true, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zentara
