// Function tables of real files against llvm-readobj's --unwind: per x64 function its addresses,
// its unwind info's header, codes, handler and chained entry, written as llvm-readobj writes them;
// per ARM64 function its start, its .xdata record and its length.
#include <gtest/gtest.h>

#include <cstdio>

#include "directories/exceptions/function_table.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_files.h"
#include "report/value_names.h"

namespace zentara {
namespace {

using testing::ReadobjHex;
using testing::RealFileGroup;

// Every Microsoft-built program and every 16th Wine DLL are asked, as for the relocations.
constexpr std::size_t kWineStep = 16;

// The text of each "RuntimeFunction {" block that the tool printed whole, in order: a run that
// failed midway (llvm-readobj 14 stops on some unwind data) leaves its last block out.
std::vector<std::string> Blocks(const testing::ToolRun& run) {
  // Each block runs from one "RuntimeFunction {" line to the next, or to the end of the output, so
  // the last block also holds whatever the tool printed after it.
  constexpr std::string_view kStart = "\n  RuntimeFunction {\n";
  std::vector<std::string> blocks;
  std::size_t at = run.Output.find(kStart);
  while (at != std::string::npos) {
    // Searching from at + 1 skips the match that starts at at itself.
    const std::size_t next = run.Output.find(kStart, at + 1);
    blocks.push_back(run.Output.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  // A failed run's final block may be cut short, so it is dropped and never compared.
  if (!run.Succeeded && !blocks.empty()) blocks.pop_back();
  return blocks;
}

// The lines of a block's "UnwindCodes [" list, trimmed.
std::vector<std::string> CodeLines(const std::string& block) {
  std::vector<std::string> lines;
  const std::size_t open = block.find("UnwindCodes [\n");
  if (open == std::string::npos) return lines;
  // 14 is the length of "UnwindCodes [\n", so at points to the first code line.
  std::size_t at = open + 14;
  for (;;) {
    const std::size_t end = block.find('\n', at);
    std::string line = block.substr(at, end - at);
    line.erase(0, line.find_first_not_of(' '));
    // When no newline remains, end is npos and substr takes the rest. The loop stops at the
    // closing "]" or at the block's end, and the last unterminated line is not kept.
    if (line == "]" || end == std::string::npos) return lines;
    lines.push_back(line);
    at = end + 1;
  }
}

// The text NameOf gives for the value in this table of names.
std::string Name(std::span<const NamedValue> names, std::uint32_t value) {
  return NameOf(names, value).text;
}

// One unwind code as llvm-readobj prints it: "0x11: ALLOC_SMALL size=40".
std::string CodeLine(const X64UnwindCode& code) {
  // The head "0x11: " takes six characters plus the terminator, which fits the eight bytes.
  char head[8];
  std::snprintf(head, sizeof head, "0x%02X: ", unsigned{code.PrologueOffset});
  std::string line = head + Name(X64UnwindOperationNames(), code.Operation);
  // An XMM register is written as "XMM" and its number; any other register by its name, using 0
  // when none is set.
  const auto reg = [&] {
    return code.XmmRegister ? "XMM" + std::to_string(*code.XmmRegister)
                            : Name(X64RegisterNames(), code.Register.value_or(0));
  };
  // Size, register and offset are appended in this order. For example, ALLOC_SMALL at 0x11 with
  // size 40 gives "0x11: ALLOC_SMALL size=40".
  if (code.Size) line += " size=" + std::to_string(*code.Size);
  if (code.Register || code.XmmRegister) line += " reg=" + reg();
  if (code.Offset) line += ", offset=" + ReadobjHex(*code.Offset);
  // Only PUSH_MACHFRAME ends with errcode, which is "no" when OperationInfo is 0 and "yes"
  // otherwise.
  if (Name(X64UnwindOperationNames(), code.Operation) == "PUSH_MACHFRAME") {
    line += code.OperationInfo == 0 ? " errcode=no" : " errcode=yes";
  }
  return line;
}

// Adds ImageBase to an RVA: a base of 0x140000000 and an RVA of 0x1000 give "0x140001000".
std::string Va(const LoadedImage& image, std::uint32_t rva) {
  return ReadobjHex(image.Value(HeaderField::ImageBase) + rva);
}

// The addresses of a key's lines: "(0x401000)", or with a symbol "wine_dbg_vprintf (0x...)".
std::vector<std::string> Addresses(const std::string& block, std::string_view key) {
  std::vector<std::string> addresses;
  for (const std::string& value : testing::ReadobjValues(block, key)) {
    addresses.push_back(testing::InParentheses(value));
  }
  return addresses;
}

// In a chained function's block the tool repeats the three addresses for the first chained entry,
// so each expected address list gets a second element from Chain[0].
void CompareX64(const LoadedImage& image, const X64Function& function, const std::string& block) {
  const auto values = [&](std::string_view key) { return testing::ReadobjValues(block, key); };
  const X64UnwindInfo& unwind = function.Unwind;
  // A stopped unwind record ends this function's comparison; the test goes on.
  ASSERT_FALSE(unwind.Stopped) << unwind.Stopped->Reason;
  std::vector<std::string> starts{Va(image, function.Entry.BeginAddress)};
  std::vector<std::string> ends{Va(image, function.Entry.EndAddress)};
  std::vector<std::string> infos{Va(image, function.Entry.UnwindInfoAddress)};
  if (!unwind.Chain.empty()) {
    starts.push_back(Va(image, unwind.Chain[0].BeginAddress));
    ends.push_back(Va(image, unwind.Chain[0].EndAddress));
    infos.push_back(Va(image, unwind.Chain[0].UnwindInfoAddress));
  }
  EXPECT_EQ(Addresses(block, "StartAddress"), starts);
  EXPECT_EQ(Addresses(block, "EndAddress"), ends);
  EXPECT_EQ(Addresses(block, "UnwindInfoAddress"), infos);
  EXPECT_EQ(values("Version"), std::vector{std::to_string(unwind.Version)});
  EXPECT_EQ(testing::ReadobjFlags(block, "Flags"), ReadobjHex(unwind.Flags));
  EXPECT_EQ(values("PrologSize"), std::vector{std::to_string(unwind.SizeOfProlog)});
  EXPECT_EQ(values("UnwindCodeCount"), std::vector{std::to_string(unwind.CountOfCodes)});
  // A frame register of 0 means none, and the tool then prints "-" for both the register and the
  // offset. Register 5 would appear as its name followed by " (0x5)".
  const bool withFrame = unwind.FrameRegister != 0;
  EXPECT_EQ(values("FrameRegister"),
            std::vector{withFrame ? Name(X64RegisterNames(), unwind.FrameRegister) + " (" +
                                        ReadobjHex(unwind.FrameRegister) + ")"
                                  : "-"});
  EXPECT_EQ(values("FrameOffset"), std::vector{withFrame ? ReadobjHex(unwind.FrameOffset) : "-"});
  std::vector<std::string> codes;
  for (const X64UnwindCode& code : unwind.Codes) codes.push_back(CodeLine(code));
  EXPECT_EQ(CodeLines(block), codes);
  // No handler is expected when the unwind info has no exception handler.
  EXPECT_EQ(Addresses(block, "Handler"), unwind.ExceptionHandler
                                             ? std::vector{Va(image, *unwind.ExceptionHandler)}
                                             : std::vector<std::string>{});
}

// For ARM64 the start is compared as an address and the length in decimal. The unpacked flag is
// followed by the .xdata record's address; any other flag is followed by Fragment, "Yes" only for
// the packed-fragment flag.
void CompareArm64(const LoadedImage& image, const Arm64Function& function,
                  const std::string& block) {
  const auto values = [&](std::string_view key) { return testing::ReadobjValues(block, key); };
  const std::uint64_t base = image.Value(HeaderField::ImageBase);
  EXPECT_EQ(values("Function"), std::vector{ReadobjHex(base + function.BeginAddress)});
  ASSERT_TRUE(function.FunctionLength);
  EXPECT_EQ(values("FunctionLength"), std::vector{std::to_string(*function.FunctionLength)});
  if (function.Flag() == kArm64UnpackedFlag) {
    EXPECT_EQ(values("ExceptionRecord"), std::vector{ReadobjHex(base + function.UnwindData)});
  } else {
    EXPECT_EQ(values("Fragment"),
              std::vector<std::string>{function.Flag() == kArm64PackedFragmentFlag ? "Yes" : "No"});
  }
}

TEST(RealFiles, FunctionTablesAgreeWithLlvmReadobj) {
  std::size_t tables = 0;
  std::size_t functions = 0;
  for (const RealFileGroup group : {RealFileGroup::MicrosoftBuilt, RealFileGroup::Wine64}) {
    const auto files = testing::RealFiles(group);
    if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(group);
    // Wine64 files are taken at indices 0, 16, 32 and so on; Microsoft-built files are all taken.
    const std::size_t step = group == RealFileGroup::Wine64 ? kWineStep : 1;
    for (std::size_t i = 0; i < files.size(); i += step) {
      const auto& path = files[i];
      SCOPED_TRACE(path.string());
      const auto file = OpenFileReadOnly(path);
      ASSERT_TRUE(file);
      const LoadedImage image = ReadImage(*file).Image;
      const std::optional<ExceptionTable> table = ReadExceptionTable(image, *file);
      // Files without a function table, or with an unknown format, are skipped without running the
      // tool.
      if (!table || table->Format == FunctionTableFormat::Unknown) continue;
      const testing::ToolRun run = testing::RunTool("llvm-readobj", "--unwind", path);
      // A failed run with no output at all is taken to mean the tool is missing, and the whole
      // test is skipped.
      if (!run.Succeeded && run.Output.empty()) GTEST_SKIP() << testing::kLlvmReadobjMissing;
      EXPECT_FALSE(table->Stopped) << table->Stopped->Reason;
      ++tables;
      const std::vector<std::string> blocks = Blocks(run);
      const bool x64 = table->Format == FunctionTableFormat::X64;
      const std::size_t ours = x64 ? table->X64Functions.size() : table->Arm64Functions.size();
      // The tool walks the whole .pdata section, which may hold more than the directory.
      if (run.Succeeded) {
        // Only a whole run is held to this; a failed run has lost its last block and may hold
        // fewer.
        EXPECT_LE(ours, blocks.size());
      }
      // Only the first entries present on both sides are compared.
      const std::size_t compared = std::min(ours, blocks.size());
      EXPECT_GT(compared, 0u);
      for (std::size_t f = 0; f < compared; ++f) {
        SCOPED_TRACE("function " + std::to_string(f));
        if (x64) {
          CompareX64(image, table->X64Functions[f], blocks[f]);
        } else {
          CompareArm64(image, table->Arm64Functions[f], blocks[f]);
        }
        // HasFailure covers the whole test, so after the first failing function the test body
        // returns, and no further files or final counts are checked.
        if (::testing::Test::HasFailure()) return;  // one function's differences are enough
      }
      functions += compared;
    }
  }
  // At least 20 tables and 10000 functions must have been compared, so a run that matched almost
  // nothing does not pass.
  EXPECT_GE(tables, 20u);
  EXPECT_GE(functions, 10000u);
}

}  // namespace
}  // namespace zentara
