// The digests and checksums of real files, against Debian's md5sum, sha1sum and sha256sum and
// against the checksums that Microsoft's tools stored.
#include <gtest/gtest.h>

#include "directories/file_hashes.h"
#include "fields/save_checksum.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_files.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

// The first word of a coreutils digest line ("<digest>  <path>").
std::optional<std::string> CoreutilsDigest(const char* tool, const std::filesystem::path& file) {
  const std::optional<std::string> out = testing::ToolOutput(tool, "--", file);
  if (!out) return std::nullopt;
  return out->substr(0, out->find(' '));
}

TEST(RealFiles, DigestsAgreeWithCoreutils) {
  for (const RealFileGroup group : testing::kAllRealFileGroups) {
    const auto files = testing::RealFiles(group);
    // A few of each kind: the digests do not depend on what the file holds.
    for (std::size_t i = 0; i < files.size(); i += std::max<std::size_t>(1, files.size() / 4)) {
      SCOPED_TRACE(files[i].string());
      const auto file = OpenFileReadOnly(files[i]);
      ASSERT_TRUE(file);
      const FileHashes hashes = ComputeFileHashes(ReadImage(*file).Image, *file);
      EXPECT_EQ(hashes.HashedSize, file->Size());
      EXPECT_EQ(hashes.Md5, CoreutilsDigest("md5sum", files[i]));
      EXPECT_EQ(hashes.Sha1, CoreutilsDigest("sha1sum", files[i]));
      EXPECT_EQ(hashes.Sha256, CoreutilsDigest("sha256sum", files[i]));
    }
  }
}

// Where Microsoft's tools stored a checksum (the signed programs: signing rewrites it), the
// loader's computation gives that value; the others store zero.
TEST(RealFiles, StoredChecksumsOfMicrosoftBuiltFilesAreTheComputedOnes) {
  const auto files = testing::RealFiles(RealFileGroup::MicrosoftBuilt);
  if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(RealFileGroup::MicrosoftBuilt);
  std::size_t stored = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto file = OpenFileReadOnly(path);
    ASSERT_TRUE(file);
    const FileHashes hashes = ComputeFileHashes(ReadImage(*file).Image, *file);
    ASSERT_TRUE(hashes.ChecksumOffset);
    if (hashes.StoredChecksum == 0) continue;
    ++stored;
    EXPECT_EQ(hashes.ComputedChecksum, hashes.StoredChecksum);
    // What the window shows beside CheckSum for the file as it stands.
    const std::optional<SaveChecksum> afterSave = SaveChecksum::Of(ReadImage(*file).Image, *file);
    ASSERT_TRUE(afterSave);
    EXPECT_EQ(afterSave->After({}), hashes.StoredChecksum);
  }
  EXPECT_GE(stored, 2u) << "the two signed snoretoast programs store their checksums";
}

}  // namespace
}  // namespace zentara
