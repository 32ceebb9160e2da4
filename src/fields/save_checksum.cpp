#include "fields/save_checksum.h"

namespace zentara {
namespace {

// The file is read this much at a time, so a file of any size sums in bounded memory.
constexpr std::size_t kSumPiece = std::size_t{1} << 20;

void PutIn(PeChecksum& sum, const std::vector<PendingChange>& changes) {
  for (const PendingChange& change : changes) {
    sum.Remove(change.Write.Offset, change.InFile);
    sum.Add(change.Write.Offset, change.Write.Bytes);
  }
}

}  // namespace

std::optional<SaveChecksum> SaveChecksum::Of(const LoadedImage& image, const ByteSource& file) {
  const std::optional<std::uint64_t> field = ChecksumFieldOffset(image);
  if (!field) return std::nullopt;
  return Of(*field, file, [](std::uint64_t, std::uint64_t) { return true; });
}

std::optional<SaveChecksum> SaveChecksum::Of(std::uint64_t fieldOffset, const ByteSource& file,
                                             const JobProgress& progress) {
  PeChecksum sum(fieldOffset);
  std::vector<std::uint8_t> piece(kSumPiece);
  const std::uint64_t size = file.Size();
  // Stops at the size, where a file that gives no more bytes ends, or at a cancel.
  std::uint64_t summed = 0;
  while (summed < size) {
    if (!progress(summed, size)) return std::nullopt;
    const std::size_t read = file.ReadAt(summed, piece);
    if (read == 0) return std::nullopt;
    sum.Add(summed, std::span<const std::uint8_t>(piece.data(), read));
    summed += read;
  }
  return SaveChecksum(sum, size);
}

std::uint32_t SaveChecksum::After(const std::vector<PendingChange>& changes) const {
  PeChecksum sum = sum_;
  PutIn(sum, changes);
  return sum.Finish(fileSize_);
}

void SaveChecksum::Written(const std::vector<PendingChange>& changes) { PutIn(sum_, changes); }

}  // namespace zentara
