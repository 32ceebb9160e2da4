/*
 * Implements the in-memory source and helpers that read from any source: ReadBytes fills a buffer
 * of its own, ReadBlock tries a mapping before falling back to ReadBytes, and ReadZeroFilled pads
 * a short read with zeros.
 */
#include "image/byte_source.h"

#include <algorithm>

namespace zentara {

std::size_t MemoryByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // An offset at or past the end reads nothing, so the subtraction below cannot wrap.
  if (offset >= bytes_.size()) return 0;
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), bytes_.size() - offset));
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

bool MemoryByteSource::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
  // Refuses an end that would not fit in size_t: offset must fit, and offset plus data.size() must
  // not pass SIZE_MAX.
  if (offset > SIZE_MAX || data.size() > SIZE_MAX - offset) return false;
  const std::size_t end = static_cast<std::size_t>(offset) + data.size();
  if (end > bytes_.size()) bytes_.resize(end);
  std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

std::vector<std::uint8_t> ReadBytes(const ByteSource& source, std::uint64_t offset,
                                    std::size_t count) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(count);
  // The hint comes after reserve, so the buffer exists, and before resize zero-fills and so
  // touches its pages.
  source.PrepareBuffer(bytes.data(), bytes.capacity());
  bytes.resize(count);
  bytes.resize(source.ReadAt(offset, bytes));
  return bytes;
}

std::unique_ptr<ByteBlock> ReadBlock(const ByteSource& source, std::uint64_t offset,
                                     std::size_t count) {
  const std::uint64_t size = source.Size();
  // Clamps count to the bytes the file holds: offset 100, size 150 and count 80 give 50.
  const std::size_t inFile =
      offset >= size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
  if (inFile != 0) {
    if (std::unique_ptr<ByteBlock> mapped = source.MapBlock(offset, inFile)) return mapped;
  }
  return std::make_unique<MemoryByteBlock>(ReadBytes(source, offset, inFile));
}

std::size_t ReadZeroFilled(const ByteSource& source, std::uint64_t offset,
                           std::span<std::uint8_t> out) {
  const std::size_t count = source.ReadAt(offset, out);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), std::uint8_t{0});
  return count;
}

}  // namespace zentara
