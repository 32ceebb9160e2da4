/*
 * Tests the comparison of two PE images. CompareImages takes each image as read by ReadImage
 * together with its byte source, and returns Differences, each with a path, a kind, and the values
 * or body details from A and B. CompareDescriptions compares report trees directly, and
 * CompareFiles runs the whole comparison under a progress callback that can stop it. Helpers turn
 * the differences into "path kind" lines and filter them by prefix. The cases show rows matched by
 * what identifies them (module, function name, ordinal and name, occurrence of a section name, a
 * key column), byte counts in bodies, partial loads, stops, progress and sparse files.
 */
#include "compare/comparison.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "compare/image_description.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "support/hostile_imports.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using ::testing::ElementsAre;
using testing::ImportFunctionContent;
using testing::ImportModuleContent;
using ::testing::IsEmpty;
using testing::PeBuilder;
using testing::SectionContent;

// .text at RVA 0x1000 (file 0x400), .idata at RVA 0x2000 (file 0x1400).
constexpr std::uint32_t kImportRva = 0x2000;

// Both images use the same layout, so only what a test changes can differ.
PeBuilder TwoSections() {
  PeBuilder pe = PeBuilder::Pe32Plus();
  pe.AddLaidOutSection(".text", 0x1000, 0x1000).AddLaidOutSection(".idata", 0x3000, 0x3000);
  return pe;
}

// No ordinal, so the function is imported by its name and hint. The WS2_32 entry below gives an
// ordinal and no name instead.
ImportFunctionContent ByName(std::uint16_t hint, std::string name) {
  return {std::nullopt, hint, std::move(name)};
}

// Each image is compared with its own byte source, since section bodies are read from there.
std::vector<Difference> Compare(const PeBuilder& a, const PeBuilder& b) {
  const MemoryByteSource fileA(a.Build());
  const MemoryByteSource fileB(b.Build());
  return CompareImages(ReadImage(fileA), fileA, ReadImage(fileB), fileB);
}

// Each difference as "path kind", the way a reader of the report sees it.
std::vector<std::string> AllLines(const std::vector<Difference>& differences) {
  std::vector<std::string> lines;
  for (const Difference& difference : differences) {
    // Any kind other than Changed or OnlyInA is shown as "only in B".
    const char* kind = difference.Kind == DifferenceKind::Changed    ? "changed"
                       : difference.Kind == DifferenceKind::OnlyInA ? "only in A"
                                                                     : "only in B";
    lines.push_back(PathText(difference.Path) + " " + kind);
  }
  return lines;
}

// The digests and the computed checksum change with any byte; most cases look past them.
std::vector<std::string> Lines(const std::vector<Difference>& differences) {
  std::vector<std::string> lines = AllLines(differences);
  // Drops the digest lines and the computed checksum line, all of which start with "hashes.".
  std::erase_if(lines, [](const std::string& line) { return line.starts_with("hashes."); });
  return lines;
}

std::vector<std::string> LinesUnder(const std::vector<Difference>& differences,
                                    const std::string& prefix) {
  std::vector<std::string> lines = AllLines(differences);
  std::erase_if(lines, [&](const std::string& line) { return !line.starts_with(prefix); });
  return lines;
}

TEST(Comparison, AFileComparedWithItselfHasNoDifferences) {
  PeBuilder pe = TwoSections();
  pe.Imports(kImportRva, {{"KERNEL32.dll", {ByName(1, "CreateFileW"), ByName(2, "ReadFile")}}});
  // The same builder twice gives the same bytes, so not even the digests differ.
  EXPECT_THAT(Compare(pe, pe), IsEmpty());
}

TEST(Comparison, ChangedHeaderFieldsAreNamedWithBothValues) {
  PeBuilder a = TwoSections();
  PeBuilder b = TwoSections();
  a.TimeDateStamp(0x5F000000);
  // Writes 4 bytes at offset 64 of the optional header; A keeps 0 there. Header values are
  // compared as Hex, and file_header comes before optional_header in the list.
  b.TimeDateStamp(0x60000000).SetOptional(64, 4, 0x1234);  // CheckSum
  const std::vector<Difference> differences = Compare(a, b);
  ASSERT_THAT(Lines(differences), ElementsAre("file_header.TimeDateStamp changed",
                                              "optional_header.CheckSum changed"));
  EXPECT_EQ(differences[0].A, ReportValue::Hex(0x5F000000));
  EXPECT_EQ(differences[0].B, ReportValue::Hex(0x60000000));
  EXPECT_EQ(differences[1].A, ReportValue::Hex(0));
  EXPECT_EQ(differences[1].B, ReportValue::Hex(0x1234));
}

// Rows are matched by what identifies them, so one more import is one more row and the rows
// after it do not count as changed.
TEST(Comparison, AnAddedImportIsOneRowNotAShiftOfEveryLaterRow) {
  PeBuilder a = TwoSections();
  PeBuilder b = TwoSections();
  a.Imports(kImportRva, {{"KERNEL32.dll", {ByName(1, "CreateFileW"), ByName(3, "WriteFile")}},
                         {"USER32.dll", {ByName(7, "MessageBoxW")}}});
  // ReadFile sits between two functions that A also has. A match by position would report
  // WriteFile as changed and a row only in B, whereas the match by name gives the single line
  // checked.
  b.Imports(kImportRva, {{"KERNEL32.dll",
                          {ByName(1, "CreateFileW"), ByName(2, "ReadFile"), ByName(3, "WriteFile")}},
                         {"USER32.dll", {ByName(7, "MessageBoxW")}}});
  EXPECT_THAT(LinesUnder(Compare(a, b), "imports"),
              ElementsAre("imports[KERNEL32.dll].functions[ReadFile] only in B"));
}

TEST(Comparison, ModulesOnlyInOneFileAreOneRowEach) {
  PeBuilder a = TwoSections();
  PeBuilder b = TwoSections();
  a.Imports(kImportRva, {{"KERNEL32.dll", {ByName(1, "CreateFileW")}},
                         {"ADVAPI32.dll", {ByName(4, "RegOpenKeyW")}},
                         {"USER32.dll", {ByName(7, "MessageBoxW")}}});
  // USER32.dll is at a different position in each list and is still matched. The WS2_32.dll
  // function has ordinal 23 and no name.
  b.Imports(kImportRva, {{"KERNEL32.dll", {ByName(1, "CreateFileW")}},
                         {"USER32.dll", {ByName(7, "MessageBoxW")}},
                         {"WS2_32.dll", {{23, 0, {}}}}});
  EXPECT_THAT(LinesUnder(Compare(a, b), "imports"),
              ElementsAre("imports[ADVAPI32.dll] only in A", "imports[WS2_32.dll] only in B"));
}

TEST(Comparison, ExportsAreMatchedByOrdinalAndName) {
  PeBuilder a = TwoSections();
  PeBuilder b = TwoSections();
  // Ordinals count from the base 1, so Beta at index 1 is ordinal 2 and Gamma at index 2 is
  // ordinal 3. Beta's address changes from 0x1020 to 0x1030, and the path names an export as
  // ordinal/name.
  a.Exports(kImportRva, {1, {0x1010, 0x1020}, {{"Alpha", 0}, {"Beta", 1}}, {}});
  b.Exports(kImportRva, {1, {0x1010, 0x1030, 0x1040}, {{"Alpha", 0}, {"Beta", 1}, {"Gamma", 2}}, {}});
  EXPECT_THAT(LinesUnder(Compare(a, b), "exports"),
              ElementsAre("exports[2/Beta].rva changed", "exports[3/Gamma] only in B"));
}

TEST(Comparison, SectionBodiesTellHowManyBytesDifferAndWhere) {
  PeBuilder a = TwoSections();
  PeBuilder b = TwoSections();
  // This changes body bytes 0x10, 0x200 and 0x201: 3 differing bytes, with First and Last counted
  // from the body start, while OffsetA is the body's file offset in A.
  b.SetBytes(0x400 + 0x10, {0xCC}).SetBytes(0x400 + 0x200, {0x90, 0x90});
  const std::vector<Difference> differences = Compare(a, b);
  ASSERT_THAT(Lines(differences), ElementsAre("sections[.text].body changed"));
  const Difference& body = differences.back();
  ASSERT_TRUE(body.Body);
  EXPECT_EQ(body.Body->DifferingBytes, 3u);
  EXPECT_EQ(body.Body->First, 0x10u);
  EXPECT_EQ(body.Body->Last, 0x201u);
  EXPECT_EQ(body.OffsetA, 0x400u);
  // A changed byte anywhere changes the digests and the computed checksum, not the stored one.
  EXPECT_THAT(LinesUnder(differences, "hashes"),
              ElementsAre("hashes.md5 changed", "hashes.sha1 changed", "hashes.sha256 changed",
                          "hashes.computed_checksum changed"));
}

TEST(Comparison, ARepeatedSectionNameIsMatchedByItsOccurrence) {
  // Two sections named .text that differ only in the second's flags; "#2" in the path names the
  // second occurrence.
  const auto build = [](std::uint32_t secondCharacteristics) {
    PeBuilder pe = PeBuilder::Pe32();
    pe.AddLaidOutSection(".text", 0x1000, 0x200).AddLaidOutSection(".text", 0x1000, 0x200,
                                                                   secondCharacteristics);
    return pe;
  };
  EXPECT_THAT(Lines(Compare(build(0x60000020), build(0xC0000040))),
              ElementsAre("sections[.text#2].Characteristics changed"));
}

TEST(Comparison, ARefusedLoadIsComparedAsFarAsBothLoaded) {
  PeBuilder a = TwoSections();
  PeBuilder b = TwoSections();
  b.Magic(0x0107);  // a ROM image: the load stops after the file header
  // What A loaded beyond B shows as "only in A", and B's extra load messages show as "only in B".
  // The file header loaded in both and is equal, so it is absent from the list.
  const std::vector<std::string> lines = Lines(Compare(a, b));
  EXPECT_THAT(lines, ::testing::Contains("file.kind changed"));
  EXPECT_THAT(lines, ::testing::Contains("optional_header only in A"));
  EXPECT_THAT(lines, ::testing::Contains(::testing::AllOf(::testing::StartsWith("file.messages["),
                                                         ::testing::EndsWith("only in B"))));
  EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::StartsWith("file_header"))));
}

// Large lists are matched through an index: one changed row among a hundred thousand is one
// difference.
TEST(Comparison, OneChangeInALargeTableIsOneDifference) {
  // 100000 rows keyed by id, where only the row whose id equals changed has value 1. The rows are
  // reversed so that they are not in id order. describe(100001) changes no row and describe(4242)
  // changes one, giving a single difference.
  const auto describe = [](std::uint64_t changed) {
    ReportTable table;
    table.Key = "rows";
    table.Columns = {{"id", "id", true}, {"value", "value", false}};
    for (std::uint64_t i = 0; i < 100000; ++i) {
      table.Rows.push_back({{ReportValue::Decimal(i), ReportValue::Hex(i == changed ? 1 : 0)}, {}, {}});
    }
    std::reverse(table.Rows.begin(), table.Rows.end());
    ReportSection section;
    section.Key = "big";
    section.Tables.push_back(std::move(table));
    return std::vector<ReportSection>{std::move(section)};
  };
  EXPECT_THAT(Lines(CompareDescriptions(describe(100001), describe(4242))),
              ElementsAre("big.rows[4242].value changed"));
}

TEST(Comparison, AStopThatDiffersIsADifference) {
  ReportSection a;
  a.Key = "relocations";
  ReportSection b = a;
  // The sections match in every field, and only B stopped; that alone is a difference.
  b.Stopped = ReportStop{"block size 0 at 0x2000", 0x2000};
  EXPECT_THAT(Lines(CompareDescriptions({a}, {b})), ElementsAre("relocations.stopped changed"));
}

// A flood of modules stops at the module limit, and the comparison says so in the dump's words.
TEST(Comparison, AnImportListingStoppedAtTheModuleLimitSaysSo) {
  const MemoryByteSource flood(testing::ImportModuleFlood(70000));
  const std::vector<ReportSection> described = DescribeImage(ReadImage(flood), flood);
  const auto imports = std::find_if(described.begin(), described.end(),
                                     [](const ReportSection& s) { return s.Key == "imports"; });
  ASSERT_NE(imports, described.end());
  ASSERT_TRUE(imports->Stopped);
  // 70000 modules less the 65536 listed leaves the 4464 in the message.
  EXPECT_EQ(imports->Stopped->Reason,
            "Listing stopped after 65536 modules, the most it lists; 4464 more modules not listed");
}

// The window's comparison: A's description beside the same differences, the section bodies counted
// by the progress, and a stop the progress asks for told as an incomplete comparison.
TEST(Comparison, AComparisonOfFilesCountsItsBodiesAndStopsWhenAsked) {
  PeBuilder a = TwoSections();
  PeBuilder b = TwoSections();
  b.SetBytes(0x400 + 0x10, {0xCC});
  const MemoryByteSource fileA(a.Build());
  const MemoryByteSource fileB(b.Build());
  std::uint64_t lastDone = 0;
  std::uint64_t lastTotal = 0;
  // The callback gets the bytes compared so far and the total, and returning true lets the
  // comparison go on.
  const ImageComparison whole =
      CompareFiles(fileA, fileB, [&](std::uint64_t done, std::uint64_t total) {
        lastDone = done;
        lastTotal = total;
        return true;
      });
  EXPECT_TRUE(whole.Complete);
  // 0x1000 + 0x3000 = 0x4000, the total of the two raw sizes.
  EXPECT_EQ(lastTotal, 0x1000u + 0x3000u);  // the raw data of .text and .idata
  EXPECT_EQ(lastDone, lastTotal);
  ASSERT_FALSE(whole.DescriptionA.empty());
  EXPECT_EQ(whole.DescriptionA.front().Key, "file");
  EXPECT_EQ(AllLines(whole.Differences), AllLines(Compare(a, b)));

  // A callback that returns false stops the run: Complete is false, and the body byte changed at
  // 0x410 gives no difference under sections.
  const ImageComparison stopped =
      CompareFiles(fileA, fileB, [](std::uint64_t, std::uint64_t) { return false; });
  EXPECT_FALSE(stopped.Complete);
  EXPECT_THAT(LinesUnder(stopped.Differences, "sections"), IsEmpty());
}

// Where both files have a hole, nothing is read; a byte that one file holds in the other's hole
// still differs, whichever file holds it.
TEST(Comparison, SparseBodiesDifferWhereEitherFileHoldsData) {
  constexpr std::uint32_t kBodyOffset = 0x400;
  constexpr std::uint32_t kBodySize = 16u << 20;
  PeBuilder pe = PeBuilder::Pe32Plus();
  pe.AddSection({".sparse", kBodySize, 0x1000, kBodySize, kBodyOffset});
  const std::vector<std::uint8_t> headers = pe.Build();
  const std::filesystem::path folder = ::testing::TempDir();
  // Writes the headers, then resize_file extends the file to the end of the 16 MiB body without
  // writing the bytes between. One byte is put at position within the body. The inner scope closes
  // the first stream before the resize.
  const auto write = [&](const char* name, std::uint64_t position, char byte) {
    const std::filesystem::path path = folder / name;
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(headers.data()),
                static_cast<std::streamsize>(headers.size()));
    }
    std::filesystem::resize_file(path, std::uint64_t{kBodyOffset} + kBodySize);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(kBodyOffset + position));
    out.put(byte);
    return path;
  };
  // A holds 0x11 at 9 MiB and B holds 0x22 at 5 MiB + 7, each where the other file has only the
  // extended zeros. That gives 2 differing bytes, the first at 5242887 and the last at 9437184.
  const auto fileA = OpenFileReadOnly(write("sparse_a.dll", 9u << 20, 0x11));
  const auto fileB = OpenFileReadOnly(write("sparse_b.dll", (5u << 20) + 7, 0x22));
  ASSERT_TRUE(fileA && fileB);
  const std::vector<Difference> differences =
      CompareImages(ReadImage(*fileA), *fileA, ReadImage(*fileB), *fileB);
  ASSERT_THAT(Lines(differences), ElementsAre("sections[.sparse].body changed"));
  ASSERT_TRUE(differences.back().Body);
  EXPECT_EQ(differences.back().Body->DifferingBytes, 2u);
  EXPECT_EQ(differences.back().Body->First, (5u << 20) + 7);
  EXPECT_EQ(differences.back().Body->Last, 9u << 20);
}

}  // namespace
}  // namespace zentara
