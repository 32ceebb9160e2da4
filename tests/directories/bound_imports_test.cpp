/*
 * Checks that ReadBoundImports and DescribeBoundImports read a bound import directory placed
 * either within the headers (kInHeaders) or in .rdata. As laid out by PeBuilder::BoundImports, the
 * directory is a run of 8-byte module descriptors. Each descriptor is followed by its forwarder
 * references and the run ends with a zero descriptor. NUL-terminated names come after it and are
 * found by offsets counted from the directory's start. The tests cover a full read and its report,
 * a missing directory, faults that keep what was read before the stop, and the module and
 * reference limits.
 */
#include "directories/bound_imports.h"

#include <gtest/gtest.h>

#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::BoundImportContent;
using testing::kRdata;
using testing::kRdataEnd;
using testing::kRdataFile;
using testing::Opened;
using testing::PeBuilder;
using testing::RdataOf;
using testing::TwoSections;

// .text at RVA 0x1000 (file 0x400), .rdata at RVA 0x2000 (file 0x600, 0x3000 bytes of raw data
// unless said otherwise); the headers end at 0x400, the section table well before 0x300.
constexpr std::uint32_t kInHeaders = 0x300;

// KERNEL32.dll with two forwarders and USER32.dll with none make four 8-byte entries and a zero
// descriptor, so the names start at offset 40.
const std::vector<BoundImportContent> kModules = {
    {"KERNEL32.dll", 0x5F000000, {{"NTDLL.DLL", 0x5F000001}, {"KERNELBASE.dll", 0x5F000002}}},
    {"USER32.dll", 0x5F000003},
};

TEST(BoundImports, ModulesAndForwardersInTheHeadersOrInASection) {
  // The same checks run with the directory in the headers and in .rdata.
  for (const std::uint32_t rva : {kInHeaders, kRdata}) {
    SCOPED_TRACE(rva);
    const Opened opened(TwoSections().BoundImports(rva, kModules));
    // Within the headers the directory's RVA is also its file offset.
    const std::uint64_t start = rva == kRdata ? kRdataFile : kInHeaders;
    const std::optional<BoundImports> imports = ReadBoundImports(opened.Image, opened.File);
    ASSERT_TRUE(imports);
    EXPECT_FALSE(imports->Stopped);
    EXPECT_EQ(imports->InHeaders, rva == kInHeaders);
    EXPECT_EQ(imports->Place.FileOffset, start);
    ASSERT_EQ(imports->Modules.size(), 2u);
    const BoundModule& kernel = imports->Modules[0];
    EXPECT_EQ(kernel.Name, "KERNEL32.dll");
    EXPECT_EQ(kernel.TimeDateStamp, 0x5F000000u);
    EXPECT_EQ(kernel.OffsetModuleName, 40);  // after four entries and the zero one
    EXPECT_EQ(kernel.NumberOfModuleForwarderRefs, 2);
    EXPECT_EQ(kernel.FileOffset, start);
    ASSERT_EQ(kernel.Forwarders.size(), 2u);
    EXPECT_EQ(kernel.Forwarders[1].Name, "KERNELBASE.dll");
    EXPECT_EQ(kernel.Forwarders[1].TimeDateStamp, 0x5F000002u);
    // The second forwarder comes after the module descriptor and the first forwarder, 16 bytes in.
    EXPECT_EQ(kernel.Forwarders[1].FileOffset, start + 16);
    EXPECT_EQ(imports->Modules[1].Name, "USER32.dll");
    // USER32's descriptor follows the three 8-byte entries of KERNEL32.
    EXPECT_EQ(imports->Modules[1].FileOffset, start + 24);

    const std::optional<ReportSection> report = DescribeBoundImports(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Key, "bound_imports");
    // Fields[1] states whether the directory lies in the headers.
    EXPECT_EQ(report->Fields[1].Value, ReportValue::Flag(rva == kInHeaders));
    const ReportTable& modules = report->Tables[0];
    ASSERT_EQ(modules.Rows.size(), 2u);
    // A module row holds the name, the time stamp, the name offset and the forwarder count.
    EXPECT_EQ(modules.Rows[0].Cells,
              (std::vector{ReportValue::Bytes("KERNEL32.dll"), ReportValue::Hex(0x5F000000),
                           ReportValue::Hex(40), ReportValue::Decimal(2)}));
    const ReportTable& forwarders = modules.Rows[0].Details[0].Tables[0];
    ASSERT_EQ(forwarders.Rows.size(), 2u);
    EXPECT_EQ(forwarders.Rows[0].Cells,
              (std::vector{ReportValue::Bytes("NTDLL.DLL"), ReportValue::Hex(0x5F000001),
                           ReportValue::Hex(53), ReportValue::Hex(0)}));
    EXPECT_EQ(forwarders.Rows[0].FileOffset, start + 8);
  }
}

TEST(BoundImports, NoneWithoutADirectory) {
  const Opened none(TwoSections());
  EXPECT_FALSE(ReadBoundImports(none.Image, none.File));
  // The directory sits at index 11, so counting only 11 entries (0 to 10) leaves it out.
  const Opened uncounted(TwoSections().BoundImports(kInHeaders, kModules).NumberOfRvaAndSizes(11));
  EXPECT_FALSE(DescribeBoundImports(uncounted.Image, uncounted.File));
}

TEST(BoundImports, AFaultyDirectoryKeepsWhatWasReadBeforeItsStop) {
  // Two modules without forwarders: descriptors at 0 and 8, the zero one at 16, names from 24.
  const std::vector<BoundImportContent> two = {{"A.dll", 1}, {"BB.dll", 2}};
  // In these cases, offset kInHeaders + 12 is the second descriptor's name offset and + 14 its
  // forwarder count; the names "A.dll" (6 bytes with NUL) and "BB.dll" (7) start at 24. A name is
  // absent (nullopt) without any stop when its offset or its NUL lies outside the size. With the
  // count set to 100, the slots at 16 and 24 are read as references, and the slot at 32 no longer
  // fits in the 37-byte size.
  const struct {
    const char* What;
    PeBuilder Pe;
    std::size_t Modules;
    std::optional<std::string> Stop;
    std::optional<std::uint64_t> At;
    std::optional<std::string> SecondName;
  } cases[] = {
      {"an address beyond the headers that no section holds",
       TwoSections().Directory(11, 0x9000, 0x40), 0,
       "Neither a section nor the headers hold the bound import directory's address", std::nullopt,
       std::nullopt},
      {"a size that ends before the zero descriptor",
       TwoSections().BoundImports(kInHeaders, two).Directory(11, kInHeaders, 16), 2,
       "The descriptors run past the directory's size before their zero descriptor",
       kInHeaders + 16, std::nullopt},  // the names lie past the size too
      {"descriptors past their section's raw end", TwoSections().BoundImports(kRdataEnd - 8, two),
       1, "The directory runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000, std::nullopt},
      {"a name offset beyond the directory",
       TwoSections().BoundImports(kInHeaders, two).SetU16(kInHeaders + 12, 0xFFFF), 2, std::nullopt,
       std::nullopt, std::nullopt},
      {"a name whose NUL lies past the directory's size",
       TwoSections().BoundImports(kInHeaders, two).Directory(11, kInHeaders, 24 + 6 + 3), 2,
       std::nullopt, std::nullopt, std::nullopt},
      {"a size that ends on the name's NUL",
       TwoSections().BoundImports(kInHeaders, two).Directory(11, kInHeaders, 24 + 6 + 7), 2,
       std::nullopt, std::nullopt, "BB.dll"},
      {"more forwarder references than the directory holds",
       TwoSections().BoundImports(kInHeaders, two).SetU16(kInHeaders + 14, 100), 2,
       "The descriptors run past the directory's size before their zero descriptor",
       kInHeaders + 32, "BB.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<BoundImports> imports = ReadBoundImports(opened.Image, opened.File);
    ASSERT_TRUE(imports);
    ASSERT_EQ(imports->Modules.size(), c.Modules);
    ASSERT_EQ(imports->Stopped.has_value(), c.Stop.has_value());
    if (c.Stop) {
      EXPECT_EQ(imports->Stopped->Reason, *c.Stop);
      EXPECT_EQ(imports->Stopped->FileOffset, c.At);
      const std::optional<ReportSection> report = DescribeBoundImports(opened.Image, opened.File);
      ASSERT_TRUE(report);
      EXPECT_EQ(report->Stopped->Reason, *c.Stop);
    }
    // Only cases that kept both modules can show the second name.
    if (c.Modules == 2) {
      EXPECT_EQ(imports->Modules[1].Name, c.SecondName);
    }
  }
}

TEST(BoundImports, AWalkEndsAtItsLimits) {
  const std::vector<BoundImportContent> manyModules(kMaxBoundImportModules + 1, {"A.dll", 1});
  // RdataOf(0x20000) gives room for every descriptor, so the count limit ends the walk.
  const Opened modules(TwoSections(false, RdataOf(0x20000)).BoundImports(kRdata, manyModules));
  const std::optional<BoundImports> first = ReadBoundImports(modules.Image, modules.File);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Modules.size(), kMaxBoundImportModules);
  ASSERT_TRUE(first->Stopped);
  EXPECT_EQ(first->Stopped->Reason,
            "The directory holds more descriptors than the 4096 that are listed");
  // The stop is at the first descriptor past the limit.
  EXPECT_EQ(first->Stopped->FileOffset, kRdataFile + 8 * kMaxBoundImportModules);

  // Two modules whose references together are one more than are listed.
  const std::vector<std::pair<std::string, std::uint32_t>> references(65535, {"F.dll", 2});
  // 65535 references on A plus 2 on B make 65537, so only B's first reference fits under the limit
  // of 65536.
  const std::vector<BoundImportContent> manyReferences = {
      {"A.dll", 1, references}, {"B.dll", 1, {{"F.dll", 2}, {"F.dll", 3}}}};
  const Opened forwarders(
      TwoSections(false, RdataOf(0x100000)).BoundImports(kRdata, manyReferences));
  const std::optional<BoundImports> second = ReadBoundImports(forwarders.Image, forwarders.File);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->Modules.size(), 2u);
  EXPECT_EQ(second->Modules[1].Forwarders.size(), 1u);
  ASSERT_TRUE(second->Stopped);
  EXPECT_EQ(second->Stopped->Reason,
            "The directory holds more forwarder references than the 65536 that are listed");
  // A's descriptor and 65535 references fill 65536 slots, and B's descriptor and first reference
  // fill two more, which puts B's second reference at slot 65538.
  EXPECT_EQ(second->Stopped->FileOffset, kRdataFile + 8 * (65536 + 2));
}

}  // namespace
}  // namespace zentara
