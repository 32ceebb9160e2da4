#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/byte_source.h"

namespace zentara {

// Reads many small pieces of a file through a few windows kept in memory. The import walks read
// a table in one place and the names it points at in another, entry by entry; without the windows
// every piece would be a call into the file.
class WindowedReader {
 public:
  explicit WindowedReader(const ByteSource& source);

  std::uint64_t Size() const { return size_; }
  // Reads up to out.size() bytes at offset and returns how many were read; as ByteSource::ReadAt.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out);

 private:
  // A table region and a name region are the usual working set; two more spare them thrashing
  // when names are spread over a few places.
  static constexpr std::size_t kWindowCount = 4;
  static constexpr std::size_t kWindowSize = 64 * 1024;

  struct Window {
    std::uint64_t Offset = 0;
    std::size_t Length = 0;  // bytes the file supplied; shorter than the window only at its end
    bool Loaded = false;
    std::vector<std::uint8_t> Bytes;
  };

  const Window& WindowHolding(std::uint64_t offset);

  const ByteSource& source_;
  std::uint64_t size_;
  std::array<Window, kWindowCount> windows_;
  std::size_t nextToReplace_ = 0;
};

}  // namespace zentara
