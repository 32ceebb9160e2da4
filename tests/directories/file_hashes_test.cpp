/*
 * Tests the streaming digests, the PE checksum sum and the hash report built on them. Each digest
 * is checked against known hex values for empty input and "abc", and 1000 bytes fed in 63-byte
 * pieces must match one whole update. The checksum is checked against hand-worked sums, fed whole
 * and in every two-piece split. A built PE32 image then gets its computed checksum written into
 * its field, and DescribeHashes must report that value as matching. A source whose size overstates
 * its bytes must stop the hashing at the real end.
 */
#include "directories/file_hashes.h"

#include <gtest/gtest.h>

#include <string>

#include "image/pe_checksum.h"
#include "image/reader.h"
#include "platform/digest.h"
#include "support/directory_test_image.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::FieldOf;
using testing::PeBuilder;

// Writes the high nibble before the low one in lowercase, so 0xA5 becomes "a5", the form the
// expected digests are written in.
std::string HexOf(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// The span views the string's own storage with no copy, so it is valid only while that storage
// lives.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The published test vectors, fed whole and split where a block boundary falls.
TEST(Digest, PublishedVectorsWholeAndInPieces) {
  const struct {
    DigestAlgorithm Algorithm;
    const char* Empty;
    const char* Abc;
  } cases[] = {
      {DigestAlgorithm::Md5, "d41d8cd98f00b204e9800998ecf8427e",
       "900150983cd24fb0d6963f7d28e17f72"},
      {DigestAlgorithm::Sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {DigestAlgorithm::Sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  const std::string longText(1000, 'a');
  for (const auto& c : cases) {
    Digest empty(c.Algorithm);
    EXPECT_EQ(HexOf(empty.Finish()), c.Empty);
    Digest abc(c.Algorithm);
    abc.Update(BytesOf("abc"));
    EXPECT_EQ(HexOf(abc.Finish()), c.Abc);

    Digest whole(c.Algorithm);
    whole.Update(BytesOf(longText));
    Digest pieces(c.Algorithm);
    // 63 does not divide the 64-byte block of these digests, so piece edges fall inside blocks:
    // pieces start at 0, 63, 126 … 945, and the last holds 1000 − 945 = 55 bytes.
    for (std::size_t at = 0; at < longText.size(); at += 63) {
      pieces.Update(BytesOf(std::string_view(longText).substr(at, 63)));
    }
    EXPECT_EQ(HexOf(pieces.Finish()), HexOf(whole.Finish()));
  }
}

// Sums worked by hand: 16-bit little-endian words, the carries folded back, the size added, and
// the four bytes of the stored field counted as zero.
TEST(PeChecksum, WordsFoldedWithTheFieldLeftOut) {
  // For "carries folded", 0xFFFF + 0xFFFF = 0x1FFFE folds to 0xFFFF, adding 0x0002 gives 0x10001,
  // which folds to 0x0002, and the size 6 is then added.
  const struct {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    std::uint64_t FieldOffset;
    std::uint32_t Expected;
  } cases[] = {
      {"odd length", {0x01, 0x02, 0x03, 0x04, 0x05}, 100, 0x0201 + 0x0403 + 0x0005 + 5},
      {"field inside", {0x01, 0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x05}, 2, 0x0201 + 0x0005 + 7},
      {"field at an odd offset", {0x01, 0xAA, 0xBB, 0xCC, 0xDD, 0x02}, 1, 0x0001 + 0x0200 + 6},
      {"carries folded", {0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00}, 100, 0x0002 + 6},
      {"empty", {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    PeChecksum whole(c.FieldOffset);
    whole.Add(0, c.Bytes);
    EXPECT_EQ(whole.Finish(c.Bytes.size()), c.Expected);
    // Pieces of every split, fed out of order, give the same sum.
    for (std::size_t split = 0; split <= c.Bytes.size(); ++split) {
      PeChecksum pieces(c.FieldOffset);
      // Each piece carries its file offset, so its words keep their alignment. Feeding the tail
      // before the head shows order does not change the sum, and splits at 0 and at the end each
      // add an empty piece.
      pieces.Add(split, std::span(c.Bytes).subspan(split));
      pieces.Add(0, std::span(c.Bytes).first(split));
      EXPECT_EQ(pieces.Finish(c.Bytes.size()), c.Expected) << "split at " << split;
    }
  }
}

// A file that gives fewer bytes than its size says (cut short while open).
class CutShortSource final : public ByteSource {
 public:
  // Size reports the claimed length while ReadAt reads only the real bytes, so reads past the real
  // end come back short. Writes are refused.
  CutShortSource(std::vector<std::uint8_t> bytes, std::uint64_t claimed)
      : bytes_(std::move(bytes)), claimed_(claimed) {}
  std::uint64_t Size() const override { return claimed_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    return bytes_.ReadAt(offset, out);
  }
  bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return false; }
  bool Flush() override { return true; }

 private:
  MemoryByteSource bytes_;
  std::uint64_t claimed_;
};

TEST(FileHashes, ChecksumStoredBesideComputedAndAFileCutShortStops) {
  std::vector<std::uint8_t> bytes =
      PeBuilder::Pe32().AddLaidOutSection(".text", 0x100, 0x200).Build();
  const MemoryByteSource unsigned_(bytes);
  const LoadedImage image = ReadImage(unsigned_).Image;
  const FileHashes computed = ComputeFileHashes(image, unsigned_);
  ASSERT_TRUE(computed.ChecksumOffset);
  // The field lies 64 bytes into the optional header, which begins after the 4-byte signature and
  // the 20-byte file header, hence 24.
  EXPECT_EQ(*computed.ChecksumOffset, image.PeHeaderOffset + 24u + 64u);
  EXPECT_EQ(computed.StoredChecksum, 0u);
  EXPECT_EQ(computed.HashedSize, bytes.size());

  // Stored as computed: the field's own bytes do not count, so the value agrees with itself.
  for (int i = 0; i < 4; ++i) {
    // Stores the value little-endian, byte i taking bits 8i to 8i+7.
    bytes[*computed.ChecksumOffset + i] =
        static_cast<std::uint8_t>(computed.ComputedChecksum >> (8 * i));
  }
  const MemoryByteSource stamped(bytes);
  const std::optional<ReportSection> section = DescribeHashes(ReadImage(stamped).Image, stamped);
  ASSERT_TRUE(section);
  EXPECT_EQ(FieldOf(*section, "CheckSum")->Value, ReportValue::Hex(computed.ComputedChecksum));
  EXPECT_EQ(FieldOf(*section, "CheckSum")->FileOffset, computed.ChecksumOffset);
  EXPECT_EQ(FieldOf(*section, "checksum_matches")->Value, ReportValue::Flag(true));
  EXPECT_EQ(FieldOf(*section, "sha256")->Value.text.size(), 64u);
  EXPECT_FALSE(section->Stopped);

  // The claimed size runs 0x1000 bytes past the real data, and the report must stop at
  // bytes.size(), the first offset that cannot be read.
  const CutShortSource cut(bytes, bytes.size() + 0x1000);
  const std::optional<ReportSection> stopped = DescribeHashes(ReadImage(cut).Image, cut);
  ASSERT_TRUE(stopped && stopped->Stopped);
  EXPECT_EQ(stopped->Stopped->FileOffset, bytes.size());
}

TEST(FileHashes, AFileWithoutAnOptionalHeaderHasDigestsOnly) {
  // Three bytes cannot hold PE headers, so the report has the digests but no CheckSum or
  // checksum_matches field.
  const MemoryByteSource text(std::vector<std::uint8_t>{'a', 'b', 'c'});
  const std::optional<ReportSection> section = DescribeHashes(ReadImage(text).Image, text);
  ASSERT_TRUE(section);
  EXPECT_EQ(FieldOf(*section, "md5")->Value, ReportValue::Text("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_EQ(FieldOf(*section, "CheckSum"), nullptr);
  EXPECT_EQ(FieldOf(*section, "checksum_matches"), nullptr);
}

}  // namespace
}  // namespace zentara
