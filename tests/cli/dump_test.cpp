#include "cli/dump.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/dump_usage.h"
#include "command_line/standard_options.h"
#include "image/byte_source.h"
#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;
namespace fs = std::filesystem;

struct DumpRun {
  int Status;
  std::string Out;
};

// Runs the dump tool in `dir` so that the paths it prints are the relative names given; Out holds
// standard output and, unless told otherwise, standard error.
DumpRun RunDump(const fs::path& dir, const std::string& arguments, bool withStandardError = true) {
  const std::string command = "cd '" + dir.string() + "' && '" + ZENTARA_DUMP_PATH + "' " +
                              arguments + (withStandardError ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, count);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class DumpTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zentara-dump-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Compares with a golden file; ZENTARA_UPDATE_GOLDEN=1 rewrites it instead.
  void ExpectGolden(const std::string& golden, const std::string& actual) {
    const fs::path path = fs::path(ZENTARA_GOLDEN_DIR) / golden;
    if (std::getenv("ZENTARA_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "golden file " << golden;
  }

  fs::path dir_;
};

// A PE32+ DLL with two sections, exports, imports, a CLR header and an entry point in .text.
std::vector<std::uint8_t> SampleDll() {
  PeBuilder pe = PeBuilder::Pe32Plus()
                     .Characteristics(0x2022)
                     .DllCharacteristics(0x1160)
                     .Subsystem(3)
                     .EntryPoint(0x1010)
                     .AddLaidOutSection(".text", 0x1234, 0x1300, 0x60000020)
                     .AddLaidOutSection(std::string("\xE9" "data", 5), 0x200, 0x200, 0xC0000040)
                     .Directory(0, 0x3000, 0x40)
                     .Directory(1, 0x3040, 0x28)
                     .Directory(14, 0x3100, 0x48);
  pe.SetU32(0x1800 + 20, 3).SetU32(0x1800 + 24, 2);  // export counts in the .data body
  return pe.Build();
}

// A PE32 DLL with an export list (named, unnamed, forwarded entries and an empty slot) and
// imports by name and ordinal, from a lookup table and from an address table alone.
std::vector<std::uint8_t> DirectoriesDll() {
  testing::ExportSpec exports;
  exports.Base = 5;
  exports.Functions = {0x1010, 0x1020, 0, 0x1040, 0};
  exports.Names = {{"Open", 0}, {std::string("Cl\xF6se", 5), 3}, {"Forwarded", 4}};
  exports.Forwarders = {{4, "NTDLL.RtlFree"}};
  testing::ImportModuleSpec bound{"USER32.dll", {{std::nullopt, 0x2A1, "MessageBoxA"}}};
  bound.WithLookupTable = false;
  return PeBuilder::Pe32()
      .Characteristics(0x2102)
      .AddLaidOutSection(".text", 0x1000, 0x200)
      .AddLaidOutSection(".rdata", 0x1000, 0x1000)
      .Exports(0x2000, exports)
      .Imports(0x2400, {{"KERNEL32.dll", {{std::nullopt, 0x11A, "ExitProcess"}, {0x10, 0, ""}}},
                        bound})
      .Build();
}

TEST_F(DumpTool, GoldenOutputs) {
  Write("sample.dll", SampleDll());
  Write("pe32.exe", PeBuilder::Pe32().AddLaidOutSection(".text", 0x1800, 0x1800).EntryPoint(0x1000).SizeOfImage(0x4000).Build());
  Write("dos.com", {'M', 'Z', 0x90, 0});
  Write("text.txt", {'h', 'i'});
  Write("directories.dll", DirectoriesDll());
  for (const char* name : {"sample.dll", "pe32.exe", "dos.com", "text.txt", "directories.dll"}) {
    SCOPED_TRACE(name);
    ExpectGolden(std::string(name) + ".txt", RunDump(dir_, name).Out);
    ExpectGolden(std::string(name) + ".json", RunDump(dir_, std::string("--json ") + name).Out);
  }
}

TEST_F(DumpTool, ExitStatus) {
  Write("good.exe", PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Build());
  Write("invalid.exe", PeBuilder::Pe32().Machine(0).AddLaidOutSection(".text", 0x100, 0x200).Build());
  Write("rom.exe", PeBuilder::Pe32().Magic(0x107).AddLaidOutSection(".text", 0x100, 0x200).Build());
  Write("dos.exe", {'M', 'Z'});

  EXPECT_EQ(RunDump(dir_, "--json good.exe invalid.exe dos.exe").Status, 0);
  EXPECT_EQ(RunDump(dir_, "--json good.exe rom.exe").Status, 1);
  const DumpRun missing = RunDump(dir_, "--json good.exe missing.exe rom.exe");
  EXPECT_EQ(missing.Status, 2);
  EXPECT_NE(missing.Out.find("Can't open file missing.exe\n"), std::string::npos);
  EXPECT_EQ(RunDump(dir_, "").Status, 2);
  EXPECT_EQ(RunDump(dir_, "--bogus good.exe").Status, 2);
}

// --help and --version answer alone on standard output wherever they stand among the options;
// after "--" they are file names. Unknown options stay usage errors, with the usage.
TEST_F(DumpTool, HelpVersionAndUsage) {
  Write("good.exe", PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Build());
  struct Case {
    const char* Arguments;
    int Status;
    std::string Out;
  };
  const std::string version = VersionText("zentara-dump");
  for (const Case& c : {Case{"--help", 0, DumpHelp()}, Case{"--json --help good.exe", 0, DumpHelp()},
                        Case{"good.exe --version", 0, version},
                        Case{"--strings ascii --version", 0, version},
                        Case{"-- --help", 2, ""}, Case{"--bogus --help", 0, DumpHelp()}}) {
    const DumpRun run = RunDump(dir_, c.Arguments, false);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments;
    EXPECT_EQ(run.Out, c.Out) << c.Arguments;
  }
  EXPECT_TRUE(version.starts_with("zentara-dump ") && version.ends_with("\n")) << version;
  EXPECT_EQ(RunDump(dir_, "--bogus good.exe").Out,
            "zentara-dump: unknown option --bogus\n" + DumpUsage());
  EXPECT_EQ(RunDump(dir_, "").Out, DumpUsage());
}

// File names are bytes to the tool, whatever the locale: a name outside ASCII opens, and the
// messages and the JSON path give it whole.
TEST_F(DumpTool, UnicodePathsOpenAndShowWhole) {
  const std::string name = "Zentara \u00dc \u03a9.exe";
  Write(name, PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Build());
  const DumpRun run = RunDump(dir_, "--json '" + name + "'");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out.rfind("{\"path\":\"" + name + "\"", 0), 0u) << run.Out;
  const DumpRun missing = RunDump(dir_, "'missing \u00dc.exe'");
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Out, "Can't open file missing \u00dc.exe\n");
}

TEST_F(DumpTool, JsonLinesOneObjectPerFile) {
  Write("a.exe", PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Build());
  const DumpRun run = RunDump(dir_, "--json a.exe a.exe a.exe");
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 3);
  EXPECT_EQ(run.Out.rfind("{\"path\":\"a.exe\"", 0), 0u);
}

// A descriptor walk of 100 modules that all share one lookup table of 16,384 ordinals without
// its closing zero: 1,638,400 function rows from a file of 74,752 bytes.
std::vector<std::uint8_t> EndlessImports() {
  constexpr std::uint32_t kImports = 0x2000;
  constexpr std::uint32_t kName = kImports + 0x800;
  constexpr std::uint32_t kTable = kImports + 0x1000;
  constexpr std::size_t kModules = 100;
  constexpr std::size_t kEntries = 16384;
  std::vector<std::uint8_t> descriptors(20 * kModules);
  const auto store = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) descriptors[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  for (std::size_t k = 0; k < kModules; ++k) {
    store(20 * k, kTable);       // OriginalFirstThunk
    store(20 * k + 12, kName);   // Name
    store(20 * k + 16, kTable);  // FirstThunk
  }
  std::vector<std::uint8_t> table(4 * kEntries);
  for (std::size_t n = 0; n < kEntries; ++n) table[4 * n + 3] = 0x80;  // by ordinal 0
  return PeBuilder::Pe32()
      .AddLaidOutSection(".text", 0x1000, 0x1000)
      .AddLaidOutSection(".idata", 0x11000, 0x11000, 0xC0000040)
      .SetBytesAtRva(kImports, descriptors)
      .SetBytesAtRva(kName, {'G', 'A', 'R', 'B', 'A', 'G', 'E', 0})
      .SetBytesAtRva(kTable, table)
      .Directory(1, kImports, 20 * kModules)
      .Build();
}

// The listing stops before the next module once the rows reach a quarter of the file's size, the
// most lookup entries it can hold, and says so in both forms.
TEST(DumpImports, AHostileDescriptorWalkStopsAtTheRowBudgetOfTheFile) {
  const std::vector<std::uint8_t> file = EndlessImports();
  ASSERT_EQ(file.size(), 74752u);
  const MemoryByteSource source(file);
  const ReadResult result = ReadImage(source);
  ASSERT_EQ(result.Outcome, LoadOutcome::Loaded);

  const std::string text = DumpText("hostile.dll", result, source);
  std::size_t modules = 0;
  std::size_t rows = 0;
  std::istringstream lines(text.substr(text.find("[Import List]")));
  for (std::string line; std::getline(lines, line);) {
    modules += line.starts_with("  GARBAGE   Count: 4000");
    rows += line.starts_with("    ") && line.ends_with(" (Ordinal) ");
  }
  EXPECT_EQ(modules, 2u);
  EXPECT_EQ(rows, 32768u);
  EXPECT_NE(text.find("\n  Listing stopped after 32768 function rows, the budget of a file of "
                      "74752 bytes; 98 more modules not listed\n"),
            std::string::npos);

  const std::string json = DumpJson("hostile.dll", result, source);
  EXPECT_NE(json.find("]},{\"module\":\"GARBAGE\""), std::string::npos);
  EXPECT_NE(json.find("]}],\"imports_stopped\":{\"rows\":32768,\"budget\":18688,"
                      "\"modules_not_listed\":98}}\n"),
            std::string::npos);
}

}  // namespace
}  // namespace zentara
