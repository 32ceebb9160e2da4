/*
 * Builds images carrying a .NET header and metadata in .rdata and checks the report DescribeDotNet
 * builds: the header's fields, a table of its seven data directories, and one subsection for the
 * metadata root with a table of its stream headers. ReadCor20Header is also checked for an image
 * whose directory count leaves out the .NET entry. A fault in the header stops the report after
 * the directories read, and a fault in the root stops only the metadata subsection after the
 * streams read.
 */
#include <gtest/gtest.h>

#include "directories/dotnet/cor20_header.h"
#include "directories/dotnet/dotnet_report.h"
#include "directories/dotnet/metadata_root.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::DotNetContent;
using testing::DotNetLayout;
using testing::kRdata;
using testing::kRdataEnd;
using testing::kRdataFile;
using testing::Opened;
using testing::PeBuilder;
using testing::TwoSections;

// The header is 72 bytes: the metadata root follows it.
constexpr std::uint64_t kRootFile = kRdataFile + 72;

// The five streams a compiler writes, one after the other after the root's 0x6C bytes.
DotNetContent Assembly() {
  DotNetContent content;
  // The root's 32 fixed bytes, holding a 12-byte version, plus stream headers of 8 bytes and a
  // name padded to 4 (12, 20, 12, 16 and 16 bytes) end at 0x6C. The streams follow without gaps,
  // so #Blob ends at 0xB8, the metadata size.
  content.Streams = {{"#~", 0x6C, 0x20},
                     {"#Strings", 0x8C, 0x10},
                     {"#US", 0x9C, 0x4},
                     {"#GUID", 0xA0, 0x10},
                     {"#Blob", 0xB0, 0x8}};
  return content;
}

using Field = std::pair<std::string, ReportValue>;

// Key and value pairs of a section's fields in order, so whole field lists compare at once.
std::vector<Field> Fields(const ReportSection& section) {
  std::vector<Field> fields;
  for (const ReportField& field : section.Fields) fields.emplace_back(field.Key, field.Value);
  return fields;
}

TEST(DotNet, TheHeaderItsDirectoriesAndTheMetadataRoot) {
  DotNetContent content = Assembly();
  content.Flags = 0x2000B;
  content.Directories[0] = {0x2100, 0x40};  // Resources
  content.Directories[1] = {0x2200, 0x80};  // StrongNameSignature
  DotNetLayout layout;
  const Opened opened(TwoSections().DotNet(kRdata, content, &layout));
  // The metadata root starts right after the 72-byte header.
  EXPECT_EQ(layout.Metadata, kRdata + 72);
  EXPECT_EQ(layout.MetadataSize, 0xB8u);

  const std::optional<ReportSection> report = DescribeDotNet(opened.Image, opened.File);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->Key, "dotnet");
  EXPECT_FALSE(report->Stopped);
  EXPECT_EQ(
      Fields(*report),
      (std::vector<Field>{
          {"offset", ReportValue::Hex(kRdataFile)},
          {"cb", ReportValue::Hex(72)},
          {"MajorRuntimeVersion", ReportValue::Decimal(2)},
          {"MinorRuntimeVersion", ReportValue::Decimal(5)},
          {"Flags", ReportValue::Hex(0x2000B)},
          {"flag_names", ReportValue::Text("COMIMAGE_FLAGS_ILONLY | COMIMAGE_FLAGS_32BITREQUIRED | "
                                           "COMIMAGE_FLAGS_STRONGNAMESIGNED | "
                                           "COMIMAGE_FLAGS_32BITPREFERRED")},
          {"EntryPointToken", ReportValue::Hex(0x06000001)},
      }));
  // Flags lies 16 bytes into the header and EntryPointToken lies 20 bytes in.
  EXPECT_EQ(report->Fields[4].FileOffset, kRdataFile + 16);
  EXPECT_EQ(report->Fields[6].FileOffset, kRdataFile + 20);

  const ReportTable& directories = report->Tables[0];
  ASSERT_EQ(directories.Rows.size(), 7u);
  const struct {
    const char* Name;
    std::uint32_t Rva;
    std::uint32_t Size;
    std::optional<std::uint64_t> At;
  } rows[] = {
      {"MetaData", kRdata + 72, 0xB8, kRootFile},
      {"Resources", 0x2100, 0x40, kRdataFile + 0x100},
      {"StrongNameSignature", 0x2200, 0x80, kRdataFile + 0x200},
      {"CodeManagerTable", 0, 0, std::nullopt},
      {"VTableFixups", 0, 0, std::nullopt},
      {"ExportAddressTableJumps", 0, 0, std::nullopt},
      {"ManagedNativeHeader", 0, 0, std::nullopt},
  };
  // Rows with a nonzero RVA carry its file offset through .rdata, so 0x2100 maps to kRdataFile +
  // 0x100; empty directories carry none.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(directories.Rows[i].Cells,
              (std::vector{ReportValue::Text(rows[i].Name), ReportValue::Hex(rows[i].Rva),
                           ReportValue::Hex(rows[i].Size)}))
        << i;
    EXPECT_EQ(directories.Rows[i].FileOffset, rows[i].At) << i;
  }

  ASSERT_EQ(report->Sections.size(), 1u);
  const ReportSection& metadata = report->Sections[0];
  EXPECT_FALSE(metadata.Stopped);
  EXPECT_EQ(Fields(metadata), (std::vector<Field>{
                                  {"offset", ReportValue::Hex(kRootFile)},
                                  {"Signature", ReportValue::Hex(0x424A5342)},
                                  {"signature_matches", ReportValue::Flag(true)},
                                  {"MajorVersion", ReportValue::Decimal(1)},
                                  {"MinorVersion", ReportValue::Decimal(1)},
                                  {"Reserved", ReportValue::Hex(0)},
                                  {"Length", ReportValue::Decimal(12)},
                                  {"version", ReportValue::Bytes("v4.0.30319")},
                                  {"Flags", ReportValue::Hex(0)},
                                  {"Streams", ReportValue::Decimal(5)},
                              }));
  const ReportTable& streams = metadata.Tables[0];
  ASSERT_EQ(streams.Rows.size(), 5u);
  for (std::size_t i = 0; i < content.Streams.size(); ++i) {
    const DotNetContent::Stream& stream = content.Streams[i];
    EXPECT_EQ(streams.Rows[i].Cells,
              (std::vector{ReportValue::Bytes(stream.Name), ReportValue::Hex(stream.Offset),
                           ReportValue::Hex(stream.Size)}));
    // Stream offsets count from the root, so each row's file offset is the root's plus the
    // stream's.
    EXPECT_EQ(streams.Rows[i].FileOffset, kRootFile + stream.Offset);
  }
}

// With the native entry point flag set, the token field is read as an RVA and its file offset is
// added, giving eight fields instead of seven: 0x1010 maps through its section to 0x410.
TEST(DotNet, ANativeEntryPointIsAnRva) {
  DotNetContent content = Assembly();
  content.Flags = kComImageNativeEntryPoint;
  content.EntryPoint = 0x1010;
  const Opened opened(TwoSections().DotNet(kRdata, content));
  const std::optional<ReportSection> report = DescribeDotNet(opened.Image, opened.File);
  ASSERT_TRUE(report);
  const std::vector<Field> fields = Fields(*report);
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields[6], (Field{"EntryPointRVA", ReportValue::Hex(0x1010)}));
  EXPECT_EQ(fields[7], (Field{"entry_point_file_offset", ReportValue::Hex(0x410)}));
  EXPECT_EQ(report->Fields[7].FileOffset, 0x410u);
}

TEST(DotNet, NoneWithoutADirectory) {
  const Opened none(TwoSections());
  EXPECT_FALSE(DescribeDotNet(none.Image, none.File));
  // NumberOfRvaAndSizes of 14 leaves directory 14, the .NET header, uncounted.
  const Opened uncounted(TwoSections().DotNet(kRdata, Assembly()).NumberOfRvaAndSizes(14));
  EXPECT_FALSE(ReadCor20Header(uncounted.Image, uncounted.File));
}

TEST(DotNet, AFaultyHeaderOrRootKeepsWhatWasReadBeforeItsStop) {
  const auto with = [](auto change) {
    DotNetContent content = Assembly();
    change(content);
    return TwoSections().DotNet(kRdata, content);
  };
  // 65 stream headers, one past the listing's limit, each 12 bytes with the name #A.
  std::vector<DotNetContent::Stream> many(kMaxMetadataStreams + 1, {"#A", 0x400, 0});
  // A 32-byte name with no NUL, filling all the room a stream's name may use.
  const std::string longName(kMaxStreamNameSize, 'x');
  const char* const past =
      "The metadata root runs past the metadata's size, the raw data of its section or the end of "
      "the file";
  // A header 40 bytes before its section's raw end holds MetaData at 8, Resources at 24 and
  // StrongNameSignature at 32, and stops at that end. A metadata size of 20 ends inside the
  // version, which runs from 16 to 28. Six counted streams in 0x6C bytes stop after five at 0x6C,
  // and the second stream's name starts at 0x2C + 8, after the first's 12-byte header.
  const struct {
    const char* What;
    PeBuilder Pe;
    std::optional<std::string> HeaderStop;
    std::optional<std::uint64_t> HeaderAt;
    std::size_t Directories;
    std::optional<std::string> RootStop;  // nothing: no root read, or one read whole
    std::optional<std::uint64_t> RootAt;
    std::size_t Streams;
  } cases[] = {
      {"a header that no section holds", TwoSections().Directory(14, 0x9000, 72),
       "No section holds the .NET header's address", std::nullopt, 0, std::nullopt, std::nullopt,
       0},
      {"a header cut by its section's raw end", TwoSections().DotNet(kRdataEnd - 40, Assembly()),
       "The .NET header runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000, 3, "No section holds the metadata's address", std::nullopt, 0},
      {"metadata that no section holds",
       TwoSections().DotNet(kRdata, Assembly()).SetU32AtRva(kRdata + 8, 0x9000), std::nullopt,
       std::nullopt, 7, "No section holds the metadata's address", std::nullopt, 0},
      {"a root without its signature",
       TwoSections().DotNet(kRdata, Assembly()).SetU32AtRva(kRdata + 72, 0x12345678), std::nullopt,
       std::nullopt, 7, "The metadata root does not start with the signature BSJB", kRootFile, 0},
      {"a version string longer than is read",
       with([](DotNetContent& c) { c.VersionLength = 300; }), std::nullopt, std::nullopt, 7,
       "The version string's length, 300, is above the 256 bytes that are read", kRootFile + 12, 0},
      {"a metadata size that ends within the version",
       TwoSections().DotNet(kRdata, Assembly()).SetU32AtRva(kRdata + 12, 20), std::nullopt,
       std::nullopt, 7, past, kRootFile + 20, 0},
      {"more stream headers counted than the size holds",
       with([](DotNetContent& c) { c.StreamCount = 6; }).SetU32AtRva(kRdata + 12, 0x6C),
       std::nullopt, std::nullopt, 7, past, kRootFile + 0x6C, 5},
      {"a stream name without its NUL",
       with([&](DotNetContent& c) { c.Streams[1].Name = longName; }), std::nullopt, std::nullopt, 7,
       "A stream's name has no NUL within its 32 bytes", kRootFile + 0x2C + 8, 1},
      {"more streams than are listed", with([&](DotNetContent& c) { c.Streams = many; }),
       std::nullopt, std::nullopt, 7,
       "The metadata root holds more streams than the 64 that are listed",
       kRootFile + 0x20 + 12 * kMaxMetadataStreams, kMaxMetadataStreams},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<ReportSection> report = DescribeDotNet(opened.Image, opened.File);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->Stopped.has_value(), c.HeaderStop.has_value());
    if (c.HeaderStop) {
      EXPECT_EQ(report->Stopped->Reason, *c.HeaderStop);
      EXPECT_EQ(report->Stopped->FileOffset, c.HeaderAt);
    }
    ASSERT_EQ(report->Tables[0].Rows.size(), c.Directories);
    // With no directories the header was not read, so there is no metadata subsection to check.
    if (c.Directories == 0) continue;
    ASSERT_EQ(report->Sections.size(), 1u);
    const ReportSection& metadata = report->Sections[0];
    EXPECT_EQ(metadata.Tables[0].Rows.size(), c.Streams);
    ASSERT_EQ(metadata.Stopped.has_value(), c.RootStop.has_value());
    if (!c.RootStop) continue;
    EXPECT_EQ(metadata.Stopped->Reason, *c.RootStop);
    EXPECT_EQ(metadata.Stopped->FileOffset, c.RootAt);
  }
}

}  // namespace
}  // namespace zentara
