// Load configurations of real files against llvm-readobj's --coff-load-config: every field it
// prints, and the SEH handler table of the PE32 programs.
#include "directories/load_config.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "image/reader.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_images.h"

namespace zentara {
namespace {

constexpr std::size_t kLoadConfigDirectoryIndex = 10;

// The fields that llvm-readobj names otherwise than the published headers do.
const std::map<std::string, std::string> kReadobjNames = {
    {"GuardCFCheckFunctionPointer", "GuardCFCheckFunction"},
    {"GuardCFDispatchFunctionPointer", "GuardCFCheckDispatch"},
};

std::string ReadobjText(const LoadConfigValue& value) {
  std::ostringstream text;
  if (value.Field->Base == ReportValue::Base::Decimal) {
    text << value.Value;
  } else {
    text << "0x" << std::hex << std::uppercase << value.Value;
  }
  return text.str();
}

// The entries of a list such as "SEHTable [ 0x418094 ... ]", in order.
std::vector<std::uint64_t> ReadobjList(const std::string& output, const std::string& name) {
  std::vector<std::uint64_t> values;
  std::istringstream lines(output.substr(std::min(output.find(name + " ["), output.size())));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.find(']') == std::string::npos) {
    values.push_back(std::stoull(line, nullptr, 16));
  }
  return values;
}

TEST(RealFiles, LoadConfigurationsAgreeWithLlvmReadobj) {
  if (!testing::LlvmReadobjInstalled()) GTEST_SKIP() << testing::kLlvmReadobjMissing;
  std::size_t structures = 0;
  std::size_t handlers = 0;
  const auto missing = testing::VisitRealImages([&](const testing::RealImage& real) {
    const std::optional<LoadConfig> config = ReadLoadConfig(real.Image, real.File);
    // Only files with a load configuration are asked, which spares a thousand runs of the tool.
    if (!testing::HasDirectoryEntry(real.Image, kLoadConfigDirectoryIndex)) {
      EXPECT_FALSE(config) << real.Path;
      return;
    }
    SCOPED_TRACE(real.Path.string());
    const auto output = testing::LlvmReadobj(real.Path, "--coff-load-config");
    ASSERT_TRUE(output) << testing::kLlvmReadobjMissing;
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->Stopped) << config->Stopped->Reason;
    ++structures;
    // llvm-readobj prints the fields in groups as far as Size reaches; every field it prints
    // is here with its value, and none here ends past Size.
    std::size_t printed = 0;
    for (const LoadConfigValue& value : config->Fields) {
      const auto renamed = kReadobjNames.find(value.Field->Key);
      const std::string key = renamed == kReadobjNames.end() ? value.Field->Key : renamed->second;
      const std::vector<std::string> values = testing::ReadobjValues(*output, key);
      if (values.empty()) continue;
      ++printed;
      ASSERT_EQ(values.size(), 1u) << key;
      const std::string expected =
          key == "TimeDateStamp" ? testing::InParentheses(values[0]) : values[0];
      EXPECT_EQ(ReadobjText(value), expected) << key;
      EXPECT_LE(value.FileOffset - *config->Place.FileOffset +
                    (real.Image.IsPe32Plus ? value.Field->Pe32PlusWidth : value.Field->Pe32Width),
                *config->Value("Size"))
          << key;
    }
    EXPECT_GE(printed, 20u);
    const std::vector<std::uint64_t> seh = ReadobjList(*output, "SEHTable");
    const auto table =
        std::find_if(config->Tables.begin(), config->Tables.end(),
                     [](const LoadConfigTable& t) { return std::string(t.Key) == "se_handlers"; });
    ASSERT_EQ(table != config->Tables.end(), !seh.empty());
    if (seh.empty()) return;
    EXPECT_FALSE(table->Stopped);
    ASSERT_EQ(table->Entries.size(), seh.size());
    for (std::size_t i = 0; i < seh.size(); ++i) {
      EXPECT_EQ(real.Image.Value(HeaderField::ImageBase) + table->Entries[i].Rva, seh[i]) << i;
    }
    handlers += seh.size();
  });
  if (missing) GTEST_SKIP() << *missing;
  // The Microsoft-built programs: notifu's, snoretoast's and 7-Zip's for ARM64.
  EXPECT_GE(structures, 5u);
  EXPECT_GE(handlers, 75u);
}

}  // namespace
}  // namespace zentara
