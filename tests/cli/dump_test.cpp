#include "cli/dump.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include "platform/open_file.h"
#include "support/hostile_imports.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;
namespace fs = std::filesystem;

struct DumpRun {
  int Status;
  std::string Out;
};

// Runs a shell command in `dir`; Out holds standard output and, unless told otherwise, standard
// error (which goes there whatever the command's own redirections do with standard output).
DumpRun RunCommand(const fs::path& dir, const std::string& commandLine,
                   bool withStandardError = true) {
  const std::string command = "cd '" + dir.string() + "' && { " + commandLine + "; }" +
                              (withStandardError ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, count);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Runs the dump tool in `dir` so that the paths it prints are the relative names given.
DumpRun RunDump(const fs::path& dir, const std::string& arguments, bool withStandardError = true) {
  return RunCommand(dir, std::string("'") + ZENTARA_DUMP_PATH + "' " + arguments,
                    withStandardError);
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
  testing::ExportContent exports;
  exports.Base = 5;
  exports.Functions = {0x1010, 0x1020, 0, 0x1040, 0};
  exports.Names = {{"Open", 0}, {std::string("Cl\xF6se", 5), 3}, {"Forwarded", 4}};
  exports.Forwarders = {{4, "NTDLL.RtlFree"}};
  testing::ImportModuleContent bound{"USER32.dll", {{std::nullopt, 0x2A1, "MessageBoxA"}}};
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

// Output that cannot be written is an I/O error in every form: one line on standard error naming
// what failed, exit status 2, and no file after it dumped in vain.
TEST_F(DumpTool, OutputThatCannotBeWrittenIsAnError) {
  Write("good.exe", PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Build());
  Write("rom.exe", PeBuilder::Pe32().Magic(0x107).AddLaidOutSection(".text", 0x100, 0x200).Build());
  Write("words.exe", PeBuilder::Pe32()
                         .AddLaidOutSection(".text", 0x100, 0x200)
                         .SetBytesAtRva(0x1000, {'w', 'o', 'r', 'd', 's'})
                         .Build());
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* arguments : {"good.exe", "--json good.exe", "good.exe good.exe good.exe",
                                "rom.exe", "--strings ascii --section 1 words.exe", "--help",
                                "--version", "--diff good.exe good.exe"}) {
    SCOPED_TRACE(arguments);
    const DumpRun run = RunDump(dir_, std::string(arguments) + " >/dev/full");
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out.rfind("zentara-dump: cannot write standard output: ", 0), 0u) << run.Out;
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1) << run.Out;
  }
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
  EXPECT_EQ(missing.Out,
            "Can't open file missing \u00dc.exe\nzentara-dump: No such file or directory\n");
}

// The window's message stays word for word on its line; the system's reason follows on the next.
TEST_F(DumpTool, AFileThatCannotBeOpenedIsToldWithTheReason) {
  const std::vector<std::uint8_t> image =
      PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Build();
  Write("held.exe", image);
  Write("unreadable.exe", image);
  ASSERT_EQ(::chmod((dir_ / "unreadable.exe").c_str(), 0), 0);
  // Root reads any file: it runs the tool as nobody, from a copy that nobody may run.
  std::string tool = std::string("'") + ZENTARA_DUMP_PATH + "'";
  if (::geteuid() == 0) {
    fs::copy_file(ZENTARA_DUMP_PATH, dir_ / "zentara-dump");
    tool = "setpriv --reuid=65534 --regid=65534 --clear-groups ./zentara-dump";
  }
  const auto window = OpenFileExclusive(dir_ / "held.exe");  // as the main window holds it
  ASSERT_TRUE(window);

  struct Case {
    const char* Name;
    const char* Reason;
  };
  const Case cases[] = {
      {"missing.exe", "No such file or directory"},
      {"unreadable.exe", "Permission denied"},
      {"held.exe", "another program holds the file locked"},
  };
  for (const Case& c : cases) {
    const std::string expected =
        std::string("Can't open file ") + c.Name + "\nzentara-dump: " + c.Reason + "\n";
    const DumpRun run = RunCommand(dir_, tool + " " + c.Name);
    EXPECT_EQ(run.Status, 2) << c.Name;
    EXPECT_EQ(run.Out, expected);
    const DumpRun strings = RunCommand(dir_, tool + " --strings ascii --section 1 " + c.Name);
    EXPECT_EQ(strings.Status, 2) << c.Name;
    EXPECT_EQ(strings.Out, expected);
    const DumpRun diff = RunCommand(dir_, tool + " --diff " + c.Name + " " + c.Name);
    EXPECT_EQ(diff.Status, 2) << c.Name;
    EXPECT_EQ(diff.Out, expected);
  }
}

TEST_F(DumpTool, JsonLinesOneObjectPerFile) {
  Write("a.exe", PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Build());
  const DumpRun run = RunDump(dir_, "--json a.exe a.exe a.exe");
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 3);
  EXPECT_EQ(run.Out.rfind("{\"path\":\"a.exe\"", 0), 0u);
}

// The comparison answers as cmp and diff do: 0 equal, 1 different, 2 when a file cannot be read.
TEST_F(DumpTool, DiffExitStatusTextAndJson) {
  const auto build = [](std::uint32_t stamp) {
    return PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).TimeDateStamp(stamp).Build();
  };
  Write("a.exe", build(0x5F000000));
  Write("same.exe", build(0x5F000000));
  Write("b.exe", build(0x60000000));

  const DumpRun equal = RunDump(dir_, "--diff a.exe same.exe");
  EXPECT_EQ(equal.Status, 0);
  EXPECT_EQ(equal.Out, "A: a.exe\nB: same.exe\nNo differences\n");

  // The stamp, and with it the file's digests and computed checksum: five differences.
  const DumpRun text = RunDump(dir_, "--diff a.exe b.exe");
  EXPECT_EQ(text.Status, 1);
  EXPECT_EQ(text.Out.rfind("A: a.exe\nB: b.exe\nfile_header.TimeDateStamp: 0x5F000000 -> 0x60000000\n"
                           "hashes.md5: ",
                           0),
            0u)
      << text.Out;
  EXPECT_NE(text.Out.find("\nhashes.computed_checksum: 0x"), std::string::npos);
  EXPECT_TRUE(text.Out.ends_with("\n5 differences\n")) << text.Out;

  const DumpRun json = RunDump(dir_, "--diff --json a.exe b.exe");
  EXPECT_EQ(json.Status, 1);
  EXPECT_EQ(json.Out.rfind("{\"path\":[\"file_header\",\"TimeDateStamp\"],\"kind\":\"changed\","
                           "\"a\":1593835520,\"b\":1610612736}\n{\"path\":[\"hashes\",\"md5\"],",
                           0),
            0u)
      << json.Out;
  EXPECT_EQ(std::count(json.Out.begin(), json.Out.end(), '\n'), 5);

  const DumpRun missing = RunDump(dir_, "--diff a.exe missing.exe");
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Out, "Can't open file missing.exe\nzentara-dump: No such file or directory\n");
  EXPECT_EQ(RunDump(dir_, "--diff a.exe").Status, 2);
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
                      "\"modules\":2,\"module_limit\":65536,\"modules_not_listed\":98}"),
            std::string::npos);
}

// Modules without functions cost no function row, only 20 bytes of descriptor each: the listing
// stops at its module limit and says so, having counted the modules it leaves out.
TEST(DumpImports, AFloodOfModulesWithoutFunctionsStopsAtTheModuleLimit) {
  const std::vector<std::uint8_t> file = testing::ImportModuleFlood(70000);
  const MemoryByteSource source(file);
  const ReadResult result = ReadImage(source);
  ASSERT_EQ(result.Outcome, LoadOutcome::Loaded);

  const std::string text = DumpText("flood.dll", result, source);
  const std::string moduleLine = "  " + std::string(40, 'M') + "   Count: 0000   ";
  std::size_t modules = 0;
  for (std::size_t at = 0; (at = text.find("\n" + moduleLine, at)) != std::string::npos; ++at) {
    ++modules;
  }
  EXPECT_EQ(modules, 65536u);
  EXPECT_NE(text.find("\n  Listing stopped after 65536 modules, the most it lists; 4464 more "
                      "modules not listed\n"),
            std::string::npos);

  const std::string json = DumpJson("flood.dll", result, source);
  EXPECT_NE(json.find(",\"imports_stopped\":{\"rows\":0,\"budget\":"), std::string::npos);
  EXPECT_NE(json.find(",\"modules\":65536,\"module_limit\":65536,\"modules_not_listed\":4464}"),
            std::string::npos);
}

}  // namespace
}  // namespace zentara
