#include "fields/field_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;

const FieldSpec& Field(const std::string& name) {
  for (const FieldSpec& fieldSpec : HeaderFieldTable()) {
    if (fieldSpec.ControlName == name) return fieldSpec;
  }
  throw std::runtime_error("no field " + name);
}

std::uint64_t Loaded(const PeBuilder& pe, const std::string& name) {
  const MemoryByteSource source(pe.Build());
  return LoadedFieldValue(ReadImage(source).Image, Field(name));
}

TEST(FieldTable, ConversionOrder) {
  std::vector<std::string> names;
  for (const FieldSpec& fieldSpec : HeaderFieldTable()) names.push_back(fieldSpec.ControlName);
  const std::vector<std::string> headerRows = {"EdLastPage",
                                               "EdPages",
                                               "EdSizeHd",
                                               "EdMinRam",
                                               "EdMaxRam",
                                               "Ed_SS",
                                               "Ed_SP",
                                               "Ed_IP",
                                               "Ed_CS",
                                               "LabelFileSize",
                                               "EdMachine",
                                               "EdSections",
                                               "EdDateStamp",
                                               "EdSymbolTable",
                                               "EdSymbols",
                                               "EdSizeOptHd",
                                               "EdChar",
                                               "EdMagic",
                                               "EdMajorLinker",
                                               "EdMinorLinker",
                                               "EdCode",
                                               "EdInitData",
                                               "EdUnInitData",
                                               "EdEntryPoint",
                                               "LabelFileoffset",
                                               "EdBaseCode",
                                               "EdBaseData",
                                               "EdImageBase",
                                               "EdSectionAlign",
                                               "EdFileAlign",
                                               "EdMajorOS",
                                               "EdMinorOS",
                                               "EdMajorImage",
                                               "EdMinorImage",
                                               "EdMajorSubsystem",
                                               "EdMinorSubsystem",
                                               "EdWin32Version",
                                               "EdSizeImage",
                                               "EdWin32SizeHd",
                                               "EdCheckSum",
                                               "EdSubsystem",
                                               "EdDLLChar",
                                               "EdStackRes",
                                               "EdStackCom",
                                               "EdHeapRes",
                                               "EdHeapCom",
                                               "EdLoaderFlags",
                                               "EdRva",
                                               "EditExpVA",
                                               "EditExpSize",
                                               "EditNumFunc",
                                               "EditNumNames",
                                               "LabelExpFileOffset",
                                               "EditImpVA",
                                               "EditImpSize",
                                               "LabelImpFileOffset"};
  ASSERT_EQ(names.size(), headerRows.size() + 48);
  EXPECT_EQ(std::vector(names.begin(), names.begin() + headerRows.size()), headerRows);
  EXPECT_EQ(names[headerRows.size()], "EditDDTEXP_RVA");
  EXPECT_EQ(names[headerRows.size() + 15], "EditDDTNOT_RVA");
  EXPECT_EQ(names[headerRows.size() + 16], "EditDDTEXP_SIZE");
  EXPECT_EQ(names[headerRows.size() + 47], "EditDDTNOT_FO");
  EXPECT_EQ(std::set(names.begin(), names.end()).size(), names.size());
}

TEST(FieldTable, ClassesDecideDigitsAndParseWidth) {
  EXPECT_EQ(Field("EdMajorLinker").Class, FieldClass::Byte8);
  EXPECT_EQ(Field("EdDateStamp").Class, FieldClass::Wide);
  EXPECT_EQ(Field("EdDLLChar").Class, FieldClass::Word16);
  EXPECT_EQ(Field("LabelFileSize").Class, FieldClass::FileSize);
  EXPECT_EQ(Field("EditDDTSEC_FO").Class, FieldClass::Wide);
  // Only the program writes labels and dump boxes; they are never checked or saved.
  for (const FieldSpec& fieldSpec : HeaderFieldTable()) {
    if (fieldSpec.IsLabel || fieldSpec.Page == FieldPage::DirectoryDump) {
      EXPECT_FALSE(fieldSpec.Validated) << fieldSpec.ControlName;
      EXPECT_FALSE(fieldSpec.Saved) << fieldSpec.ControlName;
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
