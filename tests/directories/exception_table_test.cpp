/*
 * Checks ReadExceptionTable and DescribeExceptions against PE images that PeBuilder lays out with
 * unwind infos and function tables in .rdata. Each test opens the built bytes, reads the decoded
 * table, and compares functions, unwind codes, chains and report fields with values traced from
 * the bytes written. Where a walk stops, the test checks the reason, the file offset and what was
 * kept before it. A stop found while reading a function's unwind info is kept on that function. A
 * stop found while reading the directory itself is kept on the table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "directories/exceptions/exception_report.h"
#include "directories/exceptions/function_table.h"
#include "image/reader.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::Arm64FunctionContent;
using testing::kRdata;
using testing::kRdataEnd;
using testing::kRdataFile;
using testing::Opened;
using testing::PeBuilder;
using testing::RdataOf;
using testing::RuntimeFunctionContent;
using testing::TwoSections;
using testing::UnwindCodeSlot;
using testing::UnwindInfoContent;

// RVA of the main unwind info inside .rdata; the chain tests place further infos at fixed steps
// above it.
constexpr std::uint32_t kInfo = 0x2100;

// Flags value whose report names are "EHANDLER | UHANDLER", so the info carries a handler RVA
// after its codes.
constexpr std::uint8_t kHandlers = 0x3;
// Flags value reported as CHAININFO: the info ends in a chained 12-byte function entry instead of
// a handler.
constexpr std::uint8_t kChain = 0x4;
// Register number 5, which the report names RBP.
constexpr std::uint8_t kRbp = 5;

// Maps an RVA inside .rdata to its file offset by adding its distance from kRdata to kRdataFile;
// it holds only for RVAs that .rdata covers.
std::uint64_t FileOf(std::uint32_t rva) { return kRdataFile + (rva - kRdata); }

// Every operation once, as a compiler would not mix them: each with the operands it takes.
const UnwindInfoContent kEveryOperation{
    1,
    kHandlers,
    0x20,
    kRbp,
    2,
    {UnwindCodeSlot(0x1C, 3, 0),                   // SET_FPREG
     UnwindCodeSlot(0x18, 4, 12), 0x0006,          // SAVE_NONVOL R12, 0x30
     UnwindCodeSlot(0x14, 5, 13), 0x0000, 0x0001,  // SAVE_NONVOL_FAR R13, 0x10000
     UnwindCodeSlot(0x10, 8, 6), 0x0002,           // SAVE_XMM128 XMM6, 0x20
     UnwindCodeSlot(0x0C, 9, 7), 0x0010, 0x0000,   // SAVE_XMM128_FAR XMM7, 0x10
     UnwindCodeSlot(0x08, 1, 0), 0x0030,           // ALLOC_LARGE 0x180
     UnwindCodeSlot(0x06, 1, 1), 0x0000, 0x0002,   // ALLOC_LARGE 0x20000
     UnwindCodeSlot(0x04, 2, 4),                   // ALLOC_SMALL 0x28
     UnwindCodeSlot(0x02, 0, 3),                   // PUSH_NONVOL RBX
     UnwindCodeSlot(0x00, 10, 1)},                 // PUSH_MACHFRAME with an error code
    std::nullopt,
    0x1100};

// Version 2's operations and the large frame pointer, without a handler or a chain.
const UnwindInfoContent kVersionTwo{
    2,
    0,
    8,
    kRbp,
    0,
    {UnwindCodeSlot(0x05, 6, 1), 0x0000,             // EPILOG
     UnwindCodeSlot(0x00, 7, 0), 0x0000, 0x0000,     // SPARE_CODE
     UnwindCodeSlot(0x04, 11, 0), 0x0001, 0x0001}};  // SET_FPREG_LARGE

// Three functions: one whose info uses every operation and a handler, one chaining back to the
// first function, and one version 2 info.
TEST(ExceptionTable, X64FunctionsWithTheirUnwindInfo) {
  PeBuilder pe = TwoSections(true);
  // The second info has CHAININFO, no codes, and a chained entry naming the first function's range
  // and kInfo.
  pe.X64UnwindInfo(kInfo, kEveryOperation)
      .X64UnwindInfo(0x2200, {1, kChain, 0, 0, 0, {}, std::nullopt, 0, {0x1000, 0x1080, kInfo}})
      .X64UnwindInfo(0x2300, kVersionTwo)
      .X64FunctionTable(
          kRdata, {{0x1000, 0x1080, kInfo}, {0x1080, 0x10A0, 0x2200}, {0x10A0, 0x10B0, 0x2300}});
  const Opened opened(pe);
  // The first number of each table entry is its begin address, the second its end address, the
  // third its unwind info RVA.
  const std::optional<ExceptionTable> table = ReadExceptionTable(opened.Image, opened.File);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Format, FunctionTableFormat::X64);
  EXPECT_FALSE(table->Stopped);
  ASSERT_EQ(table->X64Functions.size(), 3u);

  const X64Function& first = table->X64Functions[0];
  EXPECT_EQ(first.Entry.BeginAddress, 0x1000u);
  EXPECT_EQ(first.Entry.FileOffset, kRdataFile);
  const X64UnwindInfo& info = first.Unwind;
  EXPECT_FALSE(info.Stopped);
  EXPECT_EQ(info.FileOffset, FileOf(kInfo));
  EXPECT_EQ(info.Version, 1);
  EXPECT_EQ(info.Flags, kHandlers);
  EXPECT_EQ(info.SizeOfProlog, 0x20);
  // Ten codes take 19 slots: 1+2+3+2+3+2+3+1+1+1. The slot count, not the code count, is what
  // CountOfCodes holds.
  EXPECT_EQ(info.CountOfCodes, 19);
  EXPECT_EQ(info.FrameRegister, kRbp);
  EXPECT_EQ(info.FrameOffset, 2);
  EXPECT_EQ(info.ExceptionHandler, 0x1100u);
  EXPECT_TRUE(info.Chain.empty());
  ASSERT_EQ(info.Codes.size(), 10u);
  // The header is 4 bytes and each slot 2 bytes. SET_FPREG fills one slot, so code 1 starts at +6.
  // SAVE_NONVOL fills two slots, so code 2 starts at +10.
  EXPECT_EQ(info.Codes[1].FileOffset, FileOf(kInfo) + 6);
  EXPECT_EQ(info.Codes[2].FileOffset, FileOf(kInfo) + 10);

  const std::optional<ReportSection> report = DescribeExceptions(opened.Image, opened.File);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->Key, "exceptions");
  // Fields[1] holds the table format and Fields[2] the function count.
  EXPECT_EQ(report->Fields[1].Value, ReportValue::Text("x64"));
  EXPECT_EQ(report->Fields[2].Value, ReportValue::Decimal(3));
  const ReportTable& functions = report->Tables[0];
  ASSERT_EQ(functions.Rows.size(), 3u);
  EXPECT_EQ(
      functions.Rows[1].Cells,
      (std::vector{ReportValue::Hex(0x1080), ReportValue::Hex(0x10A0), ReportValue::Hex(0x2200)}));
  // Each x64 entry is 12 bytes, so row 1 lies 12 bytes into the table.
  EXPECT_EQ(functions.Rows[1].FileOffset, kRdataFile + 12);

  // The first detail section of a function row is its unwind info.
  const ReportSection& unwind = functions.Rows[0].Details[0];
  EXPECT_EQ(unwind.Key, "unwind_info");
  using Field = std::pair<std::string, ReportValue>;
  std::vector<Field> fields;
  for (const ReportField& field : unwind.Fields) fields.emplace_back(field.Key, field.Value);
  // frame_offset is FrameOffset scaled by 16: 2 × 16 = 0x20.
  EXPECT_EQ(fields, (std::vector<Field>{
                        {"offset", ReportValue::Hex(FileOf(kInfo))},
                        {"Version", ReportValue::Decimal(1)},
                        {"Flags", ReportValue::Hex(3)},
                        {"flag_names", ReportValue::Text("EHANDLER | UHANDLER")},
                        {"SizeOfProlog", ReportValue::Decimal(0x20)},
                        {"CountOfCodes", ReportValue::Decimal(19)},
                        {"FrameRegister", ReportValue::Decimal(kRbp)},
                        {"frame_register", ReportValue::Text("RBP")},
                        {"FrameOffset", ReportValue::Decimal(2)},
                        {"frame_offset", ReportValue::Hex(0x20)},
                        {"ExceptionHandler", ReportValue::Hex(0x1100)},
                    }));
  // The offset reported for the handler is where its RVA lands in the file, not where the RVA is
  // stored.
  EXPECT_EQ(unwind.Fields.back().FileOffset, 0x500u);  // the handler's code
  ASSERT_EQ(unwind.Tables.size(), 1u);                 // no chain without CHAININFO
  // Builds one expected code row. Columns an operation does not use are Absent.
  const auto code = [](std::uint8_t at, const char* operation, std::uint8_t info,
                       std::optional<const char*> reg, std::optional<std::uint64_t> size,
                       std::optional<std::uint64_t> offset) {
    return std::vector{ReportValue::Decimal(at),
                       ReportValue::Text(operation),
                       ReportValue::Decimal(info),
                       reg ? ReportValue::Text(*reg) : ReportValue::Absent(),
                       size ? ReportValue::Hex(*size) : ReportValue::Absent(),
                       offset ? ReportValue::Hex(*offset) : ReportValue::Absent()};
  };
  // Traced sizes and offsets. SAVE_NONVOL scales its slot by 8: 6 × 8 = 0x30. The _FAR forms read
  // two slots as a 32-bit value, low word first. SAVE_XMM128 scales by 16. ALLOC_LARGE with info 0
  // gives 0x30 × 8 = 0x180. ALLOC_SMALL gives info × 8 + 8 = 0x28. SET_FPREG takes FrameOffset ×
  // 16.
  const std::vector<std::vector<ReportValue>> expected = {
      code(0x1C, "SET_FPREG", 0, "RBP", std::nullopt, 0x20),
      code(0x18, "SAVE_NONVOL", 12, "R12", std::nullopt, 0x30),
      code(0x14, "SAVE_NONVOL_FAR", 13, "R13", std::nullopt, 0x10000),
      code(0x10, "SAVE_XMM128", 6, "XMM6", std::nullopt, 0x20),
      code(0x0C, "SAVE_XMM128_FAR", 7, "XMM7", std::nullopt, 0x10),
      code(0x08, "ALLOC_LARGE", 0, std::nullopt, 0x180, std::nullopt),
      code(0x06, "ALLOC_LARGE", 1, std::nullopt, 0x20000, std::nullopt),
      code(0x04, "ALLOC_SMALL", 4, std::nullopt, 0x28, std::nullopt),
      code(0x02, "PUSH_NONVOL", 3, "RBX", std::nullopt, std::nullopt),
      code(0x00, "PUSH_MACHFRAME", 1, std::nullopt, std::nullopt, std::nullopt),
  };
  const ReportTable& codes = unwind.Tables[0];
  ASSERT_EQ(codes.Rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(codes.Rows[i].Cells, expected[i]) << i;

  // A chained entry: its chain, and no handler.
  const ReportSection& chained = functions.Rows[1].Details[0];
  // Fields[3] is flag_names. The last field, ExceptionHandler, is Absent when the flags carry no
  // handler.
  EXPECT_EQ(chained.Fields[3].Value, ReportValue::Text("CHAININFO"));
  EXPECT_EQ(chained.Fields.back().Value, ReportValue::Absent());
  // The second table lists the chained entries that were followed.
  ASSERT_EQ(chained.Tables.size(), 2u);
  ASSERT_EQ(chained.Tables[1].Rows.size(), 1u);
  EXPECT_EQ(
      chained.Tables[1].Rows[0].Cells,
      (std::vector{ReportValue::Hex(0x1000), ReportValue::Hex(0x1080), ReportValue::Hex(kInfo)}));
  // The chained entry follows the 4-byte header directly, because this info has no code slots.
  EXPECT_EQ(chained.Tables[1].Rows[0].FileOffset, FileOf(0x2200) + 4);

  // Version 2's operations, whose info says what they say.
  const ReportTable& second = functions.Rows[2].Details[0].Tables[0];
  ASSERT_EQ(second.Rows.size(), 3u);
  // EPILOG and SPARE_CODE report their info value with no register, size or offset.
  EXPECT_EQ(second.Rows[0].Cells,
            code(0x05, "EPILOG", 1, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(second.Rows[1].Cells,
            code(0x00, "SPARE_CODE", 0, std::nullopt, std::nullopt, std::nullopt));
  // SET_FPREG_LARGE reads its two slots as the 32-bit 0x10001 and scales it by 16.
  EXPECT_EQ(second.Rows[2].Cells,
            code(0x04, "SET_FPREG_LARGE", 0, "RBP", std::nullopt, 0x10001 * 16));
}

// Walks chains of several shapes and checks how many links were kept and where the walk stopped.
TEST(ExceptionTable, AChainIsFollowedToItsEndOrItsStop) {
  // Unwind infos 0x100 apart from kInfo, each chaining to the one `next` names.
  const auto chain = [](std::vector<std::optional<std::uint32_t>> next) {
    PeBuilder pe = TwoSections(true);
    for (std::size_t i = 0; i < next.size(); ++i) {
      // The infos are 0x40 apart. A set entry makes a CHAININFO info pointing at that RVA. A
      // nullopt makes a plain info with one code, which ends the chain.
      const std::uint32_t at = kInfo + 0x40 * static_cast<std::uint32_t>(i);
      if (next[i]) {
        pe.X64UnwindInfo(at, {1, kChain, 0, 0, 0, {}, std::nullopt, 0, {0x1000, 0x1010, *next[i]}});
      } else {
        pe.X64UnwindInfo(at, {1, 0, 4, 0, 0, {UnwindCodeSlot(4, 2, 3)}});
      }
    }
    return pe.X64FunctionTable(kRdata, {{0x1000, 0x1010, kInfo}});
  };
  // The RVA of the i-th info that `chain` lays out.
  const auto info = [](std::size_t i) { return kInfo + 0x40 * static_cast<std::uint32_t>(i); };
  std::vector<std::optional<std::uint32_t>> long_chain;
  // kMaxUnwindChainLinks + 2 linked infos and then a terminal one, so the walk reaches its link
  // limit before the end.
  for (std::size_t i = 0; i <= kMaxUnwindChainLinks + 1; ++i) long_chain.push_back(info(i + 1));
  long_chain.push_back(std::nullopt);
  // In the cycle of two, info 1 turns back to info 0, so the stop lies at info 1's chained entry.
  // In the long chain, the stop lies at the chained entry of the info reached after
  // kMaxUnwindChainLinks links.
  const struct {
    const char* What;
    PeBuilder Pe;
    std::size_t Links;
    std::optional<std::string> Stop;
    std::optional<std::uint64_t> At;
  } cases[] = {
      {"two links to an unwind info without a chain", chain({info(1), info(2), std::nullopt}), 2,
       std::nullopt, std::nullopt},
      {"a chained entry that names its own unwind info", chain({info(0)}), 1,
       "The chain turns back to an unwind info it has passed", FileOf(kInfo) + 4},
      {"a cycle of two", chain({info(1), info(0)}), 2,
       "The chain turns back to an unwind info it has passed", FileOf(info(1)) + 4},
      {"a chain longer than the links followed", chain(long_chain), kMaxUnwindChainLinks,
       "The chain runs longer than the 32 links that are followed",
       FileOf(info(kMaxUnwindChainLinks)) + 4},
      {"a chained unwind info that no section holds", chain({0x9000}), 1,
       "No section holds a chained unwind info's address", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<ExceptionTable> table = ReadExceptionTable(opened.Image, opened.File);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->X64Functions.size(), 1u);
    const X64UnwindInfo& unwind = table->X64Functions[0].Unwind;
    EXPECT_EQ(unwind.Chain.size(), c.Links);
    // A stop appears exactly when the case expects one.
    ASSERT_EQ(unwind.Stopped.has_value(), c.Stop.has_value());
    EXPECT_FALSE(table->Stopped);  // a chain's stop is its function's alone
    if (!c.Stop) continue;
    EXPECT_EQ(unwind.Stopped->Reason, *c.Stop);
    EXPECT_EQ(unwind.Stopped->FileOffset, c.At);
  }
}

// Each case damages the directory or the single unwind info and checks what survives and where the
// walk stopped.
TEST(ExceptionTable, AFaultyTableOrUnwindInfoKeepsWhatWasReadBeforeItsStop) {
  // A table with one function whose unwind info lies at infoRva.
  const auto oneFunction = [](std::uint32_t infoRva, const UnwindInfoContent& info) {
    return TwoSections(true)
        .X64UnwindInfo(infoRva, info)
        .X64FunctionTable(kRdata, {{0x1000, 0x1010, infoRva}});
  };
  // Three one-slot codes: a 4-byte header and 6 bytes of codes.
  const UnwindInfoContent threeCodes{
      1, 0, 6, 0, 0, {UnwindCodeSlot(6, 2, 1), UnwindCodeSlot(2, 0, 3), UnwindCodeSlot(0, 0, 5)}};
  const char* const past =
      "The unwind info runs past the raw data of its section or the end of the file";
  // Traces for the cases below. A 17-byte directory yields one entry and stops at byte 12. A
  // header placed 2 bytes before the raw end overruns it. A placement 6 bytes before the end fits
  // the header and one code. A placement 8 bytes before the end fits the header and one code
  // padded to two slots, then the handler overruns. A chained entry 8 bytes before the end stops
  // at its own start. An undefined operation, or an operation needing slots beyond the count of 2,
  // stops at the second code, +6.
  const struct {
    const char* What;
    PeBuilder Pe;
    std::size_t Functions;
    std::optional<std::string> Stop;  // of the table
    std::optional<std::uint64_t> At;
    std::optional<std::string> UnwindStop;  // of the first function's unwind info
    std::optional<std::uint64_t> UnwindAt;
    std::size_t Codes;
  } cases[] = {
      {"a directory that no section holds", TwoSections(true).Directory(3, 0x9000, 24), 0,
       "No section holds the exception directory's address", std::nullopt, std::nullopt,
       std::nullopt, 0},
      {"a size that leaves part of an entry",
       oneFunction(kInfo, threeCodes).Directory(3, kRdata, 12 + 5), 1,
       "The exception directory's size is not a whole number of 12-byte entries", kRdataFile + 12,
       std::nullopt, std::nullopt, 3},
      {"a table past its section's raw end",
       TwoSections(true)
           .X64UnwindInfo(kInfo, threeCodes)
           .X64FunctionTable(kRdataEnd - 12, {{0x1000, 0x1010, kInfo}, {0x1010, 0x1020, kInfo}}),
       1, "The exception directory runs past the raw data of its section or the end of the file",
       kRdataFile + 0x3000, std::nullopt, std::nullopt, 3},
      {"an unwind info that no section holds",
       TwoSections(true).X64FunctionTable(kRdata, {{0x1000, 0x1010, 0x9000}}), 1, std::nullopt,
       std::nullopt, "No section holds the unwind info's address", std::nullopt, 0},
      {"a header cut by the section's raw end", oneFunction(kRdataEnd - 2, threeCodes), 1,
       std::nullopt, std::nullopt, past, FileOf(kRdataEnd), 0},
      {"codes cut by the section's raw end", oneFunction(kRdataEnd - 6, threeCodes), 1,
       std::nullopt, std::nullopt, past, FileOf(kRdataEnd), 1},
      {"a handler cut by the section's raw end",
       oneFunction(kRdataEnd - 8,
                   {1, kHandlers, 0, 0, 0, {UnwindCodeSlot(0, 0, 3)}, std::nullopt, 0x1100}),
       1, std::nullopt, std::nullopt, past, FileOf(kRdataEnd), 1},
      {"a chained entry cut by the section's raw end",
       oneFunction(kRdataEnd - 12,
                   {1, kChain, 0, 0, 0, {}, std::nullopt, 0, {0x1000, 0x1010, kInfo}}),
       1, std::nullopt, std::nullopt, past, FileOf(kRdataEnd - 8), 0},
      {"an operation the format does not define",
       oneFunction(kInfo, {1, 0, 4, 0, 0, {UnwindCodeSlot(4, 2, 1), UnwindCodeSlot(2, 12, 0)}}), 1,
       std::nullopt, std::nullopt, "An unwind code's operation, 12, is not one the format defines",
       FileOf(kInfo) + 6, 1},
      {"an operation that needs more slots than are counted",
       oneFunction(kInfo, {1,
                           0,
                           4,
                           0,
                           0,
                           {UnwindCodeSlot(4, 2, 1), UnwindCodeSlot(2, 4, 3), 0x10},
                           std::uint8_t{2}}),
       1, std::nullopt, std::nullopt,
       "An unwind code takes more slots than the count of codes leaves", FileOf(kInfo) + 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Opened opened(c.Pe);
    const std::optional<ExceptionTable> table = ReadExceptionTable(opened.Image, opened.File);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->X64Functions.size(), c.Functions);
    ASSERT_EQ(table->Stopped.has_value(), c.Stop.has_value());
    if (c.Stop) {
      EXPECT_EQ(table->Stopped->Reason, *c.Stop);
      EXPECT_EQ(table->Stopped->FileOffset, c.At);
    }
    // With no function read, there is no unwind info to check.
    if (c.Functions == 0) continue;
    const X64UnwindInfo& unwind = table->X64Functions[0].Unwind;
    EXPECT_EQ(unwind.Codes.size(), c.Codes);
    ASSERT_EQ(unwind.Stopped.has_value(), c.UnwindStop.has_value());
    if (!c.UnwindStop) continue;
    EXPECT_EQ(unwind.Stopped->Reason, *c.UnwindStop);
    EXPECT_EQ(unwind.Stopped->FileOffset, c.UnwindAt);
    // The report's detail section carries the same stop reason as the decoded info.
    const std::optional<ReportSection> report = DescribeExceptions(opened.Image, opened.File);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Tables[0].Rows[0].Details[0].Stopped->Reason, *c.UnwindStop);
  }
}

// Checks the caps on total code rows and on function entries.
TEST(ExceptionTable, TheWalkEndsAtItsLimits) {
  // One unwind info of 255 codes for every function: the rows run out within the 4,113th.
  UnwindInfoContent large{1, 0, 0xFF,
                          0, 0, std::vector<std::uint16_t>(255, UnwindCodeSlot(0, 2, 0))};
  // Every function shares one 255-code info. 1048576 / 255 = 4112 with remainder 16, so 4113
  // functions are read, the last with only 16 codes. Two extra functions make sure one is left
  // unread.
  const std::size_t count = kMaxUnwindRows / 255 + 2;
  const std::vector<RuntimeFunctionContent> functions(count, {0x1000, 0x1010, kInfo});
  // A larger .rdata holds the table at 0x2400: 4114 entries × 12 bytes.
  const Opened manyCodes(TwoSections(true, RdataOf(0x10000))
                             .X64UnwindInfo(kInfo, large)
                             .X64FunctionTable(0x2400, functions));
  const std::optional<ExceptionTable> codes = ReadExceptionTable(manyCodes.Image, manyCodes.File);
  ASSERT_TRUE(codes);
  ASSERT_EQ(codes->X64Functions.size(), count - 1);
  EXPECT_EQ(codes->X64Functions.back().Unwind.Codes.size(), kMaxUnwindRows % 255);
  ASSERT_TRUE(codes->Stopped);
  EXPECT_EQ(codes->Stopped->Reason,
            "The unwind infos hold more codes and chain links than the 1048576 that are listed");
  // The stop lies after the header and the 16 codes read: +4 + 32.
  EXPECT_EQ(codes->Stopped->FileOffset, FileOf(kInfo) + 4 + 2 * (kMaxUnwindRows % 255));

  // Packed ARM64 entries, eight bytes each, one more than are listed.
  const std::vector<Arm64FunctionContent> packed(kMaxRuntimeFunctions + 1, {0x1000, 0x00000041});
  // ARM64 entries are 8 bytes each.
  const std::uint32_t size = 8 * (kMaxRuntimeFunctions + 1);
  const Opened manyFunctions(
      TwoSections(true, RdataOf(size)).Machine(0xAA64).Arm64FunctionTable(kRdata, packed));
  const std::optional<ExceptionTable> arm64 =
      ReadExceptionTable(manyFunctions.Image, manyFunctions.File);
  ASSERT_TRUE(arm64);
  // Exactly kMaxRuntimeFunctions entries are kept, and the table records the stop.
  EXPECT_EQ(arm64->Arm64Functions.size(), kMaxRuntimeFunctions);
  ASSERT_TRUE(arm64->Stopped);
  EXPECT_EQ(arm64->Stopped->Reason,
            "The exception directory's size holds more entries than the 1048576 that are listed");
}

// Decodes each ARM64 form. In the packed form, length is the bit field × 4, and the high bits play
// no part in it.
TEST(ExceptionTable, Arm64EntriesPackedAndUnpacked) {
  // Packed: Flag in bits 0-1, FunctionLength / 4 in bits 2-12.
  const Opened opened(TwoSections(true)
                          .Machine(0xAA64)
                          .SetU32AtRva(kInfo, 0x00100020)  // .xdata: FunctionLength / 4 of 0x20
                          .Arm64FunctionTable(kRdata, {{0x1000, 1 | 0x10 << 2 | 0xABC00000},
                                                       {0x1040, 2 | 0x04 << 2},
                                                       {0x1050, kInfo},
                                                       {0x10D0, 0x9000},
                                                       {0x10E0, 3 | 0x10 << 2}}));
  const std::optional<ReportSection> report = DescribeExceptions(opened.Image, opened.File);
  ASSERT_TRUE(report);
  EXPECT_FALSE(report->Stopped);
  EXPECT_EQ(report->Fields[1].Value, ReportValue::Text("ARM64"));
  EXPECT_EQ(report->Fields[2].Value, ReportValue::Decimal(5));
  const auto row = [](std::uint32_t begin, std::uint32_t data, std::uint8_t flag,
                      std::optional<const char*> form, std::optional<std::uint32_t> length) {
    return std::vector{ReportValue::Hex(begin), ReportValue::Hex(data), ReportValue::Decimal(flag),
                       form ? ReportValue::Text(*form) : ReportValue::Absent(),
                       length ? ReportValue::Hex(*length) : ReportValue::Absent()};
  };
  // Row 1: 0x10 × 4 = 0x40. Row 2: flag 2, 4 × 4 = 0x10. Row 3: unpacked, its length read from the
  // .xdata word, 0x20 × 4 = 0x80. Row 4: flag 3, which gets no form and no length.
  const std::vector<std::vector<ReportValue>> expected = {
      row(0x1000, 1 | 0x10 << 2 | 0xABC00000, 1, "packed", 0x40),
      row(0x1040, 2 | 0x04 << 2, 2, "packed fragment", 0x10),
      row(0x1050, kInfo, 0, "unpacked", 0x80),
      row(0x10D0, 0x9000, 0, "unpacked", std::nullopt),  // no section holds the record
      row(0x10E0, 3 | 0x10 << 2, 3, std::nullopt, std::nullopt),
  };
  const ReportTable& functions = report->Tables[0];
  ASSERT_EQ(functions.Rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(functions.Rows[i].Cells, expected[i]) << i;
    // Each ARM64 row starts 8 bytes after the previous one.
    EXPECT_EQ(functions.Rows[i].FileOffset, kRdataFile + 8 * i);
  }
}

TEST(ExceptionTable, OtherMachinesSayTheTableIsNotReadAndNoneWithoutADirectory) {
  // A PE32 image with an exception directory. The report names the format as not read and lists no
  // table.
  const Opened i386(PeBuilder::Pe32()
                        .AddLaidOutSection(".text", 0x1000, 0x200)
                        .AddLaidOutSection(".rdata", 0x1000, 0x1000)
                        .X64FunctionTable(kRdata, {{0x1000, 0x1010, kInfo}}));
  const std::optional<ReportSection> report = DescribeExceptions(i386.Image, i386.File);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->Fields[1].Value,
            ReportValue::Text("not read: function tables are read for x64 and ARM64 images only"));
  EXPECT_TRUE(report->Tables.empty());
  EXPECT_FALSE(report->Stopped);

  // Without an exception directory there is no report at all.
  const Opened none(TwoSections(true));
  EXPECT_FALSE(DescribeExceptions(none.Image, none.File));
  // With only three directory slots counted, the exception directory, in slot 3, is not counted,
  // so nothing is read.
  const Opened uncounted(
      TwoSections(true).X64FunctionTable(kRdata, {{0x1000, 0x1010, kInfo}}).NumberOfRvaAndSizes(3));
  EXPECT_FALSE(ReadExceptionTable(uncounted.Image, uncounted.File));
}

}  // namespace
}  // namespace zentara
