// Every real file loads, and its whole dump, every report included, is one line of valid JSON; the
// file headers agree with llvm-readobj's.
#include <gtest/gtest.h>

#include <string>

#include "cli/dump.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_files.h"
#include "support/json_syntax.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

TEST(RealFiles, EveryFileLoadsAndDumpsAsValidJson) {
  // GTEST_SKIP ends the whole test, so the first empty group also skips every group after it.
  for (const RealFileGroup group : testing::kAllRealFileGroups) {
    const auto files = testing::RealFiles(group);
    if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(group);
    for (const auto& path : files) {
      SCOPED_TRACE(path.string());
      const auto file = OpenFileReadOnly(path);
      ASSERT_TRUE(file);
      // The outcome is checked without stopping, so the dump still runs on a file that failed to
      // load.
      const ReadResult result = ReadImage(*file);
      EXPECT_EQ(result.Outcome, LoadOutcome::Loaded);
      std::string json;
      // The dump arrives in pieces through the callback and is joined here before it is checked.
      DumpJson("file", result, *file, [&](std::string_view piece) { json.append(piece); });
      EXPECT_FALSE(testing::FirstJsonError(json));
      // Finding the first newline at the last character means the dump is a single line ending in
      // exactly one newline.
      EXPECT_EQ(json.find('\n'), json.size() - 1);
    }
  }
}

TEST(RealFiles, FileHeadersAgreeWithLlvmReadobj) {
  const auto files = testing::RealFiles(RealFileGroup::MicrosoftBuilt);
  if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(RealFileGroup::MicrosoftBuilt);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto output = testing::LlvmReadobj(path, "--file-headers");
    // The test skips as soon as the tool is missing, before any file is compared.
    if (!output) GTEST_SKIP() << testing::kLlvmReadobjMissing;
    const auto file = OpenFileReadOnly(path);
    ASSERT_TRUE(file);
    const LoadedImage image = ReadImage(*file).Image;
    const auto stamps = testing::ReadobjValues(*output, "TimeDateStamp");
    ASSERT_EQ(stamps.size(), 1u);
    // The readobj line carries the stamp in parentheses as hex, which is parsed here to compare
    // with the header value.
    EXPECT_EQ(std::stoull(testing::InParentheses(stamps[0]), nullptr, 16),
              image.Value(HeaderField::TimeDateStamp));
    EXPECT_EQ(testing::ReadobjValues(*output, "SectionCount"),
              std::vector<std::string>{std::to_string(image.SectionCount)});
  }
}

}  // namespace
}  // namespace zentara
