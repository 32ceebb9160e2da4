#include "directories/file_hashes.h"

#include <vector>

#include "directories/import_hash.h"
#include "fields/hex_digits.h"
#include "image/header_layout.h"
#include "image/pe_checksum.h"
#include "platform/digest.h"

namespace zentara {
namespace {

// The file is read this much at a time, so a file of any size hashes in bounded memory.
constexpr std::size_t kHashPiece = std::size_t{1} << 20;

}  // namespace

FileHashes ComputeFileHashes(const LoadedImage& image, const ByteSource& file) {
  FileHashes hashes;
  hashes.ChecksumOffset = ChecksumFieldOffset(image);
  Digest md5(DigestAlgorithm::Md5);
  Digest sha1(DigestAlgorithm::Sha1);
  Digest sha256(DigestAlgorithm::Sha256);
  PeChecksum checksum(hashes.ChecksumOffset.value_or(0));
  std::vector<std::uint8_t> piece(kHashPiece);
  const std::uint64_t size = file.Size();
  // Stops at the size, or where a file cut short since it was opened stops giving bytes.
  while (hashes.HashedSize < size) {
    const std::size_t read = file.ReadAt(hashes.HashedSize, piece);
    if (read == 0) break;
    const std::span<const std::uint8_t> bytes(piece.data(), read);
    md5.Update(bytes);
    sha1.Update(bytes);
    sha256.Update(bytes);
    checksum.Add(hashes.HashedSize, bytes);
    hashes.HashedSize += read;
  }
  hashes.Md5 = HexText(md5.Finish(), false);
  hashes.Sha1 = HexText(sha1.Finish(), false);
  hashes.Sha256 = HexText(sha256.Finish(), false);
  if (hashes.ChecksumOffset) {
    hashes.StoredChecksum = static_cast<std::uint32_t>(image.Value(HeaderField::CheckSum));
    hashes.ComputedChecksum = checksum.Finish(hashes.HashedSize);
  }
  return hashes;
}

std::optional<ReportSection> DescribeHashes(const LoadedImage& image, const ByteSource& file) {
  const FileHashes hashes = ComputeFileHashes(image, file);
  ReportSection section;
  section.Key = "hashes";
  section.Title = "Hashes";
  section.Fields = {
      {"md5", "MD5", ReportValue::Text(hashes.Md5), std::nullopt},
      {"sha1", "SHA-1", ReportValue::Text(hashes.Sha1), std::nullopt},
      {"sha256", "SHA-256", ReportValue::Text(hashes.Sha256), std::nullopt},
  };
  if (const std::optional<std::string> importHash = ComputeImportHash(image, file)) {
    section.Fields.push_back({"imphash", "Import Hash", ReportValue::Text(*importHash), std::nullopt});
  }
  if (hashes.ChecksumOffset) {
    section.Fields.push_back({"CheckSum", "Stored CheckSum", ReportValue::Hex(hashes.StoredChecksum),
                              hashes.ChecksumOffset});
    section.Fields.push_back({"computed_checksum", "Computed CheckSum",
                              ReportValue::Hex(hashes.ComputedChecksum), std::nullopt});
    section.Fields.push_back({"checksum_matches", "CheckSum Matches",
                              ReportValue::Flag(hashes.StoredChecksum == hashes.ComputedChecksum),
                              std::nullopt});
  }
  if (hashes.HashedSize < file.Size()) {
    section.Stopped = ReportStop{"the file ended before its size while it was read",
                                 hashes.HashedSize};
  }
  return section;
}

}  // namespace zentara
