// The import hashes of real files and of the crafted cases, against pefile's (Debian's
// python3-pefile), whose rules they follow.
#include "directories/import_hash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_files.h"
#include "support/import_hash_cases.h"

namespace zentara {
namespace {

namespace fs = std::filesystem;

// Debian's python3-pefile is installed for Debian's own interpreter.
constexpr const char* kPython = "/usr/bin/python3";
// Prints pefile's import hash of each file named in the list it is given, one a line ("error"
// where pefile refuses the file). It parses the import directory alone, as a full parse does first.
constexpr const char* kPefileImportHashes = R"( -c '
import sys, pefile
for path in open(sys.argv[1]).read().splitlines():
    try:
        pe = pefile.PE(path, fast_load=True)
        pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
        print(pe.get_imphash())
    except pefile.PEFormatError:
        print("error")
')";
constexpr const char* kPefileMissing =
    "python3-pefile is not installed (Debian package python3-pefile; scripts/setup.sh installs it)";

bool PefileInstalled() {
  static const bool installed = testing::RunTool(kPython, "-c 'import pefile'", {}).Succeeded;
  return installed;
}

fs::path ScratchPath(const std::string& name) {
  return fs::temp_directory_path() / ("zentara-imphash-" + std::to_string(::getpid()) + "-" + name);
}

// pefile's import hash of each file, in order.
std::vector<std::string> PefileImportHashes(const std::vector<fs::path>& files) {
  const fs::path list = ScratchPath("list");
  {
    std::ofstream out(list);
    for (const fs::path& file : files) out << file.string() << '\n';
  }
  const testing::ToolRun run = testing::RunTool(kPython, kPefileImportHashes, list);
  fs::remove(list);
  std::vector<std::string> hashes;
  std::istringstream lines(run.Output);
  for (std::string line; std::getline(lines, line);) hashes.push_back(line);
  return hashes;
}

// Ours as pefile writes it: empty when the image imports no function.
std::string OurImportHash(const ByteSource& file) {
  return ComputeImportHash(ReadImage(file).Image, file).value_or("");
}

TEST(RealFiles, ImportHashesAgreeWithPefile) {
  if (!PefileInstalled()) GTEST_SKIP() << kPefileMissing;
  std::vector<fs::path> files;
  for (const testing::RealFileGroup group : testing::kAllRealFileGroups) {
    const auto found = testing::RealFiles(group);
    files.insert(files.end(), found.begin(), found.end());
  }
  if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(testing::RealFileGroup::Wine64);
  const std::vector<std::string> expected = PefileImportHashes(files);
  ASSERT_EQ(expected.size(), files.size());
  std::size_t hashed = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].string());
    const auto file = OpenFileReadOnly(files[i]);
    ASSERT_TRUE(file);
    EXPECT_EQ(OurImportHash(*file), expected[i]);
    hashed += expected[i].empty() ? 0 : 1;
  }
  EXPECT_GT(hashed, files.size() / 2) << "most real files import functions";
}

TEST(ImportHash, CraftedCasesAgreeWithPefile) {
  if (!PefileInstalled()) GTEST_SKIP() << kPefileMissing;
  const std::vector<testing::ImportHashCase> cases = testing::ImportHashCases();
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    files.push_back(ScratchPath(std::to_string(i) + ".dll"));
    std::ofstream(files.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(cases[i].File.data()),
               static_cast<std::streamsize>(cases[i].File.size()));
  }
  const std::vector<std::string> expected = PefileImportHashes(files);
  for (const fs::path& file : files) fs::remove(file);
  ASSERT_EQ(expected.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].What);
    EXPECT_EQ(OurImportHash(MemoryByteSource(cases[i].File)), expected[i]);
  }
}

}  // namespace
}  // namespace zentara
