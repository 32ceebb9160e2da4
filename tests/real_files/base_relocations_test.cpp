// Base relocations of real files against llvm-readobj's --coff-basereloc: every entry's type and
// the address it patches, in directory order.
#include "directories/base_relocations.h"

#include <gtest/gtest.h>

#include <set>

#include "image/reader.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_images.h"

namespace zentara {
namespace {

// One run of the tool costs some tens of milliseconds on this corpus of a thousand DLLs; every
// Microsoft-built program and every 16th Wine DLL (both architectures) are asked.
constexpr std::size_t kWineStep = 16;

// The names llvm-readobj gives as the published headers do; it writes others its own way.
const std::set<std::string> kPublishedNames = {"ABSOLUTE", "HIGH",    "LOW",
                                               "HIGHLOW",  "HIGHADJ", "DIR64"};

TEST(RealFiles, BaseRelocationsAgreeWithLlvmReadobj) {
  if (!testing::LlvmReadobjInstalled()) GTEST_SKIP() << testing::kLlvmReadobjMissing;
  std::size_t directories = 0;
  std::size_t entries = 0;
  const auto missing = testing::VisitRealImages(
      [&](const testing::RealImage& real) {
        SCOPED_TRACE(real.Path.string());
        const std::optional<BaseRelocations> relocations =
            ReadBaseRelocations(real.Image, real.File);
        if (!relocations) return;
        const auto output = testing::LlvmReadobj(real.Path, "--coff-basereloc");
        ASSERT_TRUE(output) << testing::kLlvmReadobjMissing;
        EXPECT_FALSE(relocations->Stopped) << relocations->Stopped->Reason;
        ++directories;
        const std::vector<std::string> types = testing::ReadobjValues(*output, "Type");
        const std::vector<std::string> addresses = testing::ReadobjValues(*output, "Address");
        ASSERT_EQ(types.size(), addresses.size());
        const auto machine = static_cast<std::uint16_t>(real.Image.Value(HeaderField::Machine));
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
      },
      kWineStep);
  if (missing) GTEST_SKIP() << *missing;
  EXPECT_GE(directories, 40u);
  EXPECT_GE(entries, 10000u);
}

}  // namespace
}  // namespace zentara
