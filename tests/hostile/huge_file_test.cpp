// A PE image at the start of a sparse file larger than 4 GiB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fields/field_table.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

TEST(HugeFile, LoadsAsAPeImageAndReportsItsFullSize) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("zentara-huge-" + std::to_string(::getpid()) + ".dll");
  const std::vector<std::uint8_t> head =
      testing::PeBuilder::Pe32Plus().AddLaidOutSection(".text", 0x100, 0x200).Build();
  // Modulo 4 GiB the size would be 0x40: before the PE header and the section's raw data.
  const std::uint64_t size = (std::uint64_t{1} << 32) + 0x40;
  {
    const int descriptor = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::ftruncate(descriptor, static_cast<off_t>(size)), 0);
    ::close(descriptor);
  }
  const auto file = OpenFileReadOnly(path);
  ASSERT_TRUE(file);
  const ReadResult result = ReadImage(*file);
  std::filesystem::remove(path);

  EXPECT_EQ(result.Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(result.Image.FileSize, size);
  EXPECT_EQ(result.Image.Sections.at(0).Name(), ".text");
  EXPECT_TRUE(result.Validation->Passed) << result.Validation->Message;
  for (const FieldDefinition& fieldDefinition : HeaderFieldTable()) {
    if (fieldDefinition.Source == ValueSource::FileSize) {
      EXPECT_EQ(LoadedFieldValue(result.Image, fieldDefinition), size);
    }
  }
}

}  // namespace
}  // namespace zentara
