/*
 * Tests reading the TLS directory and its callback array, for both PE32 and PE32+, and the report
 * built from them. TwoSections builds the image and Tls places a directory at a given RVA, with
 * layout telling where the array went. Other cases overwrite single words to point the directory
 * or the array somewhere unreadable. The tests check each field's value and file offset, and how
 * each callback VA maps to an RVA, file offset and section. They also check the alignment derived
 * from Characteristics, and that a fault keeps what was read before it along with the stop's
 * reason and offset.
 */
#include "directories/tls_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::FieldOf;
using testing::kRdata;
using testing::kRdataEnd;
using testing::kRdataFile;
using testing::Opened;
using testing::PeBuilder;
using testing::TlsContent;
using testing::TlsLayout;
using testing::TwoSections;

// Index of the TLS entry among the data directories; the image must count at least ten slots for
// it to be read.
constexpr int kTlsDirectory = 9;
// Image bases for PE32 and PE32+; a VA minus the base gives the RVA.
constexpr std::uint64_t kBase32 = 0x400000;
constexpr std::uint64_t kBase64 = 0x140000000;

TEST(TlsDirectory, EveryFieldAndCallbackOfBothLayouts) {
  for (const bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    const std::uint64_t base = pe32Plus ? kBase64 : kBase32;
    // Address fields and callback slots are 4 bytes in PE32 and 8 in PE32+.
    const std::uint64_t width = pe32Plus ? 8 : 4;
    // Raw data start and end, index address, zero fill, characteristics, then callback VAs that
    // point into .text.
    const TlsContent content{base + 0x3000, base + 0x3010, base + 0x2800,
                             0x20,          0x00300000,    {base + 0x1010, base + 0x1020}};
    TlsLayout layout;
    const Opened opened(TwoSections(pe32Plus).Tls(kRdata, content, &layout));

    const std::optional<TlsDirectory> tls = ReadTlsDirectory(opened.Image, opened.File);
    ASSERT_TRUE(tls);
    EXPECT_FALSE(tls->Stopped);
    EXPECT_EQ(tls->StartAddressOfRawData, content.StartAddressOfRawData);
    EXPECT_EQ(tls->EndAddressOfRawData, content.EndAddressOfRawData);
    EXPECT_EQ(tls->AddressOfIndex, content.AddressOfIndex);
    // The builder chooses where the array goes; layout.Callbacks is its RVA, so the stored field
    // is that plus the base.
    EXPECT_EQ(tls->AddressOfCallBacks, base + layout.Callbacks);
    EXPECT_EQ(tls->SizeOfZeroFill, 0x20u);
    EXPECT_EQ(tls->Characteristics, 0x00300000u);
    ASSERT_EQ(tls->Callbacks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const TlsCallback& callback = tls->Callbacks[i];
      EXPECT_EQ(callback.Va, content.Callbacks[i]);
      // .text maps RVA 0x1000 to file offset 0x400, so the callback at RVA 0x1010 lies at 0x410 in
      // section 0.
      EXPECT_EQ(callback.Rva, content.Callbacks[i] - base);
      EXPECT_EQ(callback.FileOffset, content.Callbacks[i] - base - 0x1000 + 0x400);
      EXPECT_EQ(callback.Section, 0u);
      // The array follows the directory directly, so slot i sits layout.Size + width x i past the
      // directory's file offset.
      EXPECT_EQ(callback.SlotOffset, kRdataFile + layout.Size + width * i);
    }

    const std::optional<ReportSection> report = DescribeTlsDirectory(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Key, "tls");
    // Each field where it lies: the addresses as wide as the image's, the counts four bytes.
    const std::pair<const char*, std::uint64_t> offsets[] = {
        {"StartAddressOfRawData", 0},  {"EndAddressOfRawData", width},
        {"AddressOfIndex", 2 * width}, {"AddressOfCallBacks", 3 * width},
        {"SizeOfZeroFill", 4 * width}, {"Characteristics", 4 * width + 4}};
    // For PE32 the offsets are 0, 4, 8, 12, 16, 20; for PE32+ they are 0, 8, 16, 24, 32, 36.
    for (const auto& [key, offset] : offsets) {
      const ReportField* field = FieldOf(*report, key);
      ASSERT_TRUE(field) << key;
      EXPECT_EQ(field->FileOffset, kRdataFile + offset) << key;
    }
    EXPECT_EQ(FieldOf(*report, "AddressOfCallBacks")->Value,
              ReportValue::Hex(base + layout.Callbacks));
    // Characteristics 0x00300000 gives 4; see AlignmentFromTheCharacteristics.
    EXPECT_EQ(FieldOf(*report, "alignment")->Value, ReportValue::Decimal(4));
    ASSERT_EQ(report->Tables.size(), 1u);
    const ReportTable& callbacks = report->Tables[0];
    ASSERT_EQ(callbacks.Rows.size(), 2u);
    // Callback rows hold the VA, the RVA and the section name, and open at the callback's file
    // offset, here 0x1020 - 0x1000 + 0x400 = 0x420.
    EXPECT_EQ(callbacks.Rows[1].Cells,
              (std::vector{ReportValue::Hex(base + 0x1020), ReportValue::Hex(0x1020),
                           ReportValue::Bytes(".text")}));
    EXPECT_EQ(callbacks.Rows[1].FileOffset, 0x420u);
  }
}

TEST(TlsDirectory, AlignmentFromTheCharacteristics) {
  const struct {
    std::uint64_t Characteristics;
    std::optional<std::uint32_t> Alignment;
  } cases[] = {
      {0, std::nullopt},          {0x00100000, 1},  {0x00300000, 4}, {0x00E00000, 8192},
      {0x00F00000, std::nullopt}, {0xFF5FFFFF, 16},
  };
  // Only bits 20 to 23 count. For the values tested a field n gives 2^(n-1), so 0x3 gives 4 and
  // 0xE gives 8192, while 0 and 0xF give none. In 0xFF5FFFFF the field is 5, giving 16 whatever
  // the other bits hold.
  for (const auto& c : cases) {
    EXPECT_EQ(TlsAlignment(c.Characteristics), c.Alignment) << std::hex << c.Characteristics;
  }
}

TEST(TlsDirectory, NoneWithoutADirectory) {
  const Opened none(TwoSections());
  EXPECT_FALSE(ReadTlsDirectory(none.Image, none.File));
  // Nine slots count indices 0 to 8, so the TLS entry at index 9 is ignored although it was
  // written.
  const Opened uncounted(TwoSections().Tls(kRdata, {}).NumberOfRvaAndSizes(9));
  EXPECT_FALSE(DescribeTlsDirectory(uncounted.Image, uncounted.File));
}

TEST(TlsDirectory, CallbacksOutsideTheSectionsAreListedWithoutWhatTheyLack) {
  // All fields zero except three callbacks. One lies below the base and one at RVA 0x9000, beyond
  // both sections. The third's distance from the base does not fit a 32-bit RVA.
  const TlsContent content{0, 0, 0,
                           0, 0, {kBase64 - 0x10, kBase64 + 0x9000, kBase64 + 0x100000000}};
  const Opened opened(TwoSections(true).Tls(kRdata, content));
  const std::optional<TlsDirectory> tls = ReadTlsDirectory(opened.Image, opened.File);
  ASSERT_TRUE(tls);
  EXPECT_FALSE(tls->Stopped);
  ASSERT_EQ(tls->Callbacks.size(), 3u);
  // Below the image base and 4 GiB above it: no RVA. Inside, but in no section: no file offset.
  EXPECT_FALSE(tls->Callbacks[0].Rva);
  EXPECT_FALSE(tls->Callbacks[0].FileOffset);
  EXPECT_EQ(tls->Callbacks[1].Rva, 0x9000u);
  EXPECT_FALSE(tls->Callbacks[1].FileOffset);
  EXPECT_FALSE(tls->Callbacks[1].Section);
  EXPECT_FALSE(tls->Callbacks[2].Rva);
  const std::optional<ReportSection> report = DescribeTlsDirectory(opened.Image, opened.File);
  ASSERT_TRUE(report);
  // The row still lists the VA and RVA, with the section cell Absent and no file offset to open.
  EXPECT_EQ(report->Tables[0].Rows[1].Cells,
            (std::vector{ReportValue::Hex(kBase64 + 0x9000), ReportValue::Hex(0x9000),
                         ReportValue::Absent()}));
  EXPECT_FALSE(report->Tables[0].Rows[1].FileOffset);
}

TEST(TlsDirectory, AFaultyDirectoryOrArrayKeepsWhatWasReadBeforeItsStop) {
  // Writes a PE32 TLS directory whose AddressOfCallBacks is the VA of `array`, and the VAs at it.
  const auto withArray = [](std::uint32_t array, const std::vector<std::uint32_t>& vas) {
    PeBuilder pe = TwoSections().Tls(kRdata, {});
    // In PE32, AddressOfCallBacks is the fourth 4-byte field, at offset 12.
    pe.SetU32AtRva(kRdata + 12, static_cast<std::uint32_t>(kBase32 + array));
    for (std::size_t i = 0; i < vas.size(); ++i) {
      // Writes the VAs as consecutive 4-byte slots starting at `array`.
      pe.SetU32AtRva(array + 4 * static_cast<std::uint32_t>(i), vas[i]);
    }
    return pe;
  };
  // One VA more than the limit, all pointing into .text, so the count rather than a zero ends the
  // array.
  const std::vector<std::uint32_t> many(kMaxTlsCallbacks + 1, kBase32 + 0x1000);
  const struct {
    const char* What;
    PeBuilder Pe;
    std::size_t Callbacks;
    std::string Stop;
    std::optional<std::uint64_t> At;
  } cases[] = {
      {"a directory that no section holds", TwoSections().Directory(kTlsDirectory, 0x9000, 24), 0,
       "No section holds the TLS directory's address", std::nullopt},
      {"a directory cut by its section's raw end", TwoSections().Tls(kRdataEnd - 10, {}), 0,
       "The TLS directory runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000},
      {"an array address below the image base",
       TwoSections().Tls(kRdata, {}).SetU32AtRva(kRdata + 12, 0x1000), 0,
       "The callback array's address lies outside the image", std::nullopt},
      {"an array address that no section holds", withArray(0x9000, {}), 0,
       "No section holds the callback array's address", std::nullopt},
      {"an array without its zero before its section's raw end",
       withArray(kRdataEnd - 8, {kBase32 + 0x1000, kBase32 + 0x1004}), 2,
       "The callback array runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000},
      {"more callbacks than are listed", withArray(0x3000, many), kMaxTlsCallbacks,
       "The callback array holds more entries than the 1024 that are listed",
       kRdataFile + 0x1000 + 4 * kMaxTlsCallbacks},
  };
  // Each case expects the callbacks read before the stop, the exact reason, and the stop's file
  // offset, absent when the address maps to no file position. The 1025-entry array at RVA 0x3000
  // stops after 1024 slots, 4 x 1024 bytes past its start. The array 8 bytes before the raw end
  // yields both VAs first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<TlsDirectory> tls = ReadTlsDirectory(opened.Image, opened.File);
    ASSERT_TRUE(tls);
    EXPECT_EQ(tls->Callbacks.size(), c.Callbacks);
    ASSERT_TRUE(tls->Stopped);
    EXPECT_EQ(tls->Stopped->Reason, c.Stop);
    EXPECT_EQ(tls->Stopped->FileOffset, c.At);
    const std::optional<ReportSection> report = DescribeTlsDirectory(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Tables[0].Rows.size(), c.Callbacks);
    EXPECT_EQ(report->Stopped->Reason, c.Stop);
  }
}

TEST(TlsDirectory, ADirectoryCutShortShowsTheFieldsThatLieWhole) {
  // Ten bytes before the raw end: the first two addresses whole, the third cut.
  const Opened opened(TwoSections().Tls(kRdataEnd - 10, {0x401000, 0x401008, 0x401010}));
  const std::optional<TlsDirectory> tls = ReadTlsDirectory(opened.Image, opened.File);
  ASSERT_TRUE(tls);
  EXPECT_EQ(tls->StartAddressOfRawData, 0x401000u);
  EXPECT_EQ(tls->EndAddressOfRawData, 0x401008u);
  // PE32 fields are 4 bytes, so the first two end at 4 and 8 and the third would need bytes 8 to
  // 12. Missing fields show as Absent with no offset, and alignment is Absent because
  // Characteristics was not read.
  EXPECT_FALSE(tls->AddressOfIndex);
  EXPECT_FALSE(tls->Characteristics);
  const std::optional<ReportSection> report = DescribeTlsDirectory(opened.Image, opened.File);
  ASSERT_TRUE(report);
  EXPECT_EQ(FieldOf(*report, "AddressOfIndex")->Value, ReportValue::Absent());
  EXPECT_FALSE(FieldOf(*report, "AddressOfIndex")->FileOffset);
  EXPECT_EQ(FieldOf(*report, "alignment")->Value, ReportValue::Absent());
}

}  // namespace
}  // namespace zentara
