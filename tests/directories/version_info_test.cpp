/*
 * Builds version resources byte by byte and checks what DecodeVersionInfo makes of them, then
 * checks how DescribeResources shows version and manifest leaves of a PE image built in memory.
 * VersionResource supplies one well-formed tree: fixed info, two string tables and a translation
 * list. The decode tests read it directly, and the report tests place it into a resource section
 * through WithResources. The malformed cases patch bytes at offsets worked out from the same
 * builders, so they rely on VarFileInfo staying the last block. The manifest tests patch the data
 * entries that ResourceLayout reports, to point leaves past the file's end or outside every
 * section.
 */
#include "directories/resources/version_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "directories/resources/resource_report.h"
#include "image/reader.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::Opened;
using testing::PeBuilder;
using testing::ResourceLayout;
using testing::Utf16Bytes;
using testing::VersionBlock;

// Packs each 32-bit value as four little-endian bytes, so 0x00010000 becomes 00 00 01 00; the
// fixed info and the translation pairs are written this way.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t word : words) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  return bytes;
}

// Appends the terminating NUL before encoding, so even u"" gives two zero bytes.
std::vector<std::uint8_t> Text(const std::u16string& text) { return Utf16Bytes(text + u'\0'); }

// A string leaf is the key with its NUL-terminated UTF-16 value and no children, passing true as
// every text-valued block here does.
std::vector<std::uint8_t> String(const std::u16string& key, const std::u16string& value) {
  return VersionBlock(key, Text(value), true, {});
}

// File version 10.0.19041.1, product version 10.0.0.0, a debug and patched DLL for Windows NT.
const std::vector<std::uint8_t> kFixed =
    Words({0xFEEF04BD, 0x00010000, 0x000A0000, 0x4A610001, 0x000A0000, 0x00000000, 0x3F, 0x05,
           0x00040004, 2, 0, 0x01D2, 0x3456789A});

// The root carries kFixed as its value. Under StringFileInfo, table 040904B0 holds two strings,
// one with characters beyond ASCII, and 040704E4 holds one string with an empty value. VarFileInfo
// ends the tree with two translation pairs.
std::vector<std::uint8_t> VersionResource() {
  return VersionBlock(
      u"VS_VERSION_INFO", kFixed, false,
      {VersionBlock(u"StringFileInfo", {}, true,
                    {VersionBlock(u"040904B0", {}, true,
                                  {String(u"CompanyName", u"Zentara Test"),
                                   String(u"FileDescription", u"Gr\u00F6\u00DFe \u2713")}),
                     VersionBlock(u"040704E4", {}, true, {String(u"Comments", u"")})}),
       VersionBlock(u"VarFileInfo", {}, true,
                    {VersionBlock(u"Translation", Words({0x04B00409, 0x04E40407}), false, {})})});
}

// Joins each decoded string as "table key=value", so one ElementsAre checks the order, the owning
// table and the value together.
std::vector<std::string> StringTexts(const VersionInfo& info) {
  std::vector<std::string> texts;
  for (const VersionString& s : info.Strings)
    texts.push_back(s.Table + " " + s.Key + "=" + s.Value);
  return texts;
}

TEST(VersionInfo, FixedInfoStringTablesAndTranslations) {
  // Decodes the resource bytes directly, with no PE image around them.
  const VersionInfo info = DecodeVersionInfo(VersionResource());
  EXPECT_FALSE(info.Stopped);
  ASSERT_TRUE(info.Fixed);
  EXPECT_EQ(VersionText(info.Fixed->FileVersionMS, info.Fixed->FileVersionLS), "10.0.19041.1");
  // The ninth word of kFixed, 0x00040004, comes back unchanged; FileDateLS is its last word.
  EXPECT_EQ(info.Fixed->FileOS, 0x40004u);
  EXPECT_EQ(info.Fixed->FileDateLS, 0x3456789Au);
  // Strings come out in document order across both tables, and the empty Comments value yields an
  // empty text rather than being dropped.
  EXPECT_THAT(StringTexts(info),
              ::testing::ElementsAre("040904B0 CompanyName=Zentara Test",
                                     "040904B0 FileDescription=Gr\u00F6\u00DFe \u2713",
                                     "040704E4 Comments="));
  ASSERT_EQ(info.Translations.size(), 2u);
  // The second pair 0x04E40407 splits into the low word 0x0407 as language and the high word
  // 0x04E4, which is 1252, as code page.
  EXPECT_EQ(info.Translations[1].Language, 0x0407);
  EXPECT_EQ(info.Translations[1].CodePage, 1252);
}

TEST(VersionInfo, MalformedBlocksEndTheDecodeWithoutLosingWhatCameBefore) {
  std::vector<std::uint8_t> zeroLength = VersionResource();
  // The VarFileInfo block's wLength: the walk must not stand still on it.
  const std::size_t varFileInfo =
      zeroLength.size() - VersionBlock(u"VarFileInfo", {}, true,
                                       {VersionBlock(u"Translation", Words({0, 0}), false, {})})
                              .size();
  // Words({0, 0}) has the same eight bytes as the real pair, so the rebuilt block has
  // VarFileInfo's real size and the subtraction lands on its first byte; zeroing both bytes of the
  // little-endian wLength gives a length of 0.
  zeroLength[varFileInfo] = 0;
  zeroLength[varFileInfo + 1] = 0;

  std::vector<std::uint8_t> longerThanItsParent = VersionResource();
  // 0xFFFF claims far more than the root holds, yet the table expects the decode to finish without
  // stopping and still find both translations.
  longerThanItsParent[varFileInfo] = 0xFF;
  longerThanItsParent[varFileInfo + 1] = 0xFF;

  std::vector<std::uint8_t> cut = VersionResource();
  // Keeps only the first four bytes of VarFileInfo's header, its wLength and wValueLength, so the
  // header is cut partway.
  cut.resize(varFileInfo + 4);

  // Each case gives the input, the counts of strings and translations that must survive, and a
  // substring of the stop reason. In the zero-length and cut cases, the three strings decoded
  // before VarFileInfo remain while no translation is found.
  const struct {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    std::size_t Strings;
    std::size_t Translations;
    const char* Reason;  // nullptr: none
  } cases[] = {
      {"a block of length zero", zeroLength, 3, 0, "shorter than its own header"},
      {"a block longer than its parent", longerThanItsParent, 3, 2, nullptr},
      {"cut inside a block's header", cut, 3, 0, "header runs past"},
      {"another first block", VersionBlock(u"VS_VERSION", kFixed, false, {}), 0, 0,
       "not VS_VERSION_INFO"},
      {"nothing", {}, 0, 0, "header runs past"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const VersionInfo info = DecodeVersionInfo(c.Bytes);
    EXPECT_EQ(info.Strings.size(), c.Strings);
    EXPECT_EQ(info.Translations.size(), c.Translations);
    if (c.Reason) {
      ASSERT_TRUE(info.Stopped);
      EXPECT_THAT(info.Stopped->Reason, ::testing::HasSubstr(c.Reason));
    } else {
      EXPECT_FALSE(info.Stopped);
    }
  }
}

TEST(VersionInfo, TextWithoutItsNulEndsWithItsBlock) {
  // Built with Utf16Bytes instead of Text, so the value has no terminating NUL.
  std::vector<std::uint8_t> value = Utf16Bytes(u"1.0");
  const VersionInfo info = DecodeVersionInfo(VersionBlock(
      u"VS_VERSION_INFO", {}, false,
      {VersionBlock(u"StringFileInfo", {}, true,
                    {VersionBlock(u"040904B0", {}, true,
                                  {VersionBlock(u"FileVersion", value, true, {})})})}));
  // The value runs to the end of its block and reads as "1.0" with nothing trailing.
  EXPECT_THAT(StringTexts(info), ::testing::ElementsAre("040904B0 FileVersion=1.0"));
  // The root's value is empty, so no fixed info is decoded.
  EXPECT_FALSE(info.Fixed);
}

// A PE32 image whose .rsrc section starts at RVA 0x2000, where the resource directory is placed.
// When layout is given, Resources fills it with where the data entries and data went, so tests can
// patch them.
PeBuilder WithResources(const std::vector<testing::ResourceContent>& leaves,
                        ResourceLayout* layout = nullptr) {
  PeBuilder pe = PeBuilder::Pe32();
  pe.AddLaidOutSection(".text", 0x1000, 0x200).AddLaidOutSection(".rsrc", 0x2000, 0x2000);
  pe.Resources(0x2000, leaves, layout);
  return pe;
}

// Collects a section's fields by key; with duplicate keys the last one wins, and a missing key
// later read with [] yields a default ReportValue.
std::map<std::string, ReportValue> FieldsOf(const ReportSection& section) {
  std::map<std::string, ReportValue> fields;
  for (const ReportField& field : section.Fields) fields[field.Key] = field.Value;
  return fields;
}

TEST(VersionInfo, ShownAsTheDetailsOfItsResource) {
  // One leaf of type 16, id 1 and language 0x0409 whose data is VersionResource; its row must
  // carry exactly one detail section, keyed version_info.
  Opened opened(WithResources({{{16, {}}, {1, {}}, 0x0409, VersionResource(), 0}}));
  const std::optional<ReportSection> report = DescribeResources(opened.Image, opened.File);
  ASSERT_TRUE(report);
  ASSERT_EQ(report->Tables[0].Rows.size(), 1u);
  ASSERT_EQ(report->Tables[0].Rows[0].Details.size(), 1u);
  const ReportSection& version = report->Tables[0].Rows[0].Details[0];
  EXPECT_EQ(version.Key, "version_info");
  std::map<std::string, ReportValue> fields = FieldsOf(version);
  EXPECT_EQ(fields["file_version"], ReportValue::Text("10.0.19041.1"));
  EXPECT_EQ(fields["product_version"], ReportValue::Text("10.0.0.0"));
  // Word 7 of kFixed is 0x05 under the mask 0x3F, and file_flags names both set bits.
  EXPECT_EQ(fields["dwFileFlags"], ReportValue::Hex(5));
  EXPECT_EQ(fields["file_flags"], ReportValue::Text("VS_FF_DEBUG | VS_FF_PATCHED"));
  EXPECT_EQ(fields["file_os"], ReportValue::Text("VOS_NT_WINDOWS32"));
  EXPECT_EQ(fields["file_type"], ReportValue::Text("VFT_DLL"));
  // kFixed's subtype word is 0, and the field is expected to be absent rather than shown as zero.
  EXPECT_EQ(fields["file_subtype"], ReportValue::Absent());
  // The date joins the high word 0x01D2 and the low word 0x3456789A into 0x000001D23456789A.
  EXPECT_EQ(fields["dwFileDate"], ReportValue::Hex(0x000001D23456789A));
  ASSERT_EQ(version.Tables.size(), 2u);
  ASSERT_EQ(version.Tables[0].Rows.size(), 3u);
  // Row 1 is FileDescription from table 040904B0, whose name splits into language 0x0409 and code
  // page 0x04B0, which is 1200.
  EXPECT_EQ(version.Tables[0].Rows[1].Cells,
            (std::vector{ReportValue::Hex(0x0409), ReportValue::Decimal(1200),
                         ReportValue::Text("FileDescription"),
                         ReportValue::Text("Gr\u00F6\u00DFe \u2713")}));
  // The first translation pair 0x04B00409 gives the same language and code page as the first
  // string table.
  EXPECT_EQ(version.Tables[1].Rows[0].Cells,
            (std::vector{ReportValue::Hex(0x0409), ReportValue::Decimal(1200)}));
}

TEST(Manifest, ShownAsTextInWhicheverEncodingItCarries) {
  // The same markup comes in four encodings: plain UTF-8, UTF-8 after the EF BB BF mark, UTF-16LE
  // after the FF FE mark, and single-byte text whose 0xE9 is not valid UTF-8. The first three must
  // give one UTF-8 text; the last is shown as bytes.
  const std::string xml = "<assembly>\xC3\xA9</assembly>";
  std::vector<std::uint8_t> utf8(xml.begin(), xml.end());
  std::vector<std::uint8_t> withBom{0xEF, 0xBB, 0xBF};
  withBom.insert(withBom.end(), utf8.begin(), utf8.end());
  std::vector<std::uint8_t> utf16{0xFF, 0xFE};
  const std::vector<std::uint8_t> wide = Utf16Bytes(u"<assembly>\u00E9</assembly>");
  utf16.insert(utf16.end(), wide.begin(), wide.end());
  const std::vector<std::uint8_t> latin1{'<', 'a', '>', 0xE9, '<', '/', 'a', '>'};

  const struct {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    ReportValue Text;
  } cases[] = {
      {"UTF-8", utf8, ReportValue::Text(xml)},
      {"UTF-8 with its mark", withBom, ReportValue::Text(xml)},
      {"UTF-16 with its mark", utf16, ReportValue::Text(xml)},
      {"not UTF-8", latin1, ReportValue::Bytes("<a>\xE9</a>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Opened opened(WithResources({{{24, {}}, {1, {}}, 0x0409, c.Bytes, 0}}));
    const std::optional<ReportSection> report = DescribeResources(opened.Image, opened.File);
    ASSERT_TRUE(report);
    const ReportSection& manifest = report->Tables[0].Rows[0].Details.at(0);
    EXPECT_EQ(manifest.Key, "manifest");
    EXPECT_EQ(FieldsOf(manifest)["text"], c.Text);
    // None of the four decodes may stop, whichever encoding it takes.
    EXPECT_FALSE(manifest.Stopped);
  }
}

TEST(Manifest, DataThatTheFileCannotSupplyIsStated) {
  ResourceLayout layout;
  PeBuilder pe = WithResources({{{24, {}}, {1, {}}, 0x0409, {'<', 'a', '/', '>'}, 0},
                                {{24, {}}, {2, {}}, 0x0409, {'<', 'b', '/', '>'}, 0}},
                               &layout);
  // The first leaf claims 16 bytes more than the file holds after its data; the second points
  // at no section.
  const std::uint64_t fileSize = 0x2600;
  // The second word of a data entry is its size. This one ends 16 bytes past fileSize, and the
  // stop is reported at fileSize, where the file ends.
  pe.SetU32AtRva(layout.DataEntries[0] + 4,
                 static_cast<std::uint32_t>(fileSize - pe.FileOffsetOf(layout.Data[0]) + 16));
  // The first word is the data's RVA; 0x90000 lies beyond the two sections WithResources adds.
  pe.SetU32AtRva(layout.DataEntries[1], 0x90000);
  Opened opened(pe.FileSize(fileSize));
  const std::optional<ReportSection> report = DescribeResources(opened.Image, opened.File);
  ASSERT_TRUE(report);
  const ReportSection& cut = report->Tables[0].Rows[0].Details.at(0);
  ASSERT_TRUE(cut.Stopped);
  EXPECT_EQ(cut.Stopped->Reason, "The file ends inside the resource's data");
  EXPECT_EQ(cut.Stopped->FileOffset, fileSize);
  const ReportSection& nowhere = report->Tables[0].Rows[1].Details.at(0);
  ASSERT_TRUE(nowhere.Stopped);
  EXPECT_EQ(nowhere.Stopped->Reason, "No section holds the resource's data");
  // With no section holding the data, the row shows no file offset at all.
  EXPECT_EQ(report->Tables[0].Rows[1].FileOffset, std::nullopt);
}

TEST(Manifest, LeavesSharingTheirDataDecodeNoMoreThanTheFileHolds) {
  ResourceLayout layout;
  std::vector<testing::ResourceContent> leaves;
  // Eight leaves of type 24 with ids 1 to 8, each holding one byte before patching.
  for (std::uint32_t i = 0; i < 8; ++i) leaves.push_back({{24, {}}, {i + 1, {}}, 0x0409, {'<'}, 0});
  PeBuilder pe = WithResources(leaves, &layout);
  // Every leaf claims the 0x1000 bytes from the first leaf's data; the file is 0x2600 bytes.
  for (std::uint32_t entry : layout.DataEntries) {
    pe.SetU32AtRva(entry, layout.Data[0]);
    pe.SetU32AtRva(entry + 4, 0x1000);
  }
  Opened opened(pe.FileSize(0x2600));
  const std::optional<ReportSection> report = DescribeResources(opened.Image, opened.File);
  ASSERT_TRUE(report);
  const std::vector<ReportRow>& rows = report->Tables[0].Rows;
  ASSERT_EQ(rows.size(), 8u);
  // Two leaves total 0x2000 bytes, within the 0x2600-byte file. A third would bring the total to
  // 0x3000, so from row 2 on each decode is refused with a "Not decoded" reason.
  EXPECT_FALSE(rows[0].Details.at(0).Stopped);
  EXPECT_FALSE(rows[1].Details.at(0).Stopped);
  ASSERT_TRUE(rows[2].Details.at(0).Stopped);
  EXPECT_THAT(rows[2].Details.at(0).Stopped->Reason, ::testing::HasSubstr("Not decoded"));
  EXPECT_TRUE(rows[7].Details.at(0).Stopped);
}

}  // namespace
}  // namespace zentara
