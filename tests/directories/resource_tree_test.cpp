/*
 * Tests the reader that walks a PE resource directory into a flat list of leaves, and the report
 * built from it. Each test lays out an image with a .text and a .rsrc section through PeBuilder.
 * The tree comes either from ResourceContent entries or from tables written byte by byte with
 * Table and DataEntry. The test then reads it with ReadResourceTree and, where the report matters,
 * DescribeResources. Leaves are compared as type/name/language strings, and file offsets are
 * checked by mapping RVAs into .rsrc. A broken tree must still yield the leaves read before the
 * fault, plus a Stopped reason and the offset where the walk ended.
 */
#include "directories/resources/resource_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "directories/resources/resource_report.h"
#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::Opened;
using testing::PeBuilder;
using testing::ResourceContent;
using testing::ResourceLayout;
using testing::SecondSection;
using testing::TwoSections;

// .text at RVA 0x1000 (file 0x400), .rsrc at RVA 0x2000 (file 0x600, 0x2000 bytes).
const SecondSection kRsrcSection{".rsrc", 0x2000, 0x2000};
// RVA of the root; any RVA r inside .rsrc lies at file offset r - kRsrc + kRsrcFile, so RVA 0x2F00
// maps to 0x1500.
constexpr std::uint32_t kRsrc = 0x2000;
constexpr std::uint64_t kRsrcFile = 0x600;
// High bit of an entry's target, as the PE format defines it: set, the low 31 bits are a
// subdirectory table's offset from the root; clear, they are a data entry's offset. In a name
// field the same bit marks a string name.
constexpr std::uint32_t kSubdirectory = 0x80000000;

// One level of a leaf's path: '-' when the level is absent, the name in quotes when the ID is a
// string, otherwise the number in decimal.
std::string IdText(const std::optional<ResourceId>& id) {
  if (!id) return "-";
  return id->Name ? "'" + *id->Name + "'" : std::to_string(id->Number);
}

// Type 3, name 1, language 0x409 reads "3/1/1033".
std::string LeafText(const ResourceLeaf& leaf) {
  return IdText(leaf.Type) + "/" + IdText(leaf.Name) + "/" + IdText(leaf.Language);
}

// Keeps the tree's own order, which the tests compare with the order the entries were written.
std::vector<std::string> LeafTexts(const ResourceTree& tree) {
  std::vector<std::string> texts;
  for (const ResourceLeaf& leaf : tree.Leaves) texts.push_back(LeafText(leaf));
  return texts;
}

TEST(ResourceTree, EveryLeafWithItsPathAndWhereItsDataLies) {
  // Each entry is type, name, language, data bytes and code page; a zero number with a UTF-16
  // string makes that level a named one.
  const std::vector<ResourceContent> leaves{
      {{3, {}}, {1, {}}, 0x0409, {1, 2, 3, 4}, 1252},
      {{3, {}}, {2, {}}, 0x0409, {5, 6}, 0},
      {{3, {}}, {2, {}}, 0x0407, {7}, 0},
      {{14, {}}, {1, {}}, 0x0409, std::vector<std::uint8_t>(20, 0xAA), 0},
      {{0, u"MYDATA"}, {0, u"Gr\u00FC\u00DFe \U0001F600"}, 0, {9, 9, 9}, 65001},
      {{300, {}}, {7, {}}, 0x0411, {8}, 0},
  };
  ResourceLayout layout;
  // The builder writes the tree at kRsrc and records in layout the RVA of each data entry and each
  // data block, indexed like the leaves.
  Opened opened(TwoSections(true, kRsrcSection).Resources(kRsrc, leaves, &layout));
  const std::optional<ResourceTree> tree = ReadResourceTree(opened.Image, opened.File);
  ASSERT_TRUE(tree);
  EXPECT_FALSE(tree->Stopped);
  EXPECT_EQ(tree->FileOffset, kRsrcFile);
  // Languages print in decimal: 0x0409 is 1033, 0x0407 is 1031 and 0x0411 is 1041. String names
  // come back as UTF-8, including a character outside the BMP.
  EXPECT_THAT(LeafTexts(*tree),
              ::testing::ElementsAre("3/1/1033", "3/2/1033", "3/2/1031", "14/1/1033",
                                     "'MYDATA'/'Gr\u00FC\u00DFe \U0001F600'/0", "300/7/1041"));
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    SCOPED_TRACE(i);
    const ResourceLeaf& leaf = tree->Leaves[i];
    // DataRva is the RVA stored in the data entry; both file offsets are RVAs mapped into .rsrc,
    // so a data entry at RVA 0x2100 would lie at 0x700.
    EXPECT_EQ(leaf.DataRva, layout.Data[i]);
    EXPECT_EQ(leaf.Size, leaves[i].Data.size());
    EXPECT_EQ(leaf.CodePage, leaves[i].CodePage);
    EXPECT_EQ(leaf.DataFileOffset, layout.Data[i] - kRsrc + kRsrcFile);
    EXPECT_EQ(leaf.EntryFileOffset, layout.DataEntries[i] - kRsrc + kRsrcFile);
  }
}

TEST(ResourceTree, RowsNameTheStandardTypesAndOpenAtTheData) {
  ResourceLayout layout;
  Opened opened(TwoSections(true, kRsrcSection)
                    .Resources(kRsrc,
                               {{{24, {}}, {1, {}}, 0x0409, {'<', 'a', '/', '>'}, 0},
                                {{0, u"RT_ICON"}, {0, u"X"}, 0, {1}, 0},
                                {{240, {}}, {5, {}}, 0x0409, {1}, 0}},
                               &layout));
  const std::optional<ReportSection> report = DescribeResources(opened.Image, opened.File);
  ASSERT_TRUE(report);
  ASSERT_EQ(report->Tables.size(), 1u);
  const ReportTable& entries = report->Tables[0];
  ASSERT_EQ(entries.Rows.size(), 3u);
  // Cells are type, name, language, data RVA, data size and code page. Type 24 shows as
  // RT_MANIFEST, and the row opens at the data's file offset rather than at the data entry's.
  EXPECT_EQ(entries.Rows[0].Cells,
            (std::vector{ReportValue::Text("RT_MANIFEST"), ReportValue::Decimal(1),
                         ReportValue::Hex(0x409), ReportValue::Hex(layout.Data[0]),
                         ReportValue::Hex(4), ReportValue::Decimal(0)}));
  EXPECT_EQ(entries.Rows[0].FileOffset, layout.Data[0] - kRsrc + kRsrcFile);
  // A type named by a string is its string, whatever it says; other numbers stay numbers.
  EXPECT_EQ(entries.Rows[1].Cells[0], ReportValue::Text("RT_ICON"));
  EXPECT_EQ(entries.Rows[1].Cells[1], ReportValue::Text("X"));
  EXPECT_EQ(entries.Rows[2].Cells[0], ReportValue::Decimal(240));
  // Only the manifest row carries a detail; the RT_ICON row gets none because its type is a string
  // name, not a standard type number.
  ASSERT_EQ(entries.Rows[0].Details.size(), 1u);
  EXPECT_EQ(entries.Rows[0].Details[0].Key, "manifest");
  EXPECT_TRUE(entries.Rows[1].Details.empty());
}

TEST(ResourceTree, NoneWithoutADirectory) {
  // No resource directory means no tree at all. This differs from an unreadable directory, which
  // gives a tree with Stopped set.
  EXPECT_FALSE(ReadResourceTree(Opened(TwoSections(true, kRsrcSection)).Image,
                                Opened(TwoSections(true, kRsrcSection)).File));
  const Opened counted(TwoSections(true, kRsrcSection)
                           .Resources(kRsrc, {{{3, {}}, {1, {}}, 0, {1}, 0}})
                           .NumberOfRvaAndSizes(2));
  EXPECT_FALSE(ReadResourceTree(counted.Image, counted.File));
  EXPECT_FALSE(DescribeResources(counted.Image, counted.File));
}

// Writes a directory table at `rva`: its header with the counts, then the entries given as
// {name or ID, target}.
void Table(PeBuilder& pe, std::uint32_t rva, std::uint16_t named,
           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
  // The header is 16 bytes, with the count of named entries at offset 12 and of ID entries at 14;
  // the first `named` entries must be the named ones.
  pe.SetU16AtRva(rva + 12, named);
  pe.SetU16AtRva(rva + 14, static_cast<std::uint16_t>(entries.size() - named));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entries follow the header at 8 bytes each, name or ID then target, so entry i's target lies
    // at rva + 20 + 8i.
    pe.SetU32AtRva(static_cast<std::uint32_t>(rva + 16 + 8 * i), entries[i].first);
    pe.SetU32AtRva(static_cast<std::uint32_t>(rva + 20 + 8 * i), entries[i].second);
  }
}

// A data entry at `rva` for 4 bytes at RVA 0x2F00.
void DataEntry(PeBuilder& pe, std::uint32_t rva) {
  // Only the data RVA and size are written; RVA 0x2F00 lies inside .rsrc, whose raw data ends at
  // RVA 0x4000.
  pe.SetU32AtRva(rva, 0x2F00);
  pe.SetU32AtRva(rva + 4, 4);
}

// The tree below has one good leaf (RT_ICON 1, language 0x409) before the fault each case adds.
PeBuilder TreeWithOneLeaf(std::uint32_t size) {
  // Root: type 3 goes to +0x100, and type 4 goes to +0x200, where each fault case writes its
  // table. Type 4's target word lies at root + 0x1C. Type 3 leads through name 1 at +0x180 to
  // language 0x409, whose data entry is at +0x1F0. `size` is the size set in data directory slot
  // 2.
  PeBuilder pe = TwoSections(true, kRsrcSection);
  pe.Directory(2, kRsrc, size);
  Table(pe, kRsrc, 0, {{3, kSubdirectory | 0x100}, {4, kSubdirectory | 0x200}});
  Table(pe, kRsrc + 0x100, 0, {{1, kSubdirectory | 0x180}});
  Table(pe, kRsrc + 0x180, 0, {{0x409, 0x1F0}});
  DataEntry(pe, kRsrc + 0x1F0);
  return pe;
}

TEST(ResourceTree, AFaultEndsTheWalkWithItsReasonAfterWhatWasRead) {
  // Builds the one-leaf tree with the given directory size, then lets `write` add the fault.
  const auto fault = [](std::uint32_t size, auto write) {
    PeBuilder pe = TreeWithOneLeaf(size);
    write(pe);
    return pe;
  };
  const struct {
    const char* What;
    PeBuilder Pe;
    const char* Reason;
    std::uint64_t At;  // relative to the root
  } cases[] = {
      {"a type table that is the root",
       fault(0x1000,
             [](PeBuilder& pe) {
               // Type 4's table sends name 1 back to the root, so the stop is at 0x210, the
               // offending entry's place in the table at +0x200.
               Table(pe, kRsrc + 0x200, 0, {{1, kSubdirectory | 0x0}});
             }),
       "A subdirectory refers to its own table or to one above it", 0x210},
      {"a name table that is itself",
       fault(0x1000,
             [](PeBuilder& pe) {
               Table(pe, kRsrc + 0x200, 0, {{1, kSubdirectory | 0x200}});
             }),
       "A subdirectory refers to its own table or to one above it", 0x210},
      {"a language table that refers to the root",
       fault(0x1000,
             [](PeBuilder& pe) {
               // A loop two levels deep: the language table at +0x280 refers to the root, and the
               // stop is at its first entry, 0x290.
               Table(pe, kRsrc + 0x200, 0, {{1, kSubdirectory | 0x280}});
               Table(pe, kRsrc + 0x280, 0, {{0x409, kSubdirectory | 0x0}});
             }),
       "A subdirectory refers to its own table or to one above it", 0x290},
      {"a fourth level",
       fault(0x1000,
             [](PeBuilder& pe) {
               // A language entry that is a subdirectory stops the walk even though its target is
               // new ground, since a leaf may lie no deeper than the language level.
               Table(pe, kRsrc + 0x200, 0, {{1, kSubdirectory | 0x280}});
               Table(pe, kRsrc + 0x280, 0, {{0x409, kSubdirectory | 0x300}});
             }),
       "the tree has three levels", 0x290},
      {"a table past the directory's size",
       fault(0x800, [](PeBuilder& pe) { pe.SetU32AtRva(kRsrc + 0x1C, kSubdirectory | 0x900); }),
       "A directory table lies outside the resource directory", 0x900},
      {"a table past the section's raw data",
       fault(0x10000, [](PeBuilder& pe) { pe.SetU32AtRva(kRsrc + 0x1C, kSubdirectory | 0x2000); }),
       "A directory table lies outside the resource directory", 0x2000},
      {"more entries than the directory holds",
       fault(0x300,
             [](PeBuilder& pe) {
               // Size 0x300 leaves the table at +0x2F0 just room for its 16-byte header. Its
               // 0xFFFF ID entries would start at 0x300, the directory's end, where the stop is
               // reported.
               pe.SetU32AtRva(kRsrc + 0x1C, kSubdirectory | 0x2F0);
               pe.SetU16AtRva(kRsrc + 0x2F0 + 14, 0xFFFF);
             }),
       "declares more entries than the resource directory has room for", 0x300},
      {"a name string that runs past the directory",
       fault(0x300,
             [](PeBuilder& pe) {
               // One named entry whose string lies at +0x2F0; the length word 0x100 asks for 0x100
               // UTF-16 units, far past the 0x300 end.
               Table(pe, kRsrc + 0x200, 1, {{kSubdirectory | 0x2F0, 0x1F0}});
               pe.SetU16AtRva(kRsrc + 0x2F0, 0x100);
             }),
       "A name string runs past the end of the resource directory", 0x2F0},
      {"a data entry past the directory",
       fault(0x300,
             [](PeBuilder& pe) {
               // A target without the subdirectory bit is a data entry, and one at 0x2F8 needs 16
               // bytes where only 8 remain before 0x300.
               Table(pe, kRsrc + 0x200, 0, {{1, 0x2F8}});
             }),
       "A data entry lies outside the resource directory", 0x2F8},
  };
  // Every fault lies under type 4, so the leaf under type 3 is read first and must survive; the
  // report keeps that one row and the same reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Opened opened(c.Pe);
    const std::optional<ResourceTree> tree = ReadResourceTree(opened.Image, opened.File);
    ASSERT_TRUE(tree);
    EXPECT_THAT(LeafTexts(*tree), ::testing::ElementsAre("3/1/1033"));
    ASSERT_TRUE(tree->Stopped);
    EXPECT_THAT(tree->Stopped->Reason, ::testing::HasSubstr(c.Reason));
    // At is relative to the root. In the section-bound case 0x2000 is the first byte past the
    // .rsrc raw data, although the declared size 0x10000 reaches further.
    EXPECT_EQ(tree->Stopped->FileOffset, kRsrcFile + c.At);
    const std::optional<ReportSection> report = DescribeResources(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Stopped->Reason, tree->Stopped->Reason);
    EXPECT_EQ(report->Tables[0].Rows.size(), 1u);
  }
}

TEST(ResourceTree, SharedSubdirectoriesStopOnceTheWalkHasVisitedAsManyEntriesAsFit) {
  // 100 types share one name table, whose 100 names share one language table of 100 entries:
  // a million leaves from 0x1000 bytes, which have room for 512 entries.
  PeBuilder pe = TwoSections(true, kRsrcSection);
  pe.Directory(2, kRsrc, 0x1000);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> types, names, languages;
  // Every type points at the same name table and every name at the same language table. No table
  // is its own ancestor, so the loop check never fires and only the entry budget ends the walk.
  for (std::uint32_t i = 0; i < 100; ++i) {
    types.emplace_back(i + 1, kSubdirectory | 0x400);
    names.emplace_back(i + 1, kSubdirectory | 0x800);
    languages.emplace_back(i + 1, 0xC00);
  }
  Table(pe, kRsrc, 0, types);
  Table(pe, kRsrc + 0x400, 0, names);
  Table(pe, kRsrc + 0x800, 0, languages);
  // All 100 languages share the single data entry at +0xC00.
  DataEntry(pe, kRsrc + 0xC00);
  Opened opened(pe);
  const std::optional<ResourceTree> tree = ReadResourceTree(opened.Image, opened.File);
  ASSERT_TRUE(tree);
  // 512 entries visited: the first type, then five names with 100 languages each and a sixth
  // name with five.
  EXPECT_EQ(tree->Leaves.size(), 505u);
  ASSERT_TRUE(tree->Stopped);
  EXPECT_THAT(tree->Stopped->Reason, ::testing::HasSubstr("as many entries as"));
  // Subdirectory entries count too: 1 + 5 x 101 + 1 + 5 = 512 entries, of which 5 x 100 + 5 = 505
  // are leaves. The stop lies at the next one, the sixth language entry.
  EXPECT_EQ(tree->Stopped->FileOffset, kRsrcFile + 0x800 + 16 + 5 * 8);
}

TEST(ResourceTree, ARootThatNoSectionHoldsIsStated) {
  // Slot 2 points at RVA 0x50000, beyond both sections, so the tree has no leaves and the stop has
  // no file offset to give.
  Opened opened(TwoSections(true, kRsrcSection).Directory(2, 0x50000, 0x100));
  const std::optional<ResourceTree> tree = ReadResourceTree(opened.Image, opened.File);
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->Leaves.empty());
  ASSERT_TRUE(tree->Stopped);
  EXPECT_EQ(tree->Stopped->Reason, "No section holds the resource directory's address");
  EXPECT_FALSE(tree->Stopped->FileOffset);
}

TEST(ResourceTree, ALeafAboveTheLanguageLevelIsListedWithoutWhatItLacks) {
  PeBuilder pe = TwoSections(true, kRsrcSection);
  pe.Directory(2, kRsrc, 0x300);
  // Type 10 targets the data entry straight from the root, and name 7 does so from the name table;
  // the missing levels print as '-' and the walk does not stop.
  Table(pe, kRsrc, 0, {{10, 0x1F0}, {3, kSubdirectory | 0x100}});
  Table(pe, kRsrc + 0x100, 0, {{7, 0x1F0}});
  DataEntry(pe, kRsrc + 0x1F0);
  Opened opened(pe);
  const std::optional<ResourceTree> tree = ReadResourceTree(opened.Image, opened.File);
  ASSERT_TRUE(tree);
  EXPECT_FALSE(tree->Stopped);
  EXPECT_THAT(LeafTexts(*tree), ::testing::ElementsAre("10/-/-", "3/7/-"));
  // The shared data entry's RVA 0x2F00 maps to 0x2F00 - 0x2000 + 0x600 = 0x1500.
  EXPECT_EQ(tree->Leaves[0].DataFileOffset, 0x2F00 - kRsrc + kRsrcFile);
}

}  // namespace
}  // namespace zentara
