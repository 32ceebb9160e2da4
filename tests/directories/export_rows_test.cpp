#include "directories/export_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::ExportContent;
using testing::ExportLayout;
using testing::PeBuilder;
using testing::TwoSections;

// .text at RVA 0x1000 (file 0x400), .rdata at RVA 0x2000 (file 0x1400): delta 0xC00 for both.
constexpr std::uint32_t kDirectoryRva = 0x2000;

LoadedImage Load(const PeBuilder& pe) { return ReadImage(MemoryByteSource(pe.Build())).Image; }

// The list as the export page builds it, owning the bytes its rows view.
ExportList ListOf(const PeBuilder& pe) {
  LoadedImage image = Load(pe);
  return TakeExportList(image).value_or(ExportList{});
}

std::string HexText(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The four cells of every row, in column order.
using Cells = std::vector<std::string>;
std::vector<Cells> CellsOf(const ExportList& list) {
  std::vector<Cells> cells;
  for (const ExportRow& row : list.Rows) {
    cells.push_back({ExportCellText(row, ExportColumn::FunctionName),
                     ExportCellText(row, ExportColumn::EntryPointRva),
                     ExportCellText(row, ExportColumn::EntryPointFileOffset),
                     ExportCellText(row, ExportColumn::Ordinal)});
  }
  return cells;
}

class ExportRows : public ::testing::TestWithParam<bool> {
 protected:
  PeBuilder Pe() const { return TwoSections(GetParam(), {}, 0x1000); }
};

TEST_P(ExportRows, ListsEveryEntryInTableOrderWithItsCells) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010, 0x1020, 0x1030};
  exportContent.Names = {{"Gamma", 2}, {"Alpha", 0}};
  LoadedImage image = Load(Pe().Exports(kDirectoryRva, exportContent));
  const std::optional<ExportList> list = TakeExportList(image);
  ASSERT_TRUE(list);
  EXPECT_EQ(CellsOf(*list), (std::vector<Cells>{{"Alpha", "00001010", "00000410", "0001"},
                                                {"", "00001020", "00000420", "0002"},
                                                {"Gamma", "00001030", "00000430", "0003"}}));
  EXPECT_FALSE(list->Rows[1].Name);
  EXPECT_EQ(list->Rows[2].Ordinal, 3u);
  EXPECT_EQ(list->Rows[2].FileOffset, 0x430u);
}

TEST_P(ExportRows, BuildsOnceAndReleasesTheCopy) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010};
  LoadedImage image = Load(Pe().Exports(kDirectoryRva, exportContent));
  ASSERT_TRUE(image.ExportDirectory);
  EXPECT_TRUE(TakeExportList(image));
  EXPECT_TRUE(image.ExportUnavailable);
  EXPECT_FALSE(image.ExportDirectory);
  EXPECT_FALSE(TakeExportList(image));
}

TEST_P(ExportRows, NothingToBuildWithoutDirectory) {
  LoadedImage image = Load(Pe());
  int visited = 0;
  VisitExportRows(image, [&](const ExportRow&) { ++visited; });
  EXPECT_EQ(visited, 0);
  EXPECT_FALSE(TakeExportList(image));
}

TEST_P(ExportRows, NoFunctionsCountsAsBuilt) {
  LoadedImage image = Load(Pe().Exports(kDirectoryRva, ExportContent{}));
  const auto list = TakeExportList(image);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->Rows.empty());
  EXPECT_TRUE(image.ExportUnavailable);
}

TEST_P(ExportRows, EmptySlotKeepsTheOrdinalsOfLaterRows) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010, 0x1020, 0x1030, 0, 0x1050};
  exportContent.Names = {{"Fifth", 4}};
  const ExportList list = ListOf(Pe().Exports(kDirectoryRva, exportContent));
  ASSERT_EQ(list.Rows.size(), 4u);
  EXPECT_EQ(CellsOf(list).back(), (Cells{"Fifth", "00001050", "00000450", "0005"}));
}

TEST_P(ExportRows, OrdinalHasAtLeastFourDigitsAndWraps) {
  ExportContent exportContent;
  exportContent.Base = 0xFFFFFFFF;
  exportContent.Functions = {0x1010, 0x1020};
  const ExportList list = ListOf(Pe().Exports(kDirectoryRva, exportContent));
  ASSERT_EQ(list.Rows.size(), 2u);
  EXPECT_EQ(ExportCellText(list.Rows[0], ExportColumn::Ordinal), "FFFFFFFF");
  EXPECT_EQ(ExportCellText(list.Rows[1], ExportColumn::Ordinal), "0000");
}

TEST_P(ExportRows, ForwarderInsideTheDirectoryButNotAtItsEnd) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010, 0, 0};
  exportContent.Forwarders = {{1, "NTDLL.RtlAllocateHeap"}};
  ExportLayout layout;
  PeBuilder pe = Pe().Exports(kDirectoryRva, exportContent, &layout);
  const std::uint32_t end = layout.Rva + layout.Size;
  pe.SetU32AtRva(layout.AddressOfFunctions + 8, end);
  const ExportList list = ListOf(pe);
  ASSERT_EQ(list.Rows.size(), 3u);
  const std::uint32_t forwarder = layout.ForwarderRvas[0];
  EXPECT_EQ(ExportCellText(list.Rows[1], ExportColumn::EntryPointFileOffset),
            HexText(forwarder - 0xC00) + "  Forwarder -> NTDLL.RtlAllocateHeap");
  EXPECT_EQ(list.Rows[1].Forwarder, "NTDLL.RtlAllocateHeap");
  EXPECT_EQ(ExportCellText(list.Rows[2], ExportColumn::EntryPointFileOffset), HexText(end - 0xC00));
  EXPECT_FALSE(list.Rows[2].Forwarder);
}

TEST_P(ExportRows, LaterNameForOneEntryWins) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010, 0x1020};
  exportContent.Names = {{"First", 1}, {"Other", 0}, {"Second", 1}};
  const ExportList list = ListOf(Pe().Exports(kDirectoryRva, exportContent));
  ASSERT_EQ(list.Rows.size(), 2u);
  EXPECT_EQ(list.Rows[0].Name, "Other");
  EXPECT_EQ(list.Rows[1].Name, "Second");
}

// The address table must end inside the directory: at its end it lists, one byte beyond it
// lists nothing.
TEST_P(ExportRows, FunctionTableBoundEmptiesTheList) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010, 0x1020};
  ExportLayout layout;
  PeBuilder pe = Pe().Exports(kDirectoryRva, exportContent, &layout);
  const std::uint32_t tableEnd = layout.AddressOfFunctions + 8 - layout.Rva;
  EXPECT_EQ(ListOf(pe.Directory(0, layout.Rva, tableEnd)).Rows.size(), 2u);
  LoadedImage cut = Load(pe.Directory(0, layout.Rva, tableEnd - 1));
  const auto list = TakeExportList(cut);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->Rows.empty());
  EXPECT_TRUE(cut.ExportUnavailable);
  EXPECT_FALSE(cut.ExportDirectory);
}

TEST_P(ExportRows, FunctionTableBeforeTheDirectoryListsNothing) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010};
  ExportLayout layout;
  PeBuilder pe = Pe().Exports(kDirectoryRva, exportContent, &layout);
  pe.SetU32AtRva(layout.Rva + 28, layout.Rva - 4);
  EXPECT_TRUE(ListOf(pe).Rows.empty());
}

// Overlapping sections: the last one in table order that holds an entry gives its delta; an entry
// that no section holds keeps the delta of the row before (0 before the first row).
TEST_P(ExportRows, SectionDeltaOfLastContainingSectionCarriedOver) {
  PeBuilder pe = GetParam() ? PeBuilder::Pe32Plus() : PeBuilder::Pe32();
  pe.SectionAlignment(0x200).FileAlignment(0x200);
  pe.AddSection({".a", 0x1000, 0x1000, 0x1000, 0x400});
  pe.AddSection({".b", 0x800, 0x1000, 0x800, 0x1800});    // overlaps .a at its start
  pe.AddSection({".c", 0x3000, 0x2000, 0x3000, 0x2000});  // holds the directory
  ExportContent exportContent;
  exportContent.Functions = {0x9000, 0x1100, 0x1900, 0x9000};
  pe.Exports(0x2000, exportContent);
  const ExportList list = ListOf(pe);
  ASSERT_EQ(list.Rows.size(), 4u);
  EXPECT_EQ(list.Rows[0].FileOffset, 0x9000u);  // no section, no row before: delta 0
  EXPECT_EQ(list.Rows[1].FileOffset, 0x1100u - 0x1000 + 0x1800);  // .b, the later match
  EXPECT_EQ(list.Rows[2].FileOffset, 0x1900u - 0x1000 + 0x400);   // only .a
  EXPECT_EQ(list.Rows[3].FileOffset, 0x9000u - 0x1000 + 0x400);   // delta of the row before
}

TEST_P(ExportRows, NamesOnlyBelowIndex65535) {
  ExportContent exportContent;
  exportContent.Functions.assign(0x10001, 0x1010);
  exportContent.Names = {{"Below", 0xFFFE}, {"Limit", 0xFFFF}};
  const ExportList list = ListOf(Pe().Exports(kDirectoryRva, exportContent));
  ASSERT_EQ(list.Rows.size(), 0x10001u);
  EXPECT_EQ(list.Rows[0xFFFE].Name, "Below");
  EXPECT_FALSE(list.Rows[0xFFFF].Name);
  EXPECT_EQ(ExportCellText(list.Rows[0x10000], ExportColumn::Ordinal), "10001");
}

TEST_P(ExportRows, NoNamesAtAll) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010, 0x1020};
  const ExportList list = ListOf(Pe().Exports(kDirectoryRva, exportContent));
  ASSERT_EQ(list.Rows.size(), 2u);
  EXPECT_FALSE(list.Rows[0].Name);
}

// The reference the lists must agree with: for every entry, scan the whole ordinal table and
// keep the last name that refers to it.
std::vector<std::optional<std::string>> QuadraticNames(const ExportContent& exportContent) {
  std::vector<std::optional<std::string>> names(exportContent.Functions.size());
  for (std::size_t i = 0; i < names.size() && i < 0xFFFF; ++i) {
    for (const ExportContent::Name& name : exportContent.Names) {
      if (name.Index == i) names[i] = name.Text;
    }
  }
  return names;
}

TEST_P(ExportRows, NameMappingAgreesWithTheFullScan) {
  std::mt19937 random(5);
  ExportContent exportContent;
  exportContent.Functions.assign(300, 0x1010);
  for (int k = 0; k < 400; ++k) {
    // Indexes up to 350 also name entries past the table, which must name nothing.
    exportContent.Names.push_back(
        {"n" + std::to_string(k), static_cast<std::uint16_t>(random() % 350)});
  }
  const ExportList list = ListOf(Pe().Exports(kDirectoryRva, exportContent));
  const auto expected = QuadraticNames(exportContent);
  ASSERT_EQ(list.Rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list.Rows[i].Name, expected[i]) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, ExportRows, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Pe32Plus" : "Pe32"; });

// Malformed directories: every case lists defined rows, reads nothing outside the copy and ends.
struct HostileCase {
  const char* Name;
  // Changes the laid-out directory; returns the builder to load.
  std::function<void(PeBuilder&, const ExportLayout&)> Break;
  std::vector<std::optional<std::string>> Names;  // of every row
};

class HostileExports : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileExports, ListDefinedRows) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010, 0x1020};
  exportContent.Names = {{"Alpha", 0}, {"Beta", 1}};
  ExportLayout layout;
  PeBuilder pe = TwoSections(false, {}, 0x1000).Exports(kDirectoryRva, exportContent, &layout);
  GetParam().Break(pe, layout);
  const ExportList list = ListOf(pe);
  std::vector<std::optional<std::string>> names;
  for (const ExportRow& row : list.Rows) {
    names.push_back(row.Name ? std::optional<std::string>(*row.Name) : std::nullopt);
  }
  EXPECT_EQ(names, GetParam().Names);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, HostileExports,
    ::testing::Values(
        HostileCase{"NamePointerOutsideTheCopy",
                    [](PeBuilder& pe, const ExportLayout& at) {
                      pe.SetU32AtRva(at.AddressOfNames, 0x1000);
                      pe.SetU32AtRva(at.AddressOfNames + 4, at.Rva + at.Size);
                    },
                    {"", ""}},
        HostileCase{"NamePointerTableOutsideTheCopy",
                    [](PeBuilder& pe, const ExportLayout& at) {
                      pe.SetU32AtRva(at.Rva + 32, at.Rva + at.Size - 4);
                    },
                    {"", ""}},
        HostileCase{"OrdinalTableOutsideTheCopy",
                    [](PeBuilder& pe, const ExportLayout& at) {
                      pe.SetU32AtRva(at.Rva + 36, at.Rva + at.Size);
                    },
                    {std::nullopt, std::nullopt}},
        HostileCase{"OrdinalTableBeforeTheCopyReachesIntoIt",
                    [](PeBuilder& pe, const ExportLayout& at) {
                      // Slot 0 lies before the directory, slot 1 is its first word (0).
                      pe.SetU32AtRva(at.Rva + 36, at.Rva - 2);
                    },
                    {"Beta", std::nullopt}},
        HostileCase{"NameWithoutNulEndsAtTheCopyEnd",
                    [](PeBuilder& pe, const ExportLayout& at) {
                      pe.SetText(pe.FileOffsetOf(at.NameRvas[1]), "BetaXYZ");  // over the NUL
                      pe.Directory(0, at.Rva, at.NameRvas[1] + 6 - at.Rva);
                    },
                    {"Alpha", "BetaXY"}},
        HostileCase{"TablesPointIntoEachOther",
                    [](PeBuilder& pe, const ExportLayout& at) {
                      // The ordinal table is the address table: entry 0x1010 names nothing,
                      // its high word 0 names entry 0 from slot 1; the name slots point at the
                      // directory header.
                      pe.SetU32AtRva(at.Rva + 36, at.AddressOfFunctions);
                      pe.SetU32AtRva(at.AddressOfNames + 4, at.Rva + 16);
                    },
                    {"\x01", std::nullopt}},
        HostileCase{
            "HugeNameCountWithinTheFile",
            [](PeBuilder& pe, const ExportLayout& at) { pe.SetU32AtRva(at.Rva + 24, 0xFFFFFFFF); },
            // The later ordinal slots read the names, which index no entry.
            {"Alpha", "Beta"}},
        HostileCase{"ZeroNameCount",
                    [](PeBuilder& pe, const ExportLayout& at) { pe.SetU32AtRva(at.Rva + 24, 0); },
                    {std::nullopt, std::nullopt}}),
    [](const auto& info) { return info.param.Name; });

// A directory that claims far more than the file holds: the copy keeps what the file had, the
// rest reads as zero, and the walks end with the file's bytes.
TEST(ExportRowsCutByEndOfFile, ListsWhatTheFileHolds) {
  ExportContent exportContent;
  exportContent.Functions = {0x1010, 0x1020};
  exportContent.Names = {{"Alpha", 0}, {"Beta", 1}};
  ExportLayout layout;
  PeBuilder pe = TwoSections(true, {}, 0x1000).Exports(kDirectoryRva, exportContent, &layout);
  pe.Directory(0, kDirectoryRva, 0x7FFF0000);
  pe.SetU32AtRva(layout.Rva + 20, 0x1FFF0000);           // NumberOfFunctions
  pe.SetU32AtRva(layout.Rva + 24, 0xFFFFFFFF);           // NumberOfNames
  pe.FileSize(pe.FileOffsetOf(layout.NameRvas[1]) + 2);  // "Be", then the end of the file
  LoadedImage image = Load(pe);
  ASSERT_TRUE(image.ExportDirectory);
  const std::optional<ExportList> list = TakeExportList(image);
  ASSERT_TRUE(list);
  ASSERT_GE(list->Rows.size(), 2u);
  EXPECT_EQ(list->Rows[0].Name, "");  // named by the last ordinal slot, whose name slot is zero
  EXPECT_EQ(list->Rows[1].Name, "Be");
}

}  // namespace
}  // namespace zentara
