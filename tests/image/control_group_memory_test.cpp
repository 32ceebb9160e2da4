/*
 * Tests two readers of memory numbers. NumberAfter is run over small files in the style of
 * /proc/meminfo and memory.stat. ControlGroupRoom is run over a proc folder built for each case: a
 * cgroup file, a mountinfo whose mount points lead into the test's temporary folder, and the group
 * files below those mounts. Each result is compared with the expected room or with kNoNumber.
 * Every case starts from an emptied folder and removes it after, so no case sees another's files.
 */
#include "platform/posix/control_group_memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/system_numbers.h"

namespace zentara {
namespace {

// One ControlGroupRoom case: the proc files and group files to write, and the room that should
// come back.
struct Case {
  const char* Name;
  const char* Cgroup;               // the process's cgroup file
  // Each @ is replaced by the folder's path before the line is written, so mount points lead into
  // the test's folder.
  std::vector<std::string> Mounts;  // mountinfo lines; @ is the test's folder
  std::vector<std::pair<std::string, std::string>> Files;  // below the test's folder
  // Expected room in bytes, or kNoNumber when no limit applies to the program.
  std::uint64_t Room;
};

std::string Replaced(std::string text, const std::string& folder) {
  // Replaces every @ in turn, starting from the left, until none is left.
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder);
  return text;
}

void Write(const std::filesystem::path& file, const std::string& text) {
  // Group files sit several folders deep (v2/outer/inner), so the folders are made first.
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before the reader opens the file.
  std::ofstream(file) << text;
}

// The system's memory files: /proc/meminfo gives each number a unit, memory.stat none.
TEST(SystemNumbers, TheNumberAfterAKeyIsFoundWhateverFollowsTheNumbersBeforeIt) {
  struct NumberCase {
    const char* Name;
    const char* Text;
    const char* Key;
    std::uint64_t Number;
  };
  // The cases show that the key must begin a line ("cache" does not match "total_cache") and that
  // a line whose key has no number is skipped for a later one.
  const NumberCase cases[] = {
      {"meminfo, units after the numbers",
       "MemTotal:       24683572 kB\nMemFree:        19153564 kB\n"
       "MemAvailable:   24115308 kB\nBuffers:           13084 kB\n",
       "MemAvailable:", 24115308},
      {"memory.stat", "anon 500\nfile 100\n", "file", 100},
      {"a key only a longer key begins with", "total_cache 1000\n", "cache", kNoNumber},
      {"a line without a number", "MemAvailable: unknown\nMemAvailable: 7 kB\n",
       "MemAvailable:", 7},
      {"no such key", "MemTotal: 1 kB\n", "MemAvailable:", kNoNumber},
  };
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "system_numbers_meminfo";
  for (const NumberCase& c : cases) {
    // The stream truncates the file, so each case sees only its own text.
    std::ofstream(file) << c.Text;
    EXPECT_EQ(NumberAfter(file, c.Key), c.Number) << c.Name;
  }
  std::filesystem::remove(file);
  // Once the file is gone, the reader gives kNoNumber rather than failing.
  EXPECT_EQ(NumberAfter(file, "MemTotal:"), kNoNumber) << "a missing file";
}

TEST(ControlGroupRoom, TheTightestLimitAboveTheProgramLessWhatItsGroupsHold) {
  // Worked numbers: version 2 gives 1000 - 600 + 100 of file cache = 500, and inner's "max" sets
  // no limit. Version 1 gives 4096 - 3000 + total_cache 1000 = 2096; the cpu hierarchy's limit of
  // 10 is ignored. A container mount rooted at /box/abc maps /box/abc/app to v2/app, giving 800 -
  // 100 = 700, while /box/abcd is outside that root. Usage over the limit gives 0, not a wrapped
  // number.
  const Case cases[] = {
      {"version 2: a parent's limit holds for the groups below it; file cache is room",
       "0::/outer/inner\n",
       {"30 1 0:26 / @/v2 rw - cgroup2 cgroup2 rw"},
       {{"v2/outer/memory.max", "1000\n"},
        {"v2/outer/memory.current", "600\n"},
        {"v2/outer/memory.stat", "anon 500\nfile 100\n"},
        {"v2/outer/inner/memory.max", "max\n"},
        {"v2/outer/inner/memory.current", "300\n"}},
       500},
      {"version 1: the memory controller's hierarchy, its cache counted as room",
       "5:cpu,cpuacct:/elsewhere\n4:memory:/job\n0::/\n",
       {"30 1 0:26 / @/v2 rw - cgroup2 cgroup2 rw",
        "35 31 0:32 / @/v1 rw,relatime - cgroup cgroup rw,memory",
        "36 31 0:33 / @/cpu rw,relatime - cgroup cgroup rw,cpu,cpuacct"},
       {{"v1/job/memory.limit_in_bytes", "4096\n"},
        {"v1/job/memory.usage_in_bytes", "3000\n"},
        {"v1/job/memory.stat", "cache 999\ntotal_cache 1000\n"},
        {"cpu/elsewhere/memory.limit_in_bytes", "10\n"},
        {"cpu/elsewhere/memory.usage_in_bytes", "5\n"}},
       2096},
      {"a container's mount shows the hierarchy from its own group down",
       "0::/box/abc/app\n",
       {"30 1 0:26 /box/abc @/v2 rw - cgroup2 cgroup2 rw"},
       {{"v2/app/memory.max", "800\n"}, {"v2/app/memory.current", "100\n"}},
       700},
      {"a mount of another part of the hierarchy is not the program's",
       "0::/box/abcd\n",
       {"30 1 0:26 /box/abc @/v2 rw - cgroup2 cgroup2 rw"},
       {{"v2/d/memory.max", "800\n"}, {"v2/d/memory.current", "100\n"}},
       kNoNumber},
      {"a group past its limit leaves no room",
       "0::/full\n",
       {"30 1 0:26 / @/v2 rw - cgroup2 cgroup2 rw"},
       {{"v2/full/memory.max", "100\n"}, {"v2/full/memory.current", "200\n"}},
       0},
      {"a group path that climbs out of the mount names no group the program can read",
       "0::/../a\n",
       {"30 1 0:26 / @/v2 rw - cgroup2 cgroup2 rw"},
       {{"a/memory.max", "800\n"},
        {"a/memory.current", "100\n"},
        {"memory.max", "900\n"},
        {"memory.current", "100\n"}},
       kNoNumber},
      {"a group path that climbs out of a container's root as well",
       "0::/box/abc/../../x\n",
       {"30 1 0:26 /box/abc @/v2 rw - cgroup2 cgroup2 rw"},
       {{"x/memory.max", "800\n"}, {"x/memory.current", "100\n"}},
       kNoNumber},
      {"a group path with dots that stays inside the mount",
       "0::/outer/./inner/../inner\n",
       {"30 1 0:26 / @/v2 rw - cgroup2 cgroup2 rw"},
       {{"v2/outer/inner/memory.max", "800\n"}, {"v2/outer/inner/memory.current", "100\n"}},
       700},
      {"blanks and backslashes of mount points come as octal escapes",
       "0::/g\n",
       {"30 1 0:26 / @/v2\\040with\\134blank rw - cgroup2 cgroup2 rw"},
       {{"v2 with\\blank/g/memory.max", "800\n"}, {"v2 with\\blank/g/memory.current", "100\n"}},
       700},
      {"no limit anywhere", "0::/\n", {"30 1 0:26 / @/v2 rw - cgroup2 cgroup2 rw"}, {}, kNoNumber},
  };
  for (const Case& c : cases) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "control_group_room";
    // Clears anything left by an earlier case or run, since a stray limit file could change the
    // result.
    std::filesystem::remove_all(folder);
    Write(folder / "proc/cgroup", c.Cgroup);
    std::string mounts;
    for (const std::string& line : c.Mounts) mounts += Replaced(line, folder.string()) + '\n';
    Write(folder / "proc/mountinfo", mounts);
    for (const auto& [file, text] : c.Files) Write(folder / file, text);
    // The reader is given the proc folder only; it finds the group files through the mount points
    // written into mountinfo.
    EXPECT_EQ(ControlGroupRoom(folder / "proc"), c.Room) << c.Name;
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace zentara
