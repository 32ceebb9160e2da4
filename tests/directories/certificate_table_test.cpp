/*
 * Builds PE images with PeBuilder, reads their certificate table through ReadImage and
 * ReadCertificateTable, and checks each entry's length, revision, type, file offset and whether
 * its data is whole, along with the reason reading stopped. A faulty table still yields a table
 * value that keeps the entries found before the fault; only a zero or uncounted directory entry
 * yields none. AuthenticodeRanges is checked against the byte ranges a signature's digest covers
 * for PE32, PE32+, data after the table, a table longer than the file, and no table.
 */
#include "directories/certificates/certificate_table.h"

#include <gtest/gtest.h>

#include "directories/certificates/authenticode_digest.h"
#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::CertificateContent;
using testing::PeBuilder;
using testing::SecondSection;
using testing::TwoSections;

// Headers up to 0x400, .text raw at 0x400..0x600, .data raw at 0x600..0xA00.
const SecondSection kData{".data", 0x1000, 0x400};
// Entry data of the given size, every byte 0x5A; an entry's Length is this size plus its 8-byte
// header, so Filler(13) gives 21.
std::vector<std::uint8_t> Filler(std::size_t size) { return std::vector<std::uint8_t>(size, 0x5A); }

// One expected entry: Length as its header states it, FileOffset where that header starts, and
// DataWhole false when the stated length runs past the table or the file or is below the header's
// 8 bytes.
struct Entry {
  std::uint32_t Length;
  std::uint16_t Revision;
  std::uint16_t Type;
  std::uint64_t FileOffset;
  bool DataWhole;
};

// Entries start on 8-byte boundaries: the first entry's Length of 21 is rounded up to 24, so the
// second starts at 0xA00 + 0x18 = 0xA18.
TEST(CertificateTable, EveryEntryAtItsBoundaryWithAStatedStop) {
  const std::vector<CertificateContent> twoEntries = {{Filler(13), 2, 0x0200},
                                                      {Filler(16), 1, 0x0100}};
  // In the file-cut table case the table states 0x100 bytes while its two entries take 48, so both
  // entries are whole and the stop comes after them. In the file-cut entry case 0x108 bytes from
  // 0xA00 would end at 0xB08, but the file ends at 0xA40. In the too-few-bytes case a 16-byte
  // entry in a 20-byte table leaves 4 bytes, fewer than a header.
  const struct {
    const char* What;
    PeBuilder Pe;
    std::vector<Entry> Entries;
    const char* Stop;  // nullptr: none
  } cases[] = {
      {"two entries, the first padded to 8 bytes",
       TwoSections(false, kData).CertificateTable(0xA00, twoEntries),
       {{21, 0x0200, 2, 0xA00, true}, {24, 0x0100, 1, 0xA18, true}},
       nullptr},
      {"an entry longer than its table",
       TwoSections(false, kData).CertificateTable(0xA00, {{Filler(8), 2, 0x0200, 0x100}}),
       {{0x100, 0x0200, 2, 0xA00, false}},
       "The entry runs past the end of the certificate table"},
      {"an entry shorter than its header",
       TwoSections(false, kData).CertificateTable(0xA00, {{Filler(8), 2, 0x0200, 4}}),
       {{4, 0x0200, 2, 0xA00, false}},
       "The entry's length is shorter than its own 8-byte header"},
      {"a table that the file cuts short",
       TwoSections(false, kData).CertificateTable(0xA00, twoEntries, 0x100),
       {{21, 0x0200, 2, 0xA00, true}, {24, 0x0100, 1, 0xA18, true}},
       "The file ends inside the certificate table"},
      {"an entry that the file cuts short",
       TwoSections(false, kData)
           .CertificateTable(0xA00, {{Filler(0x100), 2, 0x0200}})
           .FileSize(0xA40),
       {{0x108, 0x0200, 2, 0xA00, false}},
       "The file ends inside the entry"},
      {"bytes after the last entry too few for a header",
       TwoSections(false, kData)
           .CertificateTable(0xA00, {{Filler(8), 2, 0x0200}}, 20)
           .FileSize(0xA18),
       {{16, 0x0200, 2, 0xA00, true}},
       "The certificate table's last bytes are too few for an entry's 8-byte header"},
      {"a table outside the file",
       TwoSections(false, kData).Directory(4, 0x10000, 0x100),
       {},
       "The certificate table lies outside the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const MemoryByteSource file(c.Pe.Build());
    const std::optional<CertificateTable> table = ReadCertificateTable(ReadImage(file).Image, file);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Entries.size(), c.Entries.size());
    for (std::size_t i = 0; i < c.Entries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(table->Entries[i].Length, c.Entries[i].Length);
      EXPECT_EQ(table->Entries[i].Revision, c.Entries[i].Revision);
      EXPECT_EQ(table->Entries[i].Type, c.Entries[i].Type);
      EXPECT_EQ(table->Entries[i].FileOffset, c.Entries[i].FileOffset);
      EXPECT_EQ(table->Entries[i].DataWhole, c.Entries[i].DataWhole);
    }
    // Stopped must be present exactly when a reason is expected, so an unexpected stop fails as
    // well as a missing one.
    ASSERT_EQ(table->Stopped.has_value(), c.Stop != nullptr);
    if (c.Stop != nullptr) {
      EXPECT_EQ(table->Stopped->Reason, c.Stop);
    }
  }
}

// Entries built with no content are 8 bytes each, so the limit is reached at 0xA00 + 8 *
// kMaxCertificateEntries, and the stop is placed there rather than at the table's end.
TEST(CertificateTable, EntriesPastTheLimitAreNotListed) {
  const MemoryByteSource file(
      TwoSections(false, kData)
          .CertificateTable(0xA00, std::vector<CertificateContent>(kMaxCertificateEntries + 1))
          .Build());
  const std::optional<CertificateTable> table = ReadCertificateTable(ReadImage(file).Image, file);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Entries.size(), kMaxCertificateEntries);
  ASSERT_TRUE(table->Stopped);
  EXPECT_EQ(table->Stopped->FileOffset, 0xA00 + 8 * kMaxCertificateEntries);
}

// Directory entry 4 with a zero address gives no table, and so does a table listed past the
// counted directories: NumberOfRvaAndSizes of 4 leaves only entries 0 to 3.
TEST(CertificateTable, NoTableWhereTheEntryIsNotThere) {
  const struct {
    const char* What;
    PeBuilder Pe;
  } cases[] = {
      {"a zero address", TwoSections(false, kData).Directory(4, 0, 0x100)},
      {"beyond NumberOfRvaAndSizes",
       TwoSections(false, kData).CertificateTable(0xA00, {{Filler(8)}}).NumberOfRvaAndSizes(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const MemoryByteSource file(c.Pe.Build());
    EXPECT_FALSE(ReadCertificateTable(ReadImage(file).Image, file));
  }
}

// The published algorithm hashes everything but CheckSum, the certificate table's data-directory
// entry and the table; the offsets here are counted from the builder's PE header at 0x80.
TEST(AuthenticodeRanges, TheImageWithoutWhatSigningWrites) {
  // With the PE header at 0x80 the optional header starts at 0x98, so CheckSum covers 0xD8..0xDC;
  // the certificate entry sits at 0x98 + 96 + 4 * 8 = 0x118 in PE32 and 0x98 + 112 + 32 = 0x128 in
  // PE32+, 8 bytes each. The table at 0xA00 is left out up to its own end or the file's, whichever
  // is first; bytes after it, such as 0xA80..0xB00, are hashed.
  const struct {
    const char* What;
    PeBuilder Pe;
    std::vector<ByteRange> Ranges;
  } cases[] = {
      {"PE32, the table ending the file",
       TwoSections(false, kData).CertificateTable(0xA00, {{Filler(0xF8)}}),
       {{0, 0xD8}, {0xDC, 0x118 - 0xDC}, {0x120, 0xA00 - 0x120}}},
      {"PE32+, the table ending the file",
       TwoSections(true, kData).CertificateTable(0xA00, {{Filler(0xF8)}}),
       {{0, 0xD8}, {0xDC, 0x128 - 0xDC}, {0x130, 0xA00 - 0x130}}},
      {"data after the table",
       TwoSections(false, kData).CertificateTable(0xA00, {{Filler(0x78)}}).FileSize(0xB00),
       {{0, 0xD8}, {0xDC, 0x118 - 0xDC}, {0x120, 0xA00 - 0x120}, {0xA80, 0x80}}},
      {"a table longer than the file",
       TwoSections(false, kData).CertificateTable(0xA00, {{Filler(0x78)}}, 0x1000),
       {{0, 0xD8}, {0xDC, 0x118 - 0xDC}, {0x120, 0xA00 - 0x120}}},
      {"no table",
       TwoSections(false, kData).FileSize(0xA00),
       {{0, 0xD8}, {0xDC, 0x118 - 0xDC}, {0x120, 0xA00 - 0x120}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const MemoryByteSource file(c.Pe.Build());
    EXPECT_EQ(AuthenticodeRanges(ReadImage(file).Image, file.Size()), c.Ranges);
  }
}

}  // namespace
}  // namespace zentara
