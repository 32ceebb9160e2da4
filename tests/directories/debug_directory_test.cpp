/*
 * Builds PE32 and PE32+ images whose .rdata holds a debug directory, then checks
 * ReadDebugDirectory's parsed entries and the report DescribeDebugDirectory builds from the same
 * image. The report has one table with a row per 28-byte entry, and rows for CodeView and extended
 * DLL characteristics entries carry a decoded detail section. Helpers assemble RSDS and NB10
 * CodeView records field by field so the offsets of decoded fields can be checked. A fault in the
 * directory stops the listing after the entries already read, while a fault in one entry's data
 * stops only that entry's detail.
 */
#include "directories/debug_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::DebugEntryContent;
using testing::DebugLayout;
using testing::FieldOf;
using testing::kRdata;
using testing::kRdataFile;
using testing::Opened;
using testing::PeBuilder;
using testing::SecondSection;
using testing::TwoSections;

// .rdata is one page here: 0x1000 bytes of raw data.
const SecondSection kOnePageRdata{.VirtualSize = 0x1000, .RawSize = 0x1000};
// Index of the debug directory among the optional header's data directories; NumberOfRvaAndSizes
// of 6 leaves it uncounted.
constexpr int kDebugDirectory = 6;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Joins byte vectors in order, so a record is laid out as a list of its fields.
std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A 32-bit value in little-endian order, as PE fields are stored: 0x41 becomes 41 00 00 00.
std::vector<std::uint8_t> U32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Raw GUID bytes that every RSDS record built here carries.
const std::vector<std::uint8_t> kGuid = {0xC3, 0x20, 0x6D, 0x12, 0x07, 0x95, 0x81, 0x42,
                                         0xB7, 0xF6, 0x0F, 0x25, 0x0C, 0xDF, 0x24, 0x41};

// RSDS layout: signature, 16-byte GUID, 32-bit age, then the path and its NUL, so the GUID is at
// offset 4 and the path at 24; Rsds(3, "a") is 4 + 16 + 4 + 1 + 1 = 26 bytes.
std::vector<std::uint8_t> Rsds(std::uint32_t age, std::string_view path) {
  return Concat({Bytes("RSDS"), kGuid, U32(age), Bytes(path), {0}});
}

// NB10 layout: signature, a 32-bit offset (zero here), the 32-bit signature, the age, then the
// NUL-terminated path at offset 16.
std::vector<std::uint8_t> Nb10(std::uint32_t signature, std::uint32_t age, std::string_view path) {
  return Concat({Bytes("NB10"), U32(0), U32(signature), U32(age), Bytes(path), {0}});
}

// Returns Absent when the section has no field with this key, so a missing field fails the
// comparison instead of dereferencing null.
ReportValue ValueOf(const ReportSection& section, std::string_view key) {
  const ReportField* field = FieldOf(section, key);
  return field ? field->Value : ReportValue::Absent();
}

// The five entries cover type 2 with a CodeView record to decode, type 13 with no decoder, type 16
// with no data, type 20 for extended DLL characteristics, and type 99 with no known name and
// nonzero version and flag fields.
TEST(DebugDirectory, EveryEntryWithItsFieldsTypeNameAndDecodedData) {
  for (const bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    DebugLayout layout;
    const std::vector<DebugEntryContent> entries{
        {2, Rsds(3, "C:\\build\\app.pdb"), 0, 0x5D914521, 0, 0},
        {13, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 0x5D914521, 0, 0},
        {16, {}, 0, 0, 0, 0},
        {20, U32(0x41), 0, 0x5D914521, 0, 0},
        {99, {9}, 0x12345678, 0xFFFFFFFF, 1, 2},
    };
    Opened opened(TwoSections(pe32Plus, kOnePageRdata).DebugDirectory(kRdata, entries, &layout));

    const std::optional<DebugDirectory> directory = ReadDebugDirectory(opened.Image, opened.File);
    ASSERT_TRUE(directory);
    EXPECT_FALSE(directory->Stopped);
    EXPECT_EQ(directory->Place.FileOffset, kRdataFile);
    ASSERT_EQ(directory->Entries.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(i);
      const DebugEntry& entry = directory->Entries[i];
      EXPECT_EQ(entry.Type, entries[i].Type);
      EXPECT_EQ(entry.Characteristics, entries[i].Characteristics);
      EXPECT_EQ(entry.TimeDateStamp, entries[i].TimeDateStamp);
      EXPECT_EQ(entry.MajorVersion, entries[i].MajorVersion);
      EXPECT_EQ(entry.MinorVersion, entries[i].MinorVersion);
      EXPECT_EQ(entry.SizeOfData, entries[i].Data.size());
      EXPECT_EQ(entry.AddressOfRawData, layout.Data[i]);
      // Entries lie back to back from the directory's start at kRdataFile, 28 bytes each.
      EXPECT_EQ(entry.FileOffset, kRdataFile + 28 * i);
    }

    const std::optional<ReportSection> report = DescribeDebugDirectory(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Key, "debug");
    ASSERT_EQ(report->Tables.size(), 1u);
    const std::vector<ReportRow>& rows = report->Tables[0].Rows;
    ASSERT_EQ(rows.size(), entries.size());
    // Cells in order: Characteristics, TimeDateStamp, major and minor version, type number, type
    // name, SizeOfData, AddressOfRawData, and the data's file offset, derived as RVA - kRdata +
    // kRdataFile.
    EXPECT_EQ(
        rows[4].Cells,
        (std::vector{ReportValue::Hex(0x12345678), ReportValue::Hex(0xFFFFFFFF),
                     ReportValue::Decimal(1), ReportValue::Decimal(2), ReportValue::Decimal(99),
                     ReportValue::Absent(), ReportValue::Hex(1), ReportValue::Hex(layout.Data[4]),
                     ReportValue::Hex(layout.Data[4] - kRdata + kRdataFile)}));
    EXPECT_EQ(rows[4].FileOffset, kRdataFile + 4 * 28);
    std::vector<ReportValue> names;
    // Cell 5 is the type name; type 99 has none and shows Absent.
    for (const ReportRow& row : rows) names.push_back(row.Cells[5]);
    EXPECT_THAT(names, ::testing::ElementsAre(ReportValue::Text("CODEVIEW"),
                                              ReportValue::Text("POGO"), ReportValue::Text("REPRO"),
                                              ReportValue::Text("EX_DLLCHARACTERISTICS"),
                                              ReportValue::Absent()));

    // Only CodeView and the extended DLL characteristics are decoded.
    ASSERT_EQ(rows[0].Details.size(), 1u);
    const ReportSection& codeView = rows[0].Details[0];
    // File offset of the CodeView record, found by moving its RVA from .rdata's start to .rdata's
    // raw start.
    const std::uint64_t record = layout.Data[0] - kRdata + kRdataFile;
    EXPECT_EQ(codeView.Key, "codeview");
    EXPECT_FALSE(codeView.Stopped);
    EXPECT_EQ(ValueOf(codeView, "format"), ReportValue::Text("RSDS"));
    EXPECT_EQ(ValueOf(codeView, "guid"),
              ReportValue::Text("{126D20C3-9507-4281-B7F6-0F250CDF2441}"));
    EXPECT_EQ(ValueOf(codeView, "age"), ReportValue::Decimal(3));
    EXPECT_EQ(ValueOf(codeView, "path"), ReportValue::Text("C:\\build\\app.pdb"));
    // The GUID follows the 4-byte signature, and the path follows GUID and age at 4 + 16 + 4 = 24.
    EXPECT_EQ(FieldOf(codeView, "guid")->FileOffset, record + 4);
    EXPECT_EQ(FieldOf(codeView, "path")->FileOffset, record + 24);
    EXPECT_TRUE(rows[1].Details.empty());
    EXPECT_TRUE(rows[2].Details.empty());
    ASSERT_EQ(rows[3].Details.size(), 1u);
    EXPECT_EQ(rows[3].Details[0].Key, "ex_dll_characteristics");
    EXPECT_EQ(ValueOf(rows[3].Details[0], "value"), ReportValue::Hex(0x41));
    EXPECT_EQ(ValueOf(rows[3].Details[0], "flags"),
              ReportValue::Text("IMAGE_DLLCHARACTERISTICS_EX_CET_COMPAT | "
                                "IMAGE_DLLCHARACTERISTICS_EX_FORWARD_CFI_COMPAT"));
    EXPECT_TRUE(rows[4].Details.empty());
  }
}

TEST(DebugDirectory, NoneWithoutADirectory) {
  // Both an image without a debug directory and one whose directory lies past NumberOfRvaAndSizes
  // of 6 give nullopt, from the reader and from the describer.
  const Opened none(TwoSections(false, kOnePageRdata));
  EXPECT_FALSE(ReadDebugDirectory(none.Image, none.File));
  const Opened uncounted(TwoSections(false, kOnePageRdata)
                             .DebugDirectory(kRdata, {{2, Rsds(1, "a.pdb")}})
                             .NumberOfRvaAndSizes(6));
  EXPECT_FALSE(ReadDebugDirectory(uncounted.Image, uncounted.File));
  EXPECT_FALSE(DescribeDebugDirectory(uncounted.Image, uncounted.File));
}

// The CodeView record of one entry, decoded as a detail of its row.
ReportSection CodeViewOf(std::vector<std::uint8_t> data) {
  const Opened opened(
      TwoSections(false, kOnePageRdata).DebugDirectory(kRdata, {{2, std::move(data)}}));
  const std::optional<ReportSection> report = DescribeDebugDirectory(opened.Image, opened.File);
  EXPECT_TRUE(report && report->Tables[0].Rows.size() == 1 &&
              report->Tables[0].Rows[0].Details.size() == 1);
  // Any other report shape has already failed the expectation above; returning an empty section
  // lets the caller's field checks fail instead of indexing past the vectors.
  if (!report || report->Tables[0].Rows.empty() || report->Tables[0].Rows[0].Details.empty()) {
    return {};
  }
  return report->Tables[0].Rows[0].Details[0];
}

TEST(DebugDirectory, CodeViewRecordsOfBothFormatsAndTheirFaults) {
  // Fields lists only what each case checks; a stopped record still keeps the fields read before
  // the stop, as the age and path of a record whose path lacks its NUL.
  const struct {
    const char* What;
    std::vector<std::uint8_t> Data;
    std::vector<std::pair<const char*, ReportValue>> Fields;
    const char* Stop;  // nullptr: read whole
  } cases[] = {
      {"RSDS",
       Rsds(1, "app.pdb"),
       {{"format", ReportValue::Text("RSDS")},
        {"guid", ReportValue::Text("{126D20C3-9507-4281-B7F6-0F250CDF2441}")},
        {"age", ReportValue::Decimal(1)},
        {"path", ReportValue::Text("app.pdb")}},
       nullptr},
      {"NB10",
       Nb10(0x3A1B2C3D, 7, "old.pdb"),
       {{"format", ReportValue::Text("NB10")},
        {"offset", ReportValue::Hex(0)},
        {"signature", ReportValue::Hex(0x3A1B2C3D)},
        {"age", ReportValue::Decimal(7)},
        {"path", ReportValue::Text("old.pdb")}},
       nullptr},
      {"a path in UTF-8",
       Rsds(1, "C:\\b\xC3\xBCild\\a.pdb"),
       {{"path", ReportValue::Text("C:\\b\xC3\xBCild\\a.pdb")}},
       nullptr},
      {"a path in another code page",
       Rsds(1, "C:\\b\xFCild\\a.pdb"),
       {{"path", ReportValue::Bytes("C:\\b\xFCild\\a.pdb")}},
       nullptr},
      {"an empty path", Rsds(1, ""), {{"path", ReportValue::Text("")}}, nullptr},
      {"a path without its NUL",
       Concat({Bytes("RSDS"), kGuid, U32(2), Bytes("cut.pdb")}),
       {{"age", ReportValue::Decimal(2)}, {"path", ReportValue::Text("cut.pdb")}},
       "The PDB path has no terminating NUL within the record"},
      {"RSDS without room for its age",
       Concat({Bytes("RSDS"), kGuid}),
       {},
       "The CodeView record is shorter than its fixed part"},
      {"another signature",
       Concat({Bytes("NB09"), U32(0), U32(0), U32(0), {0}}),
       {},
       "The CodeView record starts with neither RSDS nor NB10"},
      {"fewer bytes than a signature",
       {'R', 'S'},
       {},
       "The CodeView record starts with neither RSDS nor NB10"},
  };
  // A 20-byte RSDS record lacks the age that ends its 24-byte fixed part, and a 2-byte record
  // cannot hold a signature, so it gets the same reason as an unknown one. A path whose bytes are
  // not valid UTF-8 is kept as Bytes instead of Text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const ReportSection codeView = CodeViewOf(c.Data);
    for (const auto& [key, value] : c.Fields) EXPECT_EQ(ValueOf(codeView, key), value) << key;
    if (!c.Stop) {
      EXPECT_FALSE(codeView.Stopped);
      continue;
    }
    ASSERT_TRUE(codeView.Stopped);
    EXPECT_EQ(codeView.Stopped->Reason, c.Stop);
    // Every stop must carry a file offset, though its value is not compared here.
    EXPECT_TRUE(codeView.Stopped->FileOffset);
  }
}

// An entry's data is found through PointerToRawData when that is nonzero, else through
// AddressOfRawData, as the pointer case shows by failing with a valid address. Cases change the
// entry's SizeOfData at offset 16, AddressOfRawData at 20 and PointerToRawData at 24.
TEST(DebugDirectory, TheDataOfAnEntryIsFoundOrItsFaultStated) {
  // One CodeView entry at 0x2000 (file 0x600), its record at 0x201C (file 0x61C).
  const auto entry = [](auto change) {
    // Each case starts from the same valid one-entry image and applies only its own change.
    PeBuilder pe =
        TwoSections(false, kOnePageRdata).DebugDirectory(kRdata, {{2, Rsds(5, "x.pdb")}});
    change(pe);
    return pe;
  };
  // The directory starts at .rdata's raw start, so the lone entry's fields lie at kEntry plus
  // their offsets.
  constexpr std::uint64_t kEntry = kRdataFile;
  const struct {
    const char* What;
    PeBuilder Pe;
    const char* Stop;  // nullptr: the record is read
    std::optional<std::uint64_t> At;
  } cases[] = {
      {"through AddressOfRawData when PointerToRawData is zero",
       entry([](PeBuilder& pe) { pe.SetU32(kEntry + 24, 0); }), nullptr, std::nullopt},
      {"no place at all",
       entry([](PeBuilder& pe) { pe.SetU32(kEntry + 20, 0).SetU32(kEntry + 24, 0); }),
       "The entry gives no place for its data", std::nullopt},
      {"an address that no section holds",
       entry([](PeBuilder& pe) { pe.SetU32(kEntry + 20, 0x9000).SetU32(kEntry + 24, 0); }),
       "No section holds the entry's data", std::nullopt},
      {"a pointer past the end of the file",
       entry([](PeBuilder& pe) { pe.SetU32(kEntry + 24, 0x7FFFFFF0); }),
       "The entry's data lies outside the file", std::nullopt},
      {"no data", entry([](PeBuilder& pe) { pe.SetU32(kEntry + 16, 0); }),
       "The entry's data is empty", kRdataFile + 0x1C},
      {"data that the file cuts short inside the path",
       entry([](PeBuilder& pe) { pe.SetU32(kEntry + 24, 0x1600 - 27); }),
       "The file ends inside the entry's data", 0x1600},
  };
  // The cut case places the 30-byte record (24 fixed bytes, "x.pdb" and its NUL) at 0x1600 - 27,
  // so a file ending at 0x1600 holds only 3 bytes of the path. With SizeOfData zero the stop still
  // names the record's place, 0x600 + 0x1C.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<ReportSection> report = DescribeDebugDirectory(opened.Image, opened.File);
    ASSERT_TRUE(report);
    // A fault in an entry's data stops only that entry's detail; the directory itself is still
    // read whole.
    EXPECT_FALSE(report->Stopped);
    ASSERT_EQ(report->Tables[0].Rows.size(), 1u);
    ASSERT_EQ(report->Tables[0].Rows[0].Details.size(), 1u);
    const ReportSection& codeView = report->Tables[0].Rows[0].Details[0];
    if (!c.Stop) {
      EXPECT_FALSE(codeView.Stopped);
      EXPECT_EQ(ValueOf(codeView, "path"), ReportValue::Text("x.pdb"));
      EXPECT_EQ(ValueOf(codeView, "age"), ReportValue::Decimal(5));
      continue;
    }
    ASSERT_TRUE(codeView.Stopped);
    EXPECT_EQ(codeView.Stopped->Reason, c.Stop);
    EXPECT_EQ(codeView.Stopped->FileOffset, c.At);
  }
}

TEST(DebugDirectory, AFaultyDirectoryKeepsTheEntriesBeforeItsStop) {
  const std::vector<DebugEntryContent> three{{13, {1}}, {12, {2}}, {16, {3}}};
  // The three entries give 3 * 28 = 84 bytes; each case sets the directory's stated size to probe
  // one fault.
  const auto sized = [&](std::uint32_t size) {
    return TwoSections(false, kOnePageRdata)
        .DebugDirectory(kRdata, three)
        .Directory(kDebugDirectory, kRdata, size);
  };
  // 4,097 entries fit in a section of 0x20000 bytes.
  PeBuilder large = PeBuilder::Pe32();
  // .rdata gets 0x20000 raw bytes, so the section's end does not cut the listing before its limit.
  large.AddLaidOutSection(".text", 0x1000, 0x200).AddLaidOutSection(".rdata", 0x20000, 0x20000);
  // 0xFFFFFFFF is also not a whole number of 28-byte entries, yet the expected reason is the
  // limit, placed 4096 * 28 bytes past the directory's start.
  large.Directory(kDebugDirectory, kRdata, 0xFFFFFFFF);
  const struct {
    const char* What;
    PeBuilder Pe;
    std::size_t Entries;
    std::string Stop;
    std::optional<std::uint64_t> At;
  } cases[] = {
      {"an address that no section holds",
       TwoSections(false, kOnePageRdata).Directory(kDebugDirectory, 0x9000, 28), 0,
       "No section holds the debug directory's address", std::nullopt},
      {"a size that leaves part of an entry", sized(3 * 28 + 5), 3,
       "The debug directory's size is not a whole number of 28-byte entries", kRdataFile + 84},
      {"a directory that runs past its section's raw data",
       TwoSections(false, kOnePageRdata).DebugDirectory(kRdata + 0x1000 - 2 * 28 - 10, three), 2,
       "The debug directory runs past the raw data of its section or the end of the file",
       kRdataFile + 0x1000 - 10},
      {"a directory cut short by the end of the file", sized(3 * 28).FileSize(kRdataFile + 60), 2,
       "The debug directory runs past the raw data of its section or the end of the file",
       kRdataFile + 56},
      {"more entries than the listing's limit", large, 4096,
       "The debug directory's size holds more entries than the 4096 that are listed",
       kRdataFile + 4096 * 28},
  };
  // A size of 3 * 28 + 5 gives three entries and stops at 84. A directory 66 bytes before the
  // section's raw end holds two entries and stops 10 bytes before that end. A file cut 60 bytes
  // into the directory holds two entries and stops at 56.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<DebugDirectory> directory = ReadDebugDirectory(opened.Image, opened.File);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->Entries.size(), c.Entries);
    ASSERT_TRUE(directory->Stopped);
    EXPECT_EQ(directory->Stopped->Reason, c.Stop);
    EXPECT_EQ(directory->Stopped->FileOffset, c.At);
    // The describer lists the same rows and stops for the same reason as the reader.
    const std::optional<ReportSection> report = DescribeDebugDirectory(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Tables[0].Rows.size(), c.Entries);
    EXPECT_EQ(report->Stopped->Reason, c.Stop);
  }
}

}  // namespace
}  // namespace zentara
