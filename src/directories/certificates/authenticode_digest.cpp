/*
 * Lists the byte ranges Authenticode hashes and feeds them to one digest. AuthenticodeRanges sorts
 * the spans to skip and emits the gaps between them, cut to the file size.
 * ComputeAuthenticodeDigest reads each gap through a 1 MiB buffer and notes whether every byte
 * arrived.
 */
#include "directories/certificates/authenticode_digest.h"

#include <algorithm>

#include "directories/certificates/certificate_table.h"
#include "image/header_layout.h"

namespace zentara {
namespace {

// The file is read this much at a time, so a file of any size hashes in bounded memory.
constexpr std::size_t kDigestPiece = std::size_t{1} << 20;

}  // namespace

std::vector<ByteRange> AuthenticodeRanges(const LoadedImage& image, std::uint64_t fileSize) {
  const std::uint64_t optionalHeader = std::uint64_t{image.PeHeaderOffset} + kOptionalHeaderPosition;
  std::vector<ByteRange> skipped = {
      {optionalHeader + PlacementOf(HeaderField::CheckSum, image.IsPe32Plus).Offset, 4},
      {optionalHeader + DataDirectoryOffset(kCertificateTableDirectory, image.IsPe32Plus),
       kDataDirectoryEntrySize},
  };
  const DataDirectoryEntry table = image.Directory(kCertificateTableDirectory);
  // The table is skipped only when NumberOfRvaAndSizes covers its directory index and its address
  // is non-zero; that address is taken as a file offset, not an RVA.
  if (kCertificateTableDirectory < image.Value(HeaderField::NumberOfRvaAndSizes) &&
      table.VirtualAddress != 0) {
    skipped.push_back({table.VirtualAddress, table.Size});
  }
  // Sorting lets one forward pass emit the gaps, and at = max(...) merges skips that overlap.
  std::sort(skipped.begin(), skipped.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.Offset < b.Offset; });
  std::vector<ByteRange> ranges;
  std::uint64_t at = 0;
  for (const ByteRange& skip : skipped) {
    const std::uint64_t start = std::min(skip.Offset, fileSize);
    if (start > at) ranges.push_back({at, start - at});
    // E.g. fileSize 0x1000 with skips {0xD8,4}, {0x128,8}, {0x800,0x900}: ranges {0,0xD8},
    // {0xDC,0x4C}, {0x130,0x6D0}; the last skip is cut to 0x1000, so no trailing range follows.
    at = std::max(at, std::min(skip.Offset + skip.Size, fileSize));
  }
  if (fileSize > at) ranges.push_back({at, fileSize - at});
  return ranges;
}

AuthenticodeDigest ComputeAuthenticodeDigest(const LoadedImage& image, const ByteSource& file,
                                             DigestAlgorithm algorithm) {
  AuthenticodeDigest result;
  Digest digest(algorithm);
  std::vector<std::uint8_t> piece(kDigestPiece);
  for (const ByteRange& range : AuthenticodeRanges(image, file.Size())) {
    std::uint64_t done = 0;
    while (done < range.Size) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(range.Size - done, piece.size()));
      const std::size_t read = file.ReadAt(range.Offset + done, std::span(piece.data(), want));
      // A zero read ends this range early; later ranges are still read and Finish still runs, so
      // the digest covers fewer bytes and Whole reports that.
      if (read == 0) {
        result.Whole = false;
        break;
      }
      digest.Update(std::span<const std::uint8_t>(piece.data(), read));
      done += read;
    }
  }
  result.Digest = digest.Finish();
  return result;
}

}  // namespace zentara
