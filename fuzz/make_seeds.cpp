// fuzz_make_seeds DIR: writes the seed corpus of every fuzz target into DIR/<target>/.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pe_builder.h"
#include "support/picture_resources.h"
#include "support/test_signature.h"

namespace {

using zentara::testing::PeBuilder;
namespace fs = std::filesystem;

// Builds every sample image in memory, each aimed at a part of the reader: odd headers, a bare
// signature, then one directory kind per seed; main writes them in this order.
std::vector<std::vector<std::uint8_t>> SampleFiles() {
  std::vector<std::vector<std::uint8_t>> files;
  files.push_back(PeBuilder::Pe32().AddLaidOutSection(".text", 0x1800, 0x1800).EntryPoint(0x1010).Build());
  // Directory entries are set by index alone: 0 export, 1 import and 14 the CLR header, with the
  // export entry's 0x40 bytes from 0x2000 ending just where the import entry starts at 0x2040.
  files.push_back(PeBuilder::Pe32Plus()
                      .AddLaidOutSection(".text", 0x300, 0x200)
                      .AddLaidOutSection(".rdata", 0x200, 0x200)
                      .Directory(0, 0x2000, 0x40)
                      .Directory(1, 0x2040, 0x28)
                      .Directory(14, 0x2100, 0x48)
                      .Build());
  // SectionAlignment of 0x200 here and, next, a SizeOfOptionalHeader of 96, which in PE32 covers
  // only the fixed fields and leaves no room for data directories.
  files.push_back(PeBuilder::Pe32().SectionAlignment(0x200).AddLaidOutSection("a", 0x10, 0x10).Build());
  files.push_back(PeBuilder::Pe32().SizeOfOptionalHeader(96).AddLaidOutSection(".t", 0x10, 0x10).Build());
  // Only the two-byte DOS signature, a file that ends before any header is complete.
  files.push_back({'M', 'Z'});
  // Export and import directories, so that the views are reached from the start.
  zentara::testing::ExportContent exports;
  exports.Functions = {0x1000, 0x1010, 0, 0x1020};
  // Names pair with indexes into Functions: Gamma takes 3, so slot 2, whose address is 0, has no
  // name, and slot 1 is both named Beta and listed as a forwarder.
  exports.Names = {{"Alpha", 0}, {"Beta", 1}, {"Gamma", 3}};
  exports.Forwarders = {{1, "OTHER.Beta"}};
  // An import entry has an empty first value when imported by name with a hint, as ExitProcess
  // with 1, or an ordinal and no name, as 7.
  files.push_back(PeBuilder::Pe32Plus()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x1000, 0x1000)
                      .Exports(0x2000, exports)
                      .Imports(0x2400, {{"KERNEL32.dll", {{std::nullopt, 1, "ExitProcess"}, {7, 0, ""}}},
                                        {"USER32.dll", {{std::nullopt, 2, "MessageBoxA"}}, false}})
                      .Build());
  // A debug directory with a CodeView record and the extended DLL characteristics.
  const std::vector<std::uint8_t> codeView = {'R', 'S', 'D', 'S', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                              12, 13, 14, 15, 16, 1, 0, 0, 0, 'a', '.', 'p', 'd',
                                              'b', 0};
  // The CodeView record is RSDS, a 16-byte GUID, age 1 and the NUL-ended name a.pdb; the debug
  // entries are of types 2, 20 and 13, the last holding one zero byte.
  files.push_back(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x400, 0x400)
                      .DebugDirectory(0x2000, {{2, codeView}, {20, {1, 0, 0, 0}}, {13, {0}}})
                      .Build());
  // A TLS directory of each layout, with callbacks in and out of the sections.
  files.push_back(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x200, 0x200)
                      .Tls(0x2000, {0x403000, 0x403010, 0x402100, 0, 0x00300000, {0x401000, 0x9000}})
                      .Build());
  files.push_back(PeBuilder::Pe32Plus()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x200, 0x200)
                      .Tls(0x2000, {0, 0, 0, 0x10, 0, {0x140001000, 0x140001010}})
                      .Build());
  // A load configuration of each layout, with an SEH handler table and guard tables whose entries
  // carry a metadata byte.
  files.push_back(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x400, 0x400)
                      .LoadConfig(0x2000, {0xC4,
                                           {{"SecurityCookie", 0x402300},
                                            {"SEHandlerTable", 0x402200},
                                            {"SEHandlerCount", 2},
                                            {"GuardCFFunctionTable", 0x402210},
                                            {"GuardCFFunctionCount", 2},
                                            {"GuardFlags", 0x10000500}}})
                      .SetBytesAtRva(0x2200, {0x10, 0x10, 0, 0, 0x20, 0x10, 0, 0})
                      .SetBytesAtRva(0x2210, {0x00, 0x10, 0, 0, 0x01, 0x00, 0x90, 0, 0, 0x0C})
                      .Build());
  // The table at RVA 0x2200 holds two four-byte RVAs, 0x1010 and 0x1020, named by VA 0x140002200
  // here and 0x402200 in the PE32 seed before, whose guard table at 0x2210 holds two five-byte
  // entries: 0x1000 with metadata 0x01 and 0x9000 with 0x0C.
  files.push_back(PeBuilder::Pe32Plus()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x400, 0x400)
                      .LoadConfig(0x2000, {0x148,
                                           {{"SecurityCookie", 0x140002300},
                                            {"GuardEHContinuationTable", 0x140002200},
                                            {"GuardEHContinuationCount", 2},
                                            {"GuardFlags", 0x00400100}}})
                      .SetBytesAtRva(0x2200, {0x10, 0x10, 0, 0, 0x20, 0x10, 0, 0})
                      .Build());
  // A certificate table with an Authenticode signature that nests another.
  zentara::testing::TestSignatureRequest signature;
  signature.SigningTime = 1700000000;
  signature.Nested = {zentara::testing::MakeTestSignature({})};
  // In PE the certificate directory's address is a file offset rather than an RVA.
  files.push_back(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .CertificateTable(0x600, {{zentara::testing::MakeTestSignature(signature)}})
                      .Build());
  // Base relocations of both widths, a HIGHADJ with its parameter and a block of size 0 last.
  files.push_back(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".reloc", 0x200, 0x200)
                      .BaseRelocations(0x2000, {{0x1000, {0x3010, 0x4020, 0x1234, 0x0000}},
                                                {0x9000, {0xA008}},
                                                {0x1000, {}, 0}})
                      .Build());
  // Delay-load imports of both forms, by name and by ordinal.
  for (const bool vaForm : {false, true}) {
    // The same delay-import content is built twice, once per value of vaForm, giving two seeds;
    // USER32's second entry is ordinal 7 with no name.
    files.push_back(PeBuilder::Pe32()
                        .AddLaidOutSection(".text", 0x200, 0x200)
                        .AddLaidOutSection(".rdata", 0x400, 0x400)
                        .DelayImports(0x2000,
                                      {{"USER32.dll", {{std::nullopt, 2, "MessageBoxA"}, {7, 0, ""}}},
                                       {"SHELL32.dll", {{std::nullopt, 3, "ShellExecuteA"}}}},
                                      vaForm)
                        .Build());
  }
  // Bound imports in the headers, one with forwarder references.
  files.push_back(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .BoundImports(0x300, {{"KERNEL32.dll", 1, {{"NTDLL.DLL", 2}}}, {"USER32.dll", 3}})
                      .Build());
  // A .NET header and its metadata root with the five usual streams.
  zentara::testing::DotNetContent assembly;
  // Each stream starts where the one before ends: 0x6C + 0x20 = 0x8C, 0x8C + 0x10 = 0x9C, 0x9C +
  // 0x4 = 0xA0 and 0xA0 + 0x10 = 0xB0.
  assembly.Streams = {{"#~", 0x6C, 0x20}, {"#Strings", 0x8C, 0x10}, {"#US", 0x9C, 0x4},
                      {"#GUID", 0xA0, 0x10}, {"#Blob", 0xB0, 0x8}};
  files.push_back(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x400, 0x400)
                      .DotNet(0x2000, assembly)
                      .Build());
  // Function tables: x64 with codes, a handler and a chain that turns back on itself; ARM64
  // with packed data and an .xdata record.
  using zentara::testing::UnwindCodeSlot;
  // The table maps 0x1000 to 0x1080 to unwind info at 0x2100 and 0x1080 to 0x10A0 to info at
  // 0x2200, whose chained entry names 0x2200 again, so following the chain returns to the same
  // record.
  files.push_back(PeBuilder::Pe32Plus()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x400, 0x400)
                      .X64UnwindInfo(0x2100, {1, 0x1, 0x10, 5, 1,
                                              {UnwindCodeSlot(0x10, 3, 0), UnwindCodeSlot(8, 1, 0),
                                               0x20, UnwindCodeSlot(4, 4, 3), 0x8,
                                               UnwindCodeSlot(1, 0, 5)},
                                              std::nullopt, 0x1100})
                      .X64UnwindInfo(0x2200, {1, 0x4, 0, 0, 0, {}, std::nullopt, 0,
                                              {0x1000, 0x1010, 0x2200}})
                      .X64FunctionTable(0x2000, {{0x1000, 0x1080, 0x2100}, {0x1080, 0x10A0, 0x2200}})
                      .Build());
  // Machine 0xAA64 is ARM64; in its entries the low two bits of the second word pick the form:
  // nonzero in 0x41 and 0x12, packed data, while 0x2100 is the RVA of the .xdata word SetU32AtRva
  // writes.
  files.push_back(PeBuilder::Pe32Plus()
                      .Machine(0xAA64)
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rdata", 0x400, 0x400)
                      .SetU32AtRva(0x2100, 0x00100020)
                      .Arm64FunctionTable(0x2000, {{0x1000, 0x41}, {0x1040, 0x2100}, {0x1060, 0x12}})
                      .Build());
  // Pictures: a group of two icon sizes, a cursor group, a bitmap.
  using zentara::testing::IconDib;
  // Resource types are 3 icon, 14 icon group, 1 cursor, 12 cursor group and 2 bitmap; the icon
  // group lists members 1, 2 and 3 while only icons 1 and 2 exist.
  files.push_back(PeBuilder::Pe32()
                      .AddLaidOutSection(".text", 0x200, 0x200)
                      .AddLaidOutSection(".rsrc", 0x1000, 0x1000)
                      .Resources(0x2000, {{{3, {}}, {1, {}}, 0, IconDib(4, 4, 4)},
                                          {{3, {}}, {2, {}}, 0, IconDib(8, 8, 32)},
                                          {{14, {}}, {1, {}}, 0,
                                           zentara::testing::GroupData(1, {{1}, {2}, {3}})},
                                          {{1, {}}, {1, {}}, 0,
                                           zentara::testing::CursorData(1, 2, IconDib(8, 8, 1))},
                                          {{12, {}}, {1, {}}, 0,
                                           zentara::testing::GroupData(2, {{1}})},
                                          {{2, {}}, {1, {}}, 0, zentara::testing::BitmapDib(5, 3, 8)}})
                      .Build());
  return files;
}

// The unnamed stream closes at the end of the statement, which flushes the bytes; an existing file
// of that name is truncated first.
void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 unless exactly one argument, the root directory, is given.
  if (argc != 2) return 2;
  const fs::path root = argv[1];
  // All five target directories are made before any write, along with the root if it is missing;
  // existing ones are kept.
  for (const char* target :
       {"fuzz_reader", "fuzz_reports", "fuzz_save_plan", "fuzz_field_text", "fuzz_hexview"}) {
    fs::create_directories(root / target);
  }
  // index runs on across both loops, so the field-text seeds continue after the twenty samples as
  // seed20 to seed23 and no name repeats.
  int index = 0;
  for (const auto& file : SampleFiles()) {
    const std::string name = "seed" + std::to_string(index++);
    Write(root / "fuzz_reader" / name, file);
    Write(root / "fuzz_reports" / name, file);
    // Nine zero bytes in front: the first eight set the choices state to 0 and bit 0 of the ninth
    // picks decimal mode; the image follows as the file to save.
    std::vector<std::uint8_t> withChoices(9, 0);
    withChoices.insert(withChoices.end(), file.begin(), file.end());
    Write(root / "fuzz_save_plan" / name, withChoices);
    // Pattern length 4 ("MZ" and two more bytes), start 0, then the file as the block.
    std::vector<std::uint8_t> search = {4, 0};
    search.insert(search.end(), file.begin(), file.end());
    // For the two-byte MZ seed the input is four bytes, so the length of 4 is capped to 2: the
    // pattern is MZ and the haystack is empty.
    Write(root / "fuzz_hexview" / name, search);
  }
  using namespace std::string_literals;  // the last seed starts with a NUL
  // Splitting each literal ends the escape before text that would join it as hex digits, and the s
  // suffix keeps the leading NUL; byte 1 gives 64-bit decimal 2^64 - 1, byte 2 hex at 32 bits,
  // byte 3 hex at 64 bits, byte 0 32-bit decimal -2^31 after two spaces.
  const std::vector<std::string> texts = {"\x01" "18446744073709551615"s, "\x02" "ff"s,
                                          "\x03" "-$7FFFFFFFFFFFFFFF"s, "\x00" "  -2147483648"s};
  for (const std::string& text : texts) {
    Write(root / "fuzz_field_text" / ("seed" + std::to_string(index++)),
          std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  return 0;
}
