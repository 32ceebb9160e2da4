#include "fields/field_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;

const FieldDefinition& Field(const std::string& name) {
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    if (fieldDefinition.ControlName == name) return fieldDefinition;
  }
  throw std::runtime_error("no field " + name);
}

std::uint64_t Loaded(const PeBuilder& pe, const std::string& name) {
  const MemoryByteSource source(pe.Build());
  return LoadedFieldValue(ReadImage(source).Image, Field(name));
}

// The pass converts page by page in the order of the tabs, so the MZ rows, the only ones a file
// without a PE header has, come first.
TEST(FieldTable, ConversionGoesPageByPage) {
  const auto table = HeaderFieldTable();
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const auto& a, const auto& b) { return a.Page < b.Page; }));
}

// Every field of the MZ, file and optional headers is converted and saved exactly once, in the
// order its bytes lie in the file.
TEST(FieldTable, EveryHeaderFieldOnceInLayoutOrder) {
  std::vector<HeaderField> converted;
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    if (fieldDefinition.Source != ValueSource::Header) continue;
    EXPECT_TRUE(fieldDefinition.Saved) << fieldDefinition.ControlName;
    converted.push_back(fieldDefinition.Field);
  }
  const auto filePosition = [](HeaderField field) {
    return std::pair(LayoutOf(field).Part, LayoutOf(field).Pe32.Offset);
  };
  const auto outOfOrder = std::adjacent_find(
      converted.begin(), converted.end(),
      [&](HeaderField a, HeaderField b) { return filePosition(a) >= filePosition(b); });
  EXPECT_TRUE(outOfOrder == converted.end())
      << LayoutOf(*outOfOrder).PublishedName << " out of file order, or converted twice";
  std::set<HeaderField> headerFields;
  for (const HeaderFieldLayout& layout : kHeaderFieldLayouts) {
    if (layout.Part != HeaderPart::SectionHeader) headerFields.insert(layout.Field);
  }
  EXPECT_EQ(std::set(converted.begin(), converted.end()), headerFields);
}

// Beside the header fields, Save writes the two halves of data-directory entries 0 and 1, each
// from one box.
TEST(FieldTable, SavedDirectoryEntriesOnceEach) {
  std::multiset<std::pair<ValueSource, int>> saved;
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    if (fieldDefinition.Saved && fieldDefinition.Source != ValueSource::Header) {
      saved.insert({fieldDefinition.Source, fieldDefinition.Directory});
    }
  }
  EXPECT_EQ(saved, (std::multiset<std::pair<ValueSource, int>>{{ValueSource::DirectoryRva, 0},
                                                               {ValueSource::DirectorySize, 0},
                                                               {ValueSource::DirectoryRva, 1},
                                                               {ValueSource::DirectorySize, 1}}));
}

// The dump page converts all sixteen addresses, then all sizes, then all file offsets, each
// column in directory order.
TEST(FieldTable, DumpPageColumnByColumn) {
  constexpr ValueSource kColumns[] = {ValueSource::DirectoryRva, ValueSource::DirectorySize,
                                      ValueSource::DirectoryFileOffset};
  std::size_t box = 0;
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    if (fieldDefinition.Page != FieldPage::DirectoryDump) continue;
    SCOPED_TRACE(fieldDefinition.ControlName);
    ASSERT_LT(box, std::size(kColumns) * kDataDirectoryCount);
    EXPECT_EQ(fieldDefinition.Source, kColumns[box / kDataDirectoryCount]);
    EXPECT_EQ(fieldDefinition.Directory, box % kDataDirectoryCount);
    ++box;
  }
  EXPECT_EQ(box, std::size(kColumns) * kDataDirectoryCount);
}

TEST(FieldTable, ControlNamesAreUnique) {
  std::set<std::string> names;
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    EXPECT_TRUE(names.insert(fieldDefinition.ControlName).second) << fieldDefinition.ControlName;
  }
}

TEST(FieldTable, ClassesRolesAndTypingLimits) {
  EXPECT_EQ(Field("EdMajorLinker").Class, FieldClass::Byte8);
  EXPECT_EQ(Field("EdDateStamp").Class, FieldClass::Wide);
  EXPECT_EQ(Field("EdDLLChar").Class, FieldClass::Word16);
  EXPECT_EQ(Field("LabelFileSize").Class, FieldClass::FileSize);
  EXPECT_EQ(Field("EditDDTSEC_FO").Class, FieldClass::Wide);
  // Only the program writes labels and dump boxes; they are never checked or saved.
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    if (fieldDefinition.IsLabel || fieldDefinition.Page == FieldPage::DirectoryDump) {
      EXPECT_FALSE(fieldDefinition.Validated) << fieldDefinition.ControlName;
      EXPECT_FALSE(fieldDefinition.Saved) << fieldDefinition.ControlName;
    }
  }
  EXPECT_TRUE(Field("EditNumFunc").Validated);
  EXPECT_FALSE(Field("EditNumFunc").Saved);
  EXPECT_TRUE(Field("EdSizeOptHd").ReadOnly);
  EXPECT_TRUE(Field("EdSizeOptHd").Saved);
  EXPECT_EQ(Field("EdImageBase").MaxLength, 20);
  EXPECT_EQ(Field("EdMinorLinker").MaxLength, 3);
}

TEST(FieldTable, LoadedValues) {
  const PeBuilder pe32plus = PeBuilder::Pe32Plus()
                                 .ImageBase(0xFFFFFFFFFFFF0000ULL)
                                 .SetOptional(24, 4, 0x12345678)  // low half of ImageBase
                                 .AddLaidOutSection(".text", 0x100, 0x200);
  EXPECT_EQ(Loaded(pe32plus, "EdBaseData"), 0u);
  EXPECT_EQ(Loaded(pe32plus, "EdImageBase"), 0xFFFFFFFF12345678ULL);

  // NumberOfRvaAndSizes 0: the export and import boxes show 0, the dump page the header's entries.
  const PeBuilder noDirectories = PeBuilder::Pe32()
                                      .AddLaidOutSection(".text", 0x100, 0x200)
                                      .Directory(0, 0x1000, 0x40)
                                      .Directory(2, 0x1010, 0x20)
                                      .NumberOfRvaAndSizes(0);
  EXPECT_EQ(Loaded(noDirectories, "EditExpVA"), 0u);
  EXPECT_EQ(Loaded(noDirectories, "EditDDTEXP_RVA"), 0u);
  EXPECT_EQ(Loaded(noDirectories, "LabelExpFileOffset"), 0u);
  EXPECT_EQ(Loaded(noDirectories, "EditDDTRES_RVA"), 0x1010u);
  EXPECT_EQ(Loaded(noDirectories, "EditDDTRES_FO"), 0x410u);

  // An export RVA in no section: the header row shows the RVA as its offset, the dump page 0.
  PeBuilder stray =
      PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Directory(0, 0x300, 40);
  stray.SetU32(0x300 + 20, 12).SetU32(0x300 + 24, 10);
  EXPECT_EQ(Loaded(stray, "LabelExpFileOffset"), 0x300u);
  EXPECT_EQ(Loaded(stray, "EditDDTEXP_FO"), 0u);
  EXPECT_EQ(Loaded(stray, "EditNumFunc"), 12u);
  EXPECT_EQ(Loaded(stray, "EditNumNames"), 10u);
  EXPECT_EQ(Loaded(stray.Directory(0, 0x300, 24), "EditNumNames"), 0u);  // beyond the copy
  EXPECT_EQ(Loaded(stray, "LabelFileSize"), 0x600u);
}

}  // namespace
}  // namespace zentara
