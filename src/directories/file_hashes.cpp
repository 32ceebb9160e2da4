#include "directories/file_hashes.h"

#include <algorithm>
#include <future>
#include <vector>

#include "directories/import_hash.h"
#include "fields/hex_digits.h"
#include "image/header_layout.h"
#include "image/pe_checksum.h"
#include "platform/digest.h"

namespace zentara {
namespace {

// The file is read this much at a time, so a file of any size hashes in bounded memory.
constexpr std::size_t kHashPiece = std::size_t{4} << 20;
// MD5, the slowest digest, takes as long as the others together: on a piece at least this large
// it runs on a thread of its own beside them, where the thread costs far less than it saves.
constexpr std::size_t kSecondThreadPiece = std::size_t{1} << 20;

}  // namespace

FileHashes ComputeFileHashes(const LoadedImage& image, const ByteSource& file) {
  FileHashes hashes;
  hashes.ChecksumOffset = ChecksumFieldOffset(image);
  Digest md5(DigestAlgorithm::Md5);
  Digest sha1(DigestAlgorithm::Sha1);
  Digest sha256(DigestAlgorithm::Sha256);
  PeChecksum checksum(hashes.ChecksumOffset.value_or(0));
  const std::uint64_t size = file.Size();
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(
      std::max<std::uint64_t>(1, std::min<std::uint64_t>(size, kHashPiece))));
  // Stops at the size, or where a file cut short since it was opened stops giving bytes.
  while (hashes.HashedSize < size) {
    const std::size_t read = file.ReadAt(hashes.HashedSize, piece);
    if (read == 0) break;
    const std::span<const std::uint8_t> bytes(piece.data(), read);
    // The future waits for the thread in its destructor, so the piece outlives its use there.
    std::future<void> md5Done;
    if (read >= kSecondThreadPiece) {
      md5Done = std::async(std::launch::async, [&md5, bytes] { md5.Update(bytes); });
    } else {
      md5.Update(bytes);
    }
    sha1.Update(bytes);
    sha256.Update(bytes);
    checksum.Add(hashes.HashedSize, bytes);
    if (md5Done.valid()) md5Done.get();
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
    section.Fields.push_back(
        {"imphash", "Import Hash", ReportValue::Text(*importHash), std::nullopt});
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
