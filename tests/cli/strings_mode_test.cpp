/*
 * Tests the strings mode of the command line. RunStringsMode takes the arguments and one callback
 * each for standard output and standard error, and returns an exit status. A fixture writes PE
 * files built by PeBuilder into a per-process temporary folder and removes that folder after each
 * test. The cases cover the window picked by --section or --entry-point and the --strings kind,
 * refusals with status 1 and fixed messages, usage errors with status 2, a file truncated while
 * its lines stream out, and running the built tool through the shell.
 */
#include "cli/strings_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;
using testing::SectionContent;
namespace fs = std::filesystem;

struct StringsModeRun {
  int Status = 0;
  std::string Out;
  std::string Err;
};

// Every call of either callback adds to the same string, so Out and Err hold all the mode printed.
StringsModeRun RunMode(const std::vector<std::string>& arguments) {
  StringsModeRun run;
  run.Status = RunStringsMode(
      arguments, [&](std::string_view text) { run.Out += text; },
      [&](std::string_view text) { run.Err += text; });
  return run;
}

class StringsMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at once apart. Within one process
    // the folder is made again for each test and removed by TearDown.
    dir_ = fs::temp_directory_path() / ("zentara-strings-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Builds the image and writes it as a binary file named name in the folder, returning its path
  // for the argument lists.
  std::string Write(const std::string& name, const PeBuilder& pe) {
    const std::vector<std::uint8_t> bytes = pe.Build();
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  fs::path dir_;
};

// .text at file offset 0x400 and .data at 0x600, 0x200 bytes each; the entry point 0x10 into
// .text. Each body holds one ASCII and one UTF-16 text.
PeBuilder TwoSections() {
  PeBuilder pe = PeBuilder::Pe32()
                     .EntryPoint(0x1010)
                     .AddLaidOutSection(".text", 0x200, 0x200, 0x60000020)
                     .AddLaidOutSection(".data", 0x200, 0x200, 0xC0000040);
  // The ':' of this text is the 17th byte, at file offset 0x410, where the entry point lands. The
  // entry-point window therefore begins with ":shown". "Wide" is stored as UTF-16.
  pe.SetText(0x400, "before the entry:shown").SetText(0x420, std::string("W\0i\0d\0e\0", 8));
  // 0x7F0 and 0x640 both lie in .data, which spans file offsets 0x600 to 0x800.
  pe.SetText(0x7F0, "at the end").SetText(0x640, std::string("x\0y\0z\0", 6));
  return pe;
}

TEST_F(StringsMode, PrintsTheLinesOfTheStringsWindow) {
  const std::string path = Write("two.exe", TwoSections());
  struct Case {
    std::vector<std::string> Arguments;
    const char* Out;
  };
  // With "both", the ASCII texts come before the UTF-16 ones. The fourth case shows that options
  // may follow the path.
  const Case cases[] = {
      {{"--strings", "ascii", "--section", "1", path}, "before the entry:shown\n"},
      {{"--strings", "unicode", "--section", "1", path}, "Wide\n"},
      {{"--strings", "both", "--section", "2", path}, "at the end\nxyz\n"},
      {{"--section", "2", path, "--strings", "unicode"}, "xyz\n"},
      // 1024 bytes from file offset 0x410: the rest of .text and all of .data
      {{"--strings", "both", "--entry-point", path}, ":shown\nat the end\nWide\nxyz\n"},
  };
  for (const Case& c : cases) {
    const StringsModeRun run = RunMode(c.Arguments);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, "");
  }
}

TEST_F(StringsMode, RefusesWithTheViewsMessages) {
  const auto withSection = [](SectionContent section) {
    return PeBuilder::Pe32().EntryPoint(0x1000).AddSection(std::move(section)).FileSize(0x800);
  };
  // The zero raw size gives the first message. A pointer of 0x801 is past the 0x800-byte file. A
  // section of size 1 at exactly 0x800, and one of 0x401 bytes at 0x400 (ending at 0x801), both
  // give the size message instead.
  const std::string zero = Write("zero.exe", withSection({".a", 0x100, 0x1000, 0, 0x400}));
  const std::string pastEnd = Write("past.exe", withSection({".a", 0x100, 0x1000, 1, 0x801}));
  const std::string atEnd = Write("end.exe", withSection({".a", 0x100, 0x1000, 1, 0x800}));
  const std::string large = Write("large.exe", withSection({".a", 0x100, 0x1000, 0x401, 0x400}));
  // The entry point lies in no section, so its file offset is the address itself.
  const auto withEntryPoint = [](std::uint32_t rva) {
    return PeBuilder::Pe32()
        .EntryPoint(rva)
        .AddSection({".a", 0x100, 0x1000, 0x400, 0x400})
        .FileSize(0x800);
  };
  // 0x800 equals the file size and 0x801 passes it, and the two get different messages.
  const std::string epAtEnd = Write("epend.exe", withEntryPoint(0x800));
  const std::string epPast = Write("eppast.exe", withEntryPoint(0x801));
  // The PE header offset 0x1000 lies beyond the 0x200-byte file, so no section header can be read.
  PeBuilder dos = PeBuilder::Pe32();
  dos.PeHeaderOffset(0x1000).FileSize(0x200);
  const std::string dosPath = Write("dos.exe", dos);
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    const char* Err;
  };
  const Case cases[] = {
      {{"--strings", "ascii", "--section", "1", zero}, 1, "Section size is zero.\n"},
      {{"--strings", "ascii", "--section", "1", pastEnd}, 1, "Pointer to raw data passes EOF.\n"},
      {{"--strings", "ascii", "--section", "1", atEnd}, 1, "Section size is to large.\n"},
      {{"--strings", "ascii", "--section", "1", large}, 1, "Section size is to large.\n"},
      {{"--strings", "ascii", "--entry-point", epAtEnd}, 1, "Invalid SelStart.\n"},
      {{"--strings", "ascii", "--entry-point", epPast},
       1,
       "Entry point passes EOF. File might be corrupted.\n"},
      {{"--strings", "ascii", "--section", "1", dosPath}, 1, "No Section header!\n"},
  };
  for (const Case& c : cases) {
    const StringsModeRun run = RunMode(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments.back();
    EXPECT_EQ(run.Err, c.Err) << c.Arguments.back();
    EXPECT_EQ(run.Out, "");
  }
}

TEST_F(StringsMode, UsageErrors) {
  const std::string path = Write("two.exe", TwoSections());
  // Each case is a usage error: no window, an unknown kind, section 0, a number with trailing
  // text, two windows, a third section in a two-section file, a missing file, and two paths.
  const std::vector<std::vector<std::string>> cases = {
      {"--strings", "ascii", path},
      {"--strings", "latin1", "--section", "1", path},
      {"--strings", "ascii", "--section", "0", path},
      {"--strings", "ascii", "--section", "1x", path},
      {"--strings", "ascii", "--section", "1", "--entry-point", path},
      {"--strings", "ascii", "--section", "3", path},
      {"--strings", "ascii", "--section", "1", (dir_ / "missing.exe").string()},
      {"--strings", "ascii", "--entry-point", path, path},
  };
  // Usage errors take status 2, which sets them apart from the refusals' status 1.
  for (const auto& arguments : cases) {
    const StringsModeRun run = RunMode(arguments);
    EXPECT_EQ(run.Status, 2) << arguments.back();
    EXPECT_NE(run.Err, "");
    EXPECT_EQ(run.Out, "");
  }
}

// The lock of another opener is only advisory: the file may be cut while the lines stream out.
TEST_F(StringsMode, AFileCutShortWhileItIsReadIsReported) {
  // A 4 MiB section, so that the mode is still reading it when the first output arrives.
  constexpr std::uint32_t kRawSize = 4u << 20;
  constexpr std::uint32_t kLeft = (1u << 20) + 5;  // of the section, after the cut
  std::vector<std::uint8_t> body(kRawSize);
  for (std::size_t i = 0; i < body.size(); ++i) {
    // Every 50th byte is zero, so the body is runs of 49 letters.
    body[i] = i % 50 == 49 ? 0 : static_cast<std::uint8_t>('a' + i % 26);
  }
  PeBuilder pe = PeBuilder::Pe32().EntryPoint(0x1000).AddLaidOutSection(".big", kRawSize, kRawSize);
  // RVA 0x1000 lands at file offset 0x400, kBodyOffset.
  pe.SetBytesAtRva(0x1000, body);
  const std::string path = Write("cut.exe", pe);
  constexpr std::uint64_t kBodyOffset = 0x400;

  StringsModeRun run;
  bool cut = false;
  // Called directly so that the output callback can truncate the file during the run.
  run.Status = RunStringsMode(
      {"--strings", "ascii", "--section", "1", path},
      [&](std::string_view text) {
        // Only the first output truncates the file. Whatever the mode reads after that sees the
        // shorter file.
        if (!cut) {
          EXPECT_EQ(::truncate(path.c_str(), kBodyOffset + kLeft), 0);
          cut = true;
        }
        run.Out += text;
      },
      [&](std::string_view text) { run.Err += text; });

  ASSERT_TRUE(cut);
  // A file cut short is status 2, with a message that names the path.
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "zentara-dump: " + path + " was cut short while it was read\n");
  // 1048581 mod 50 is 31, so the cut falls 31 letters into a run. The expected lines are the
  // body's strings with every byte from the cut on read as zero, and the last string is that
  // shortened run.
  std::fill(body.begin() + kLeft, body.end(), std::uint8_t{0});
  std::string expected;
  ExtractStrings(body, StringsKind::Ascii, expected);
  EXPECT_EQ(run.Out, expected);
}

TEST_F(StringsMode, TheDumpToolRunsTheMode) {
  const std::string path = Write("two.exe", TwoSections());
  const fs::path out = dir_ / "out.txt";
  // Each path is in single quotes for the shell, and standard output goes to a file in the test
  // folder.
  const std::string command = std::string("'") + ZENTARA_DUMP_PATH +
                              "' --strings unicode --section 1 '" + path + "' > '" + out.string() +
                              "'";
  // std::system gives 0 here only when the shell ran the tool and the tool exited with 0.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  EXPECT_EQ(text.str(), "Wide\n");
}

}  // namespace
}  // namespace zentara
