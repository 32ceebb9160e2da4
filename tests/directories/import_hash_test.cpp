/*
 * For each shared case, reads the case's file and expects ComputeImportHash to return the
 * lowercase hex MD5 of the case's expected text, or no hash when the case gives no text.
 */
#include "directories/import_hash.h"

#include <gtest/gtest.h>

#include "fields/hex_digits.h"
#include "image/reader.h"
#include "platform/digest.h"
#include "support/import_hash_cases.h"

namespace zentara {
namespace {

std::string Md5Of(const std::string& text) {
  Digest md5(DigestAlgorithm::Md5);
  md5.Update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return HexText(md5.Finish(), false);
}

TEST(ImportHash, IsTheMd5OfTheTextPefileHashes) {
  for (const testing::ImportHashCase& c : testing::ImportHashCases()) {
    SCOPED_TRACE(c.What);
    const MemoryByteSource file(c.File);
    const std::optional<std::string> hash = ComputeImportHash(ReadImage(file).Image, file);
    if (c.HashedText) {
      EXPECT_EQ(hash, Md5Of(*c.HashedText));
    } else {
      EXPECT_EQ(hash, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace zentara
