#include "directories/import_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::ImportFunctionContent;
using testing::ImportLayout;
using testing::ImportModuleContent;
using testing::Opened;
using testing::PeBuilder;
using testing::TwoSections;

constexpr const char* kIlt = "Functions Imported from ILT ( Import Lookup Table )";
constexpr const char* kIat = "Functions Imported from IAT ( Import Address Table )";
// .text at RVA 0x1000 (file 0x400), .idata at RVA 0x2000 (file 0x1400).
constexpr std::uint32_t kDirectoryRva = 0x2000;

// A loaded file with the source it was loaded from.
ImportFunctionContent ByName(std::uint16_t hint, std::string name) {
  return {std::nullopt, hint, std::move(name)};
}
ImportFunctionContent ByOrdinal(std::uint16_t ordinal) { return {ordinal, 0, {}}; }

// Every module's name, as the import page lists them once scrolled to the end.
std::vector<std::string> ModuleNames(ImportModuleCatalog catalog) {
  catalog.CountFurther(std::numeric_limits<std::size_t>::max());
  std::vector<std::string> names;
  for (std::size_t k = 0; k < catalog.Counted(); ++k) names.push_back(catalog.Row(k).Name);
  return names;
}

std::vector<std::string> ModuleNames(const Opened& opened) {
  return ModuleNames(ImportModuleCatalog(opened.Image, opened.File));
}

// Each function row as its two cells, "caption|index".
std::vector<std::string> Cells(const ImportFunctionList& list) {
  std::vector<std::string> cells;
  for (const ImportFunctionRow& row : list.Rows) {
    cells.push_back(ImportFunctionCellText(row, ImportFunctionColumn::ImportedFunction) + "|" +
                    ImportFunctionCellText(row, ImportFunctionColumn::Index));
  }
  return cells;
}

const char* Status(const ImportFunctionList& list) {
  const char* text = ImportStatusText(list.Source);
  return text ? text : "(unchanged)";
}

class ImportRows : public ::testing::TestWithParam<bool> {
 protected:
  PeBuilder Pe() const { return TwoSections(GetParam(), {.Name = ".idata"}, 0x1000); }
  std::uint32_t EntrySize() const { return GetParam() ? 8 : 4; }
  // Writes lookup entry n of the table at `table`.
  void SetEntry(PeBuilder& pe, std::uint32_t table, std::uint32_t n, std::uint64_t entry) const {
    if (GetParam()) {
      pe.SetU64AtRva(table + 8 * n, entry);
    } else {
      pe.SetU32AtRva(table + 4 * n, static_cast<std::uint32_t>(entry));
    }
  }
  std::uint64_t OrdinalFlag() const { return GetParam() ? 1ULL << 63 : 1ULL << 31; }
};

TEST_P(ImportRows, ModulesAndTheirFunctionsFromTheLookupTable) {
  Opened opened(Pe().Imports(kDirectoryRva,
                             {{"KERNEL32.dll", {ByName(0x11A, "ExitProcess"), ByOrdinal(0x10)}},
                              {"WS2_32.dll", {ByOrdinal(0x1A3), ByName(2, "send")}}}));
  const auto modules = TakeImportModules(opened.Image, opened.File);
  ASSERT_TRUE(modules);
  EXPECT_EQ(ModuleNames(*modules), (std::vector<std::string>{"KERNEL32.dll", "WS2_32.dll"}));
  EXPECT_EQ(ImportModuleCellText(modules->Row(0), ImportModuleColumn::Count), "");
  EXPECT_TRUE(opened.Image.ImportUnavailable);
  EXPECT_FALSE(TakeImportModules(opened.Image, opened.File));

  const ImportFunctionList kernel = ListImportFunctions(opened.Image, opened.File, 0);
  EXPECT_EQ(Cells(kernel), (std::vector<std::string>{"ExitProcess|011A", "10 (Ordinal) |"}));
  EXPECT_STREQ(Status(kernel), kIlt);
  const ImportFunctionList sockets = ListImportFunctions(opened.Image, opened.File, 1);
  EXPECT_EQ(Cells(sockets), (std::vector<std::string>{"1A3 (Ordinal) |", "send|0002"}));
  EXPECT_EQ(sockets.Rows[0].Ordinal, 0x1A3);
}

TEST_P(ImportRows, WithoutLookupTableFromTheAddressTable) {
  ImportModuleContent module{"USER32.dll", {ByName(5, "MessageBoxA")}};
  module.WithLookupTable = false;
  Opened opened(Pe().Imports(kDirectoryRva, {module}));
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  EXPECT_EQ(Cells(list), (std::vector<std::string>{"MessageBoxA|0005"}));
  EXPECT_STREQ(Status(list), kIat);
}

// Every way the lookup table fails before its first row leads to the address table.
struct FallbackCase {
  const char* Name;
  std::function<void(PeBuilder&, const ImportLayout::Module&, std::uint32_t entrySize)> Break;
};

class LookupFallback : public ::testing::TestWithParam<std::tuple<bool, FallbackCase>> {};

TEST_P(LookupFallback, ListsTheAddressTable) {
  const bool pe32Plus = std::get<0>(GetParam());
  ImportLayout layout;
  PeBuilder pe =
      TwoSections(pe32Plus, {.Name = ".idata"}, 0x1000)
          .Imports(kDirectoryRva, {{"A.dll", {ByName(1, "One"), ByName(2, "Two")}}}, &layout);
  // The address table as bound: different names, so the source shows.
  pe.SetU32AtRva(layout.Modules[0].AddressTable, layout.Modules[0].HintNames[1]);
  std::get<1>(GetParam()).Break(pe, layout.Modules[0], pe32Plus ? 8 : 4);
  Opened opened(pe);
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  EXPECT_EQ(Cells(list), (std::vector<std::string>{"Two|0002", "Two|0002"}));
  EXPECT_STREQ(Status(list), kIat);
}

INSTANTIATE_TEST_SUITE_P(
    Imports, LookupFallback,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(
            FallbackCase{"StartsWithZero", [](PeBuilder& pe, const ImportLayout::Module& m,
                                              std::uint32_t) { pe.SetU64AtRva(m.LookupTable, 0); }},
            FallbackCase{"FirstEntryBeyondTheFile",
                         [](PeBuilder& pe, const ImportLayout::Module& m, std::uint32_t) {
                           pe.SetU32AtRva(m.LookupTable, 0x7FFF0000);
                         }},
            FallbackCase{"TableAtTheEndOfTheFile",
                         [](PeBuilder& pe, const ImportLayout::Module& m, std::uint32_t) {
                           pe.FileSize(0x4400);                   // the end of .idata's raw data
                           pe.SetU32AtRva(m.Descriptor, 0x4FFC);  // file offset 0x43FC
                         }},
            FallbackCase{"TableInNoSectionBeyondTheFile",
                         [](PeBuilder& pe, const ImportLayout::Module& m, std::uint32_t) {
                           pe.SetU32AtRva(m.Descriptor, 0x00F00000);
                         }})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) ? "Pe32Plus" : "Pe32") +
             std::get<1>(info.param).Name;
    });

TEST_P(ImportRows, UnresolvedEntryAfterRowsKeepsThemWithoutStatus) {
  ImportLayout layout;
  PeBuilder pe = Pe().Imports(
      kDirectoryRva, {{"A.dll", {ByName(1, "One"), ByOrdinal(7), ByName(3, "Three")}}}, &layout);
  SetEntry(pe, layout.Modules[0].LookupTable, 2, 0x7FFF0000);
  Opened opened(pe);
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  EXPECT_EQ(Cells(list), (std::vector<std::string>{"One|0001", "07 (Ordinal) |"}));
  EXPECT_EQ(list.Source, ImportSource::None);
  ImportModuleRow module{"A.dll", std::nullopt};
  NoteListing(module, list);
  EXPECT_EQ(ImportModuleCellText(module, ImportModuleColumn::Count), "");
}

TEST_P(ImportRows, UnresolvedEntryEndsTheAddressTableWithStatus) {
  ImportModuleContent moduleContent{"A.dll", {ByName(1, "One"), ByName(2, "Two")}};
  moduleContent.WithLookupTable = false;
  ImportLayout layout;
  PeBuilder pe = Pe().Imports(kDirectoryRva, {moduleContent}, &layout);
  SetEntry(pe, layout.Modules[0].AddressTable, 0, 0x7FFF0000);
  Opened opened(pe);
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  EXPECT_TRUE(list.Rows.empty());
  EXPECT_STREQ(Status(list), kIat);
  ImportModuleRow module{"A.dll", std::nullopt};
  NoteListing(module, list);
  EXPECT_EQ(ImportModuleCellText(module, ImportModuleColumn::Count), "0000");
}

// An address table beyond the file, or in its last four bytes, lists nothing and leaves the status
// text as it was.
TEST_P(ImportRows, AddressTableAtTheEndListsNothingAndLeavesTheStatus) {
  ImportModuleContent moduleContent{"A.dll", {ByName(1, "One")}};
  moduleContent.WithLookupTable = false;
  ImportLayout layout;
  PeBuilder pe = Pe().Imports(kDirectoryRva, {moduleContent}, &layout);
  pe.FileSize(0x4400);  // the end of .idata's raw data, RVA 0x5000
  for (const std::uint32_t table : {0x00F00000u, 0x4FFCu}) {
    pe.SetU32AtRva(layout.Modules[0].Descriptor + 16, table);
    Opened opened(pe);
    const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
    EXPECT_TRUE(list.Rows.empty()) << table;
    EXPECT_EQ(list.Source, ImportSource::None) << table;
  }
}

TEST_P(ImportRows, ModuleWalkEnds) {
  ImportLayout layout;
  PeBuilder pe = Pe().Imports(kDirectoryRva,
                              {{"A.dll", {ByOrdinal(1)}},
                               {"B.dll", {ByOrdinal(1)}},
                               {"C.dll", {ByOrdinal(1)}},
                               {"D.dll", {ByOrdinal(1)}}},
                              &layout);
  pe.SetU32AtRva(layout.Modules[0].Descriptor, 0);       // OriginalFirstThunk 0 goes on
  pe.SetU32AtRva(layout.Modules[2].Descriptor + 12, 0);  // Name 0 ends the walk
  Opened opened(pe);
  EXPECT_EQ(ModuleNames(opened), (std::vector<std::string>{"A.dll", "B.dll"}));

  PeBuilder noAddressTable = pe;
  noAddressTable.SetU32AtRva(layout.Modules[2].Descriptor + 12, layout.Modules[2].Name);
  noAddressTable.SetU32AtRva(layout.Modules[1].Descriptor + 16, 0);  // FirstThunk 0 ends it
  Opened second(noAddressTable);
  EXPECT_EQ(ModuleNames(second), (std::vector<std::string>{"A.dll"}));
}

TEST_P(ImportRows, ModuleNamesAreCutAt63Characters) {
  const std::string longName(70, 'm');
  Opened opened(Pe().Imports(kDirectoryRva, {{longName, {ByOrdinal(1)}}}));
  EXPECT_EQ(ModuleNames(opened), (std::vector<std::string>{longName.substr(0, 63)}));
}

TEST_P(ImportRows, FunctionNamesAreCutAt127Characters) {
  const std::string longName(130, 'f');
  Opened opened(Pe().Imports(kDirectoryRva, {{"A.dll", {ByName(9, longName)}}}));
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  ASSERT_EQ(list.Rows.size(), 1u);
  EXPECT_EQ(list.Rows[0].Name, longName.substr(0, 127));
}

// A table without its closing zero stops after 65536 entries; the count then has five digits.
TEST_P(ImportRows, LookupTableWithoutEndStopsAt65536) {
  ImportLayout layout;
  PeBuilder pe = Pe().Imports(kDirectoryRva, {{"A.dll", {ByOrdinal(1)}}}, &layout);
  const std::uint32_t table = 0x10000;  // in no section: read at its RVA
  pe.SetU32AtRva(layout.Modules[0].Descriptor, table);
  std::vector<std::uint8_t> entries(EntrySize() * 65537, 0);
  for (std::size_t n = 0; n < 65537; ++n) {
    const std::uint64_t entry = OrdinalFlag() | (n & 0xFFFF);
    for (std::uint32_t b = 0; b < EntrySize(); ++b) {
      entries[n * EntrySize() + b] = static_cast<std::uint8_t>(entry >> (8 * b));
    }
  }
  pe.SetBytes(table, entries);
  Opened opened(pe);
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  EXPECT_EQ(list.Rows.size(), 65536u);
  EXPECT_STREQ(Status(list), kIlt);
  ImportModuleRow module{"A.dll", std::nullopt};
  NoteListing(module, list);
  EXPECT_EQ(ImportModuleCellText(module, ImportModuleColumn::Count), "10000");
}

// Module 2, then 1, then 2 again: each listing shows only its module's rows, and a module's
// "Count" keeps the value of its first completed listing.
TEST_P(ImportRows, CountKeepsTheFirstListing) {
  ImportLayout layout;
  PeBuilder pe = Pe().Imports(
      kDirectoryRva,
      {{"A.dll", {ByName(1, "One")}}, {"B.dll", {ByName(2, "Two"), ByName(3, "Three")}}}, &layout);
  Opened opened(pe);
  const auto catalog = TakeImportModules(opened.Image, opened.File);
  std::vector<ImportModuleRow> modules = {catalog->Row(0), catalog->Row(1)};
  for (const std::size_t k : {1, 0, 1}) {
    const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, k);
    NoteListing(modules[k], list);
    EXPECT_EQ(list.Rows.size(), k == 0 ? 1u : 2u);
  }
  EXPECT_EQ(ImportModuleCellText(modules[0], ImportModuleColumn::Count), "0001");
  EXPECT_EQ(ImportModuleCellText(modules[1], ImportModuleColumn::Count), "0002");
  // A later listing with another result leaves a filled cell alone.
  NoteListing(modules[1], ImportFunctionList{{}, ImportSource::Iat});
  EXPECT_EQ(ImportModuleCellText(modules[1], ImportModuleColumn::Count), "0002");
}

// A hint/name entry in no section keeps the delta of the entry before it.
TEST_P(ImportRows, RunningDeltaCarriesOver) {
  ImportLayout layout;
  PeBuilder pe =
      Pe().Imports(kDirectoryRva, {{"A.dll", {ByName(1, "One"), ByName(2, "Two")}}}, &layout);
  // Put "Far" at file offset 0x6000 and point entry 1 at 0x6000 + 0xC00, an RVA in no section.
  pe.SetU16(0x6000, 0x33).SetText(0x6002, std::string("Far\0", 4));
  SetEntry(pe, layout.Modules[0].LookupTable, 1, 0x6C00);
  Opened opened(pe);
  EXPECT_EQ(Cells(ListImportFunctions(opened.Image, opened.File, 0)),
            (std::vector<std::string>{"One|0001", "Far|0033"}));
}

// A section whose raw data lies above its address still maps its names.
TEST_P(ImportRows, RawDataAboveTheAddressMaps) {
  PeBuilder pe = GetParam() ? PeBuilder::Pe32Plus() : PeBuilder::Pe32();
  pe.SectionAlignment(0x200).FileAlignment(0x200);
  pe.AddSection({".idata", 0x1000, 0x400, 0x1000, 0x800});
  Opened opened(pe.Imports(0x400, {{"A.dll", {ByName(1, "One")}}}));
  EXPECT_EQ(ModuleNames(opened), (std::vector<std::string>{"A.dll"}));
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  EXPECT_EQ(Cells(list), (std::vector<std::string>{"One|0001"}));
  EXPECT_STREQ(Status(list), kIlt);
}

TEST_P(ImportRows, NothingToBuildWithoutDirectory) {
  Opened opened(Pe());
  EXPECT_TRUE(opened.Image.ImportUnavailable);
  EXPECT_FALSE(TakeImportModules(opened.Image, opened.File));
  EXPECT_TRUE(ModuleNames(opened).empty());
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, ImportRows, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Pe32Plus" : "Pe32"; });

// A PE32+ entry with bit 63 set imports by ordinal; one whose upper half is not zero but whose
// bit 63 is clear cannot be resolved.
TEST(WideImportEntries, UpperBitsWithoutOrdinalFlagCannotBeResolved) {
  ImportLayout layout;
  PeBuilder pe =
      TwoSections(true, {.Name = ".idata"}, 0x1000)
          .Imports(kDirectoryRva, {{"A.dll", {ByName(1, "One"), ByName(2, "Two")}}}, &layout);
  pe.SetU64AtRva(layout.Modules[0].LookupTable + 8, (1ULL << 32) | layout.Modules[0].HintNames[1]);
  pe.SetU64AtRva(layout.Modules[0].AddressTable, 0x8000000000000042ULL);
  Opened opened(pe);
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  EXPECT_EQ(Cells(list), (std::vector<std::string>{"One|0001"}));
  EXPECT_EQ(list.Source, ImportSource::None);
  // Without a lookup table the address table is listed, where bit 63 makes an ordinal.
  pe.SetU32AtRva(layout.Modules[0].Descriptor, 0);
  const Opened withoutLookupTable(pe);
  EXPECT_EQ(Cells(ListImportFunctions(withoutLookupTable.Image, withoutLookupTable.File, 0)),
            (std::vector<std::string>{"42 (Ordinal) |", "Two|0002"}));
}

// Names and hints cut by the end of the file show the bytes that could be read.
TEST(ImportRowsCutByEndOfFile, ShowWhatCouldBeRead) {
  ImportLayout layout;
  PeBuilder pe = TwoSections(false, {.Name = ".idata"}, 0x1000)
                     .Imports(kDirectoryRva, {{"A.dll", {ByName(0x4241, "Name")}}}, &layout);
  const std::uint32_t hintName = layout.Modules[0].HintNames[0];
  pe.SetU32AtRva(layout.Modules[0].Descriptor + 12, hintName + 2);  // module name: "Name"
  for (const auto& [end, module, cells] :
       std::vector<std::tuple<std::uint32_t, std::string, std::string>>{
           {hintName + 5, "Nam", "Nam|4241"},
           {hintName + 2, "", "|4241"},
           {hintName + 1, "", "|0041"}}) {
    pe.FileSize(pe.FileOffsetOf(end));
    Opened opened(pe);
    EXPECT_EQ(ModuleNames(opened), (std::vector<std::string>{module}));
    EXPECT_EQ(Cells(ListImportFunctions(opened.Image, opened.File, 0)),
              (std::vector<std::string>{cells}));
  }
}

// Tables that loop or point into each other: defined rows, and every walk ends.
TEST(HostileImports, SelfReferencingTablesEnd) {
  ImportLayout layout;
  PeBuilder pe = TwoSections(false, {.Name = ".idata"}, 0x1000)
                     .Imports(kDirectoryRva, {{"A.dll", {ByName(1, "One")}}}, &layout);
  const ImportLayout::Module& module = layout.Modules[0];
  // The lookup table is the descriptor table, whose first entry (OriginalFirstThunk) points at
  // itself as a hint/name entry; the table goes on through the descriptor's other fields.
  pe.SetU32AtRva(module.Descriptor, module.Descriptor);
  Opened opened(pe);
  const ImportFunctionList list = ListImportFunctions(opened.Image, opened.File, 0);
  ASSERT_FALSE(list.Rows.empty());
  EXPECT_LE(list.Rows.size(), 65536u);
  EXPECT_EQ(list.Rows[0].Hint, kDirectoryRva & 0xFFFF);
}

TEST(HostileImports, DescriptorsRunningToTheEndOfTheFile) {
  // Non-zero descriptors up to the end of the file: the walk ends where the file does.
  PeBuilder pe = TwoSections(true, {.Name = ".idata"}, 0x1000);
  pe.Directory(1, 0x2000, 20);
  pe.SetBytesAtRva(0x2000, std::vector<std::uint8_t>(0x3000, 0x41));
  pe.FileSize(0x1400 + 0x3000);
  Opened opened(pe);
  const std::vector<std::string> names = ModuleNames(opened);
  EXPECT_EQ(names.size(), 0x3000u / 20);
  EXPECT_EQ(names[0], "");  // 0x41414141 lies beyond the file
}

}  // namespace
}  // namespace zentara
