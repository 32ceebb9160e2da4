// Resource trees of real files against llvm-readobj's --coff-resources, leaf by leaf.
#include <gtest/gtest.h>

#include <sstream>

#include "directories/resources/resource_tree.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_files.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

// A leaf as both readers can write it: "type/name/language rva size codepage", with numbers as
// "#n" and names as text.
std::string IdText(const std::optional<ResourceId>& id) {
  // An absent id prints as "-", which ReadobjLeaves never produces, so a leaf missing a level
  // cannot match.
  if (!id) return "-";
  // A name takes precedence over the number, and numbers get the "#" prefix that ReadobjId gives
  // them.
  return id->Name ? *id->Name : "#" + std::to_string(id->Number);
}

std::vector<std::string> OurLeaves(const ResourceTree& tree) {
  std::vector<std::string> leaves;
  for (const ResourceLeaf& leaf : tree.Leaves) {
    std::ostringstream text;
    // The RVA is written in uppercase hex without "0x" because the readobj text after "0x" is
    // compared verbatim; size and code page stay decimal.
    text << IdText(leaf.Type) << "/" << IdText(leaf.Name) << "/" << IdText(leaf.Language) << " "
         << std::hex << std::uppercase << leaf.DataRva << std::dec << " " << leaf.Size << " "
         << leaf.CodePage;
    leaves.push_back(text.str());
  }
  return leaves;
}

// "Type: ICON (ID 3) [" gives "#3"; "Name: AUTHORS [" gives "AUTHORS".
std::string ReadobjId(std::string_view line) {
  // For "Type: ICON (ID 3) [", skipping ": " leaves "ICON (ID 3) [", cutting at " [" leaves "ICON
  // (ID 3)", and the characters between "(ID " and the closing parenthesis give "#3".
  line = line.substr(line.find(':') + 2);
  line = line.substr(0, line.rfind(" ["));
  const std::size_t id = line.find("(ID ");
  if (id != std::string_view::npos) {
    return "#" + std::string(line.substr(id + 4, line.size() - id - 5));
  }
  return std::string(line);
}

std::vector<std::string> ReadobjLeaves(const std::string& output) {
  std::vector<std::string> leaves;
  // The type, name and language last seen stay in effect across lines, so each Codepage line
  // closes one leaf using the most recent of each.
  std::string path[3];
  std::string rva;
  std::string size;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Lines are matched after their indentation is stripped, since the nesting depth varies.
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string_view text = std::string_view(line).substr(first);
    const auto starts = [&](std::string_view key) { return text.substr(0, key.size()) == key; };
    if (starts("Type: ")) path[0] = ReadobjId(text);
    if (starts("Name: ")) path[1] = ReadobjId(text);
    if (starts("Language: ")) path[2] = ReadobjId(text);
    if (starts("DataRVA: 0x")) rva = std::string(text.substr(11));
    if (starts("DataSize: ")) size = std::string(text.substr(10));
    if (starts("Codepage: ")) {
      leaves.push_back(path[0] + "/" + path[1] + "/" + path[2] + " " + rva + " " + size + " " +
                       std::string(text.substr(10)));
    }
  }
  return leaves;
}

// The programs, and the Wine DLLs with the richest trees (icons, cursors, dialogs, named types
// and names, version information, manifests).
bool Chosen(const std::filesystem::path& path, RealFileGroup group) {
  // Every MicrosoftBuilt file is compared; in the other groups only files with one of these names
  // are.
  if (group == RealFileGroup::MicrosoftBuilt) return true;
  static const char* const kDlls[] = {"comctl32.dll", "shell32.dll",  "user32.dll",
                                      "mshtml.dll",   "comdlg32.dll", "oleaut32.dll"};
  return std::any_of(std::begin(kDlls), std::end(kDlls),
                     [&](const char* name) { return path.filename() == name; });
}

TEST(RealFiles, ResourceTreesAgreeWithLlvmReadobj) {
  // The DotNet group is not compared here.
  for (const RealFileGroup group :
       {RealFileGroup::MicrosoftBuilt, RealFileGroup::Wine64, RealFileGroup::Wine32}) {
    const auto files = testing::RealFiles(group);
    if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(group);
    for (const auto& path : files) {
      if (!Chosen(path, group)) continue;
      SCOPED_TRACE(path.string());
      const auto output = testing::LlvmReadobj(path, "--coff-resources");
      if (!output) GTEST_SKIP() << testing::kLlvmReadobjMissing;
      const auto file = OpenFileReadOnly(path);
      ASSERT_TRUE(file);
      const std::optional<ResourceTree> tree = ReadResourceTree(ReadImage(*file).Image, *file);
      const std::vector<std::string> expected = ReadobjLeaves(*output);
      // When readobj lists no leaves, the tree may be absent or empty but must not contain any
      // leaves.
      if (expected.empty()) {
        EXPECT_TRUE(!tree || tree->Leaves.empty());
        continue;
      }
      ASSERT_TRUE(tree);
      EXPECT_FALSE(tree->Stopped) << tree->Stopped->Reason;
      EXPECT_EQ(OurLeaves(*tree), expected);
      // The total line is checked as well, so a leaf the line parser missed still shows up as a
      // mismatch.
      const auto total = testing::ReadobjValues(*output, "Total Number of Resources");
      ASSERT_EQ(total.size(), 1u);
      EXPECT_EQ(std::to_string(tree->Leaves.size()), total[0]);
    }
  }
}

}  // namespace
}  // namespace zentara
