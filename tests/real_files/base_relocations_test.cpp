// Base relocations of real files against llvm-readobj's --coff-basereloc: every entry's type and
// the address it patches, in directory order.
#include "directories/base_relocations.h"

#include <gtest/gtest.h>

#include <set>

#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_files.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

// One run of the tool costs some tens of milliseconds on this corpus of a thousand DLLs; every
// Microsoft-built program and every 16th Wine DLL (both architectures) are asked.
constexpr std::size_t kWineStep = 16;

// The names llvm-readobj gives as the published headers do; it writes others its own way.
const std::set<std::string> kPublishedNames = {"ABSOLUTE", "HIGH",    "LOW",
                                               "HIGHLOW",  "HIGHADJ", "DIR64"};

TEST(RealFiles, BaseRelocationsAgreeWithLlvmReadobj) {
  std::size_t directories = 0;
  std::size_t entries = 0;
  for (const RealFileGroup group : testing::kAllRealFileGroups) {
    const auto files = testing::RealFiles(group);
    if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(group);
    const bool isWine = group == RealFileGroup::Wine64 || group == RealFileGroup::Wine32;
    for (std::size_t i = 0; i < files.size(); i += isWine ? kWineStep : 1) {
      const auto& path = files[i];
      SCOPED_TRACE(path.string());
      const auto file = OpenFileReadOnly(path);
      ASSERT_TRUE(file);
      const LoadedImage image = ReadImage(*file).Image;
      const std::optional<BaseRelocations> relocations = ReadBaseRelocations(image, *file);
      if (!relocations) continue;
      const auto output = testing::LlvmReadobj(path, "--coff-basereloc");
      if (!output) GTEST_SKIP() << testing::kLlvmReadobjMissing;
      EXPECT_FALSE(relocations->Stopped) << relocations->Stopped->Reason;
      ++directories;
      const std::vector<std::string> types = testing::ReadobjValues(*output, "Type");
      const std::vector<std::string> addresses = testing::ReadobjValues(*output, "Address");
      ASSERT_EQ(types.size(), addresses.size());
      const auto machine = static_cast<std::uint16_t>(image.Value(HeaderField::Machine));
      std::size_t at = 0;
      for (const RelocationBlock& block : relocations->Blocks) {
        for (const RelocationEntry& entry : block.Entries) {
          ASSERT_LT(at, types.size());
          EXPECT_EQ(testing::ReadobjHex(entry.Rva), addresses[at]) << at;
          if (kPublishedNames.count(types[at]) != 0) {
            EXPECT_EQ(RelocationTypeName(entry.Type, machine).value_or("-"), types[at]) << at;
          }
          ++at;
        }
      }
      EXPECT_EQ(at, types.size());
      entries += at;
    }
  }
  EXPECT_GE(directories, 40u);
  EXPECT_GE(entries, 10000u);
}

}  // namespace
}  // namespace zentara
