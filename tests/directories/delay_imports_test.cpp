/*
 * Builds images whose delay-load directory lists two modules, in the RVA form and, for PE32 only,
 * in the older VA form, and checks ReadDelayImports' modules and functions and the report
 * DescribeDelayImports builds. Each module's functions come from its import name table, each
 * paired with its slot in the import address table. A fault in the descriptor list stops the list
 * after the modules already read, while a fault within one descriptor stops only that module.
 */
#include "directories/delay_imports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::DelayImportLayout;
using testing::ImportModuleContent;
using testing::kRdata;
using testing::kRdataEnd;
using testing::kRdataFile;
using testing::Opened;
using testing::PeBuilder;
using testing::TwoSections;

// USER32 imports one function by hint and name and one by ordinal 7, so both kinds of name-table
// entry are read.
const std::vector<ImportModuleContent> kModules = {
    {"USER32.dll", {{std::nullopt, 0x1A2, "MessageBoxW"}, {7, 0, ""}}},
    {"SHELL32.dll", {{std::nullopt, 3, "ShellExecuteW"}}},
};

TEST(DelayImports, ModulesAndFunctionsOfTheRvaAndTheVaForm) {
  for (const bool pe32Plus : {false, true}) {
    // The old form stores 32-bit VAs: it has no room for a PE32+ image's addresses.
    for (const bool vaForm : {false, !pe32Plus}) {
      SCOPED_TRACE(std::string(pe32Plus ? "PE32+" : "PE32") + (vaForm ? ", VAs" : ", RVAs"));
      DelayImportLayout layout;
      const Opened opened(TwoSections(pe32Plus).DelayImports(kRdata, kModules, vaForm, &layout));
      const std::optional<DelayImports> imports = ReadDelayImports(opened.Image, opened.File);
      ASSERT_TRUE(imports);
      EXPECT_FALSE(imports->Stopped);
      ASSERT_EQ(imports->Modules.size(), 2u);
      const DelayImportModule& user = imports->Modules[0];
      EXPECT_FALSE(user.Stopped);
      EXPECT_EQ(user.UsesRvas(), !vaForm);
      EXPECT_EQ(user.Name, "USER32.dll");
      EXPECT_EQ(user.FileOffset, kRdataFile);
      ASSERT_EQ(user.Functions.size(), 2u);
      EXPECT_EQ(user.Functions[0].Name, "MessageBoxW");
      EXPECT_EQ(user.Functions[0].Hint, 0x1A2);
      EXPECT_FALSE(user.Functions[0].Ordinal);
      EXPECT_EQ(user.Functions[0].IatRva, layout.Modules[0].AddressTable);
      EXPECT_EQ(user.Functions[1].Ordinal, 7u);
      // Slots are pointer-sized, so the second function's IAT slot is 4 bytes past the first in
      // PE32 and 8 in PE32+.
      EXPECT_EQ(user.Functions[1].IatRva, layout.Modules[0].AddressTable + (pe32Plus ? 8 : 4));
      // SlotOffset is the file offset of the function's slot in the import name table, not in the
      // address table.
      EXPECT_EQ(user.Functions[1].SlotOffset,
                kRdataFile + layout.Modules[0].NameTable - kRdata + (pe32Plus ? 8 : 4));
      EXPECT_EQ(imports->Modules[1].Name, "SHELL32.dll");
      EXPECT_EQ(imports->Modules[1].Functions[0].Name, "ShellExecuteW");

      const std::optional<ReportSection> report = DescribeDelayImports(opened.Image, opened.File);
      ASSERT_TRUE(report);
      EXPECT_EQ(report->Key, "delay_imports");
      const ReportRow& row = report->Tables[0].Rows[0];
      // The DLL name is reported as raw bytes, and the form as the text VA or RVA.
      EXPECT_EQ(row.Cells[0], ReportValue::Bytes("USER32.dll"));
      EXPECT_EQ(row.Cells[1], ReportValue::Text(vaForm ? "VA" : "RVA"));
      EXPECT_EQ(row.FileOffset, kRdataFile);
      const ReportTable& functions = row.Details[0].Tables[0];
      // An ordinal import has no name and no hint, so those two cells are Absent.
      EXPECT_EQ(
          functions.Rows[1].Cells,
          (std::vector{ReportValue::Absent(), ReportValue::Absent(), ReportValue::Decimal(7),
                       ReportValue::Hex(layout.Modules[0].AddressTable + (pe32Plus ? 8 : 4))}));
    }
  }
}

TEST(DelayImports, NoneWithoutADirectory) {
  const Opened none(TwoSections());
  EXPECT_FALSE(ReadDelayImports(none.Image, none.File));
}

TEST(DelayImports, AFaultyListOrTableKeepsWhatWasReadBeforeItsStop) {
  // USER32's descriptor with one field replaced.
  const auto withField = [](std::uint32_t offset, std::uint32_t value) {
    DelayImportLayout layout;
    PeBuilder pe = TwoSections().DelayImports(kRdata, kModules, false, &layout);
    // Offsets are within the 32-byte descriptor: 0 holds its attributes, 4 the DLL name and 16 the
    // import name table; zeroing the attributes switches it to the VA form.
    pe.SetU32AtRva(kRdata + offset, value);
    return pe;
  };
  // Descriptors that fill the section to its end without a zero one.
  PeBuilder endless = TwoSections();
  // From kRdata + 0x1000 to kRdata + 0x3000 that is 0x2000 / 32 = 256 descriptors, each with a
  // nonzero first field so none reads as the terminator; their name fields stay zero, giving each
  // module the no-section stop.
  for (std::uint32_t at = 0x1000; at < 0x3000; at += 32) endless.SetU32AtRva(kRdata + at, 1);
  // The directory states 32 bytes, yet all 256 descriptors are read: the list ends at its zero
  // descriptor or the section's raw end, not at the stated size.
  endless.Directory(13, kRdata + 0x1000, 32);
  const struct {
    const char* What;
    PeBuilder Pe;
    std::size_t Modules;
    std::optional<std::string> Stop;
    std::optional<std::uint64_t> At;
    std::optional<std::string> ModuleStop;  // of the first module
  } cases[] = {
      {"a directory that no section holds", TwoSections().Directory(13, 0x9000, 64), 0,
       "No section holds the delay-load directory's address", std::nullopt, std::nullopt},
      {"descriptors without their zero one", std::move(endless), 256,
       "The descriptors run past the raw data of their section or the end of the file before "
       "their zero descriptor",
       kRdataFile + 0x3000, "No section holds the name's address"},
      {"a name that no section holds", withField(4, 0x9000), 2, std::nullopt, std::nullopt,
       "No section holds the name's address"},
      {"a VA below the image base", withField(0, 0), 2, std::nullopt, std::nullopt,
       "The DLL name's address lies outside the image"},
      {"a name table that no section holds", withField(16, 0x9000), 2, std::nullopt, std::nullopt,
       "No section holds the import name table"},
      {"a name table without its zero before the section's end",
       withField(16, kRdataEnd - 4).SetU32AtRva(kRdataEnd - 4, 0x80000001), 2, std::nullopt,
       std::nullopt,
       "The import name table runs past the raw data of its section or the end of the file"},
  };
  // In the VA-form case a zero name address lies below the image base and so outside the image.
  // The name-table case puts a nonzero entry in the section's last 4 bytes, so no zero entry ends
  // the table before the section does.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<DelayImports> imports = ReadDelayImports(opened.Image, opened.File);
    ASSERT_TRUE(imports);
    EXPECT_EQ(imports->Modules.size(), c.Modules);
    ASSERT_EQ(imports->Stopped.has_value(), c.Stop.has_value());
    if (c.Stop) {
      EXPECT_EQ(imports->Stopped->Reason, *c.Stop);
      EXPECT_EQ(imports->Stopped->FileOffset, c.At);
    }
    // Module faults leave the list itself unstopped, and the report carries the same reason in the
    // module row's detail.
    if (c.ModuleStop) {
      ASSERT_FALSE(imports->Modules.empty());
      ASSERT_TRUE(imports->Modules[0].Stopped);
      EXPECT_EQ(imports->Modules[0].Stopped->Reason, *c.ModuleStop);
      const std::optional<ReportSection> report = DescribeDelayImports(opened.Image, opened.File);
      ASSERT_TRUE(report);
      EXPECT_EQ(report->Tables[0].Rows[0].Details[0].Stopped->Reason, *c.ModuleStop);
    }
  }
}

}  // namespace
}  // namespace zentara
