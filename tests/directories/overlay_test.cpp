/*
 * Tests FindOverlay and DescribeOverlay. The overlay starts at the furthest raw end among the
 * headers and the sections that have raw data, and runs to the end of the file; there is none when
 * nothing lies past that point. A certificate table, found through data directory 4, is left out
 * when it ends the file exactly; the overlay then ends at its start and records its offset. Each
 * case builds a file with PeBuilder, reads it with ReadImage and compares the result with
 * Expected.
 */
#include "directories/overlay.h"

#include <gtest/gtest.h>

#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;
using testing::SecondSection;
using testing::SectionContent;
using testing::TwoSections;

// Data directory index of the certificate table, used with Directory and NumberOfRvaAndSizes
// below.
constexpr int kCertificateDirectory = 4;

// Headers up to 0x400, .text raw at 0x400..0x600, .data raw at 0x600..0xA00.
const SecondSection kData{".data", 0x1000, 0x400};
// CertificateTable is set only when a certificate table was cut off the overlay's end.
struct Expected {
  std::uint64_t Offset;
  std::uint64_t Size;
  std::optional<std::uint64_t> CertificateTable;
};

TEST(Overlay, WhatLiesAfterTheFurthestRawEnd) {
  const struct {
    const char* What;
    PeBuilder Pe;
    std::optional<Expected> Overlay;
  } cases[] = {
      {"raw data up to the end", TwoSections(false, kData).FileSize(0xA00), std::nullopt},
      {"bytes after it", TwoSections(false, kData).FileSize(0xB10),
       Expected{0xA00, 0x110, std::nullopt}},
      {"the raw data cut short", TwoSections(false, kData).FileSize(0x900), std::nullopt},
      {"the furthest section first in the table",
       PeBuilder::Pe32()
           .AddSection(SectionContent{.Name = ".late",
                                      .VirtualSize = 0x1000,
                                      .VirtualAddress = 0x2000,
                                      .SizeOfRawData = 0x200,
                                      .PointerToRawData = 0x800})
           .AddSection(SectionContent{.Name = ".early",
                                      .VirtualSize = 0x1000,
                                      .VirtualAddress = 0x1000,
                                      .SizeOfRawData = 0x200,
                                      .PointerToRawData = 0x400})
           .FileSize(0xC00),
       Expected{0xA00, 0x200, std::nullopt}},
      {"a section without raw data points further",
       TwoSections(false, kData)
           .AddSection(SectionContent{.Name = ".bss",
                                      .VirtualSize = 0x1000,
                                      .VirtualAddress = 0x3000,
                                      .SizeOfRawData = 0,
                                      .PointerToRawData = 0xB00})
           .FileSize(0xC00),
       Expected{0xA00, 0x200, std::nullopt}},
      {"headers that reach further than the sections",
       TwoSections(false, kData).SizeOfHeaders(0xB00).FileSize(0xC00),
       Expected{0xB00, 0x100, std::nullopt}},
      {"a raw end past 4 GiB",
       TwoSections(false, kData)
           .AddSection(SectionContent{.Name = ".huge",
                                      .VirtualSize = 0x1000,
                                      .VirtualAddress = 0x3000,
                                      .SizeOfRawData = 0xFFFFFE00,
                                      .PointerToRawData = 0x800})
           .FileSize(0xC00),
       std::nullopt},
  };
  // Section order does not matter: .late, listed first, ends furthest at 0xA00. A section with no
  // raw data does not count however far its pointer reaches. A file shorter than the raw end
  // (0x900 here) gives no overlay, and neither does a raw end past 4 GiB (0x800 + 0xFFFFFE00).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const MemoryByteSource file(c.Pe.Build());
    const std::optional<Overlay> overlay = FindOverlay(ReadImage(file).Image);
    ASSERT_EQ(overlay.has_value(), c.Overlay.has_value());
    if (!overlay) continue;
    EXPECT_EQ(overlay->Offset, c.Overlay->Offset);
    EXPECT_EQ(overlay->Size, c.Overlay->Size);
    EXPECT_EQ(overlay->CertificateTableOffset, c.Overlay->CertificateTable);
  }
}

// A signed file has no overlay just for being signed; a certificate table with data after it, or
// that the optional header does not count, is part of the overlay.
TEST(Overlay, ACertificateTableThatEndsTheFileIsLeftOut) {
  // A certificate table at file offset `offset`, `size` bytes long, in a file of `fileSize` bytes
  // after raw data that ends at 0xA00.
  const auto signedWith = [](std::uint32_t offset, std::uint32_t size, std::uint64_t fileSize) {
    return TwoSections(false, kData)
        .Directory(kCertificateDirectory, offset, size)
        .FileSize(fileSize);
  };
  const struct {
    const char* What;
    PeBuilder Pe;
    std::optional<Expected> Overlay;
  } cases[] = {
      {"right after the raw data", signedWith(0xA00, 0x200, 0xC00), std::nullopt},
      {"after appended data", signedWith(0xB00, 0x100, 0xC00), Expected{0xA00, 0x100, 0xB00}},
      {"longer than the file", signedWith(0xA00, 0x1000, 0xC00), std::nullopt},
      {"with data after it", signedWith(0xA00, 0x100, 0xC00), Expected{0xA00, 0x200, std::nullopt}},
      {"inside the raw data", signedWith(0x800, 0x400, 0xC00),
       Expected{0xA00, 0x200, std::nullopt}},
      {"beyond NumberOfRvaAndSizes", signedWith(0xA00, 0x200, 0xC00).NumberOfRvaAndSizes(4),
       Expected{0xA00, 0x200, std::nullopt}},
  };
  // A table at 0xB00 of 0x100 bytes ends the 0xC00-byte file, so the overlay is 0xA00 to 0xB00 and
  // records 0xB00. A table at 0xA00 of 0x100 ends at 0xB00 with data after it, so all 0x200 bytes
  // count and no certificate offset is kept. One longer than the file gives no overlay at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const MemoryByteSource file(c.Pe.Build());
    const std::optional<Overlay> overlay = FindOverlay(ReadImage(file).Image);
    ASSERT_EQ(overlay.has_value(), c.Overlay.has_value());
    if (!overlay) continue;
    EXPECT_EQ(overlay->Offset, c.Overlay->Offset);
    EXPECT_EQ(overlay->Size, c.Overlay->Size);
    EXPECT_EQ(overlay->CertificateTableOffset, c.Overlay->CertificateTable);
  }
}

TEST(Overlay, TheReportOpensAtItsOffset) {
  const MemoryByteSource file(TwoSections(false, kData)
                                  .Directory(kCertificateDirectory, 0xB00, 0x100)
                                  .FileSize(0xC00)
                                  .Build());
  // DescribeOverlay also takes the byte source itself.
  const std::optional<ReportSection> report = DescribeOverlay(ReadImage(file).Image, file);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->Key, "overlay");
  // The offset field's FileOffset lets the report open at the overlay's first byte, 0xA00.
  ASSERT_EQ(report->Fields.size(), 3u);
  EXPECT_EQ(report->Fields[0].Key, "offset");
  EXPECT_EQ(report->Fields[0].Value, ReportValue::Hex(0xA00));
  EXPECT_EQ(report->Fields[0].FileOffset, 0xA00u);
  EXPECT_EQ(report->Fields[1].Value, ReportValue::Hex(0x100));
  EXPECT_EQ(report->Fields[2].Key, "certificate_table_offset");
  EXPECT_EQ(report->Fields[2].Value, ReportValue::Hex(0xB00));
}

}  // namespace
}  // namespace zentara
