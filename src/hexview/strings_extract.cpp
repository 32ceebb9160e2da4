#include "hexview/strings_extract.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hexview/strings_passes.h"

namespace zentara {
namespace {

// Gathers lines in a buffer that is handed to the sink whenever it fills, so that a short line
// costs one fixed-size copy and the memory used does not grow with the lines.
class LineWriter {
 public:
  explicit LineWriter(const LineSink& sink) : sink_(sink), buffer_(kBufferSize) {}
  ~LineWriter() { Flush(); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // A line of count bytes from `from`, where `readable` bytes may be read.
  void Line(const std::uint8_t* from, std::size_t count, std::uint64_t readable) {
    if (count + 1 + kShortLine <= kBufferSize - used_) {
      char* to = buffer_.data() + used_;
      std::memcpy(to, from, count <= kShortLine && readable >= kShortLine ? kShortLine : count);
      to[count] = '\n';
      used_ += count + 1;
      return;
    }
    while (count > 0) {
      if (used_ == kBufferSize) Flush();
      const std::size_t piece = std::min(count, kBufferSize - used_);
      std::memcpy(buffer_.data() + used_, from, piece);
      used_ += piece;
      from += piece;
      count -= piece;
    }
    End();
  }

  // A line of the first bytes of the count pairs from `from`.
  void WideLine(const std::uint8_t* from, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      if (used_ == kBufferSize) Flush();
      buffer_[used_++] = static_cast<char>(from[2 * k]);
    }
    End();
  }

  void Flush() {
    if (used_ != 0) sink_(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

 private:
  void End() {
    if (used_ == kBufferSize) Flush();
    buffer_[used_++] = '\n';
  }

  static constexpr std::size_t kShortLine = 16;
  static constexpr std::size_t kBufferSize = 64 << 10;

  const LineSink& sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

ScanProgress ReleasingScannedBytes(const ByteBlock& block, std::uint64_t size,
                                   ScanProgress progress) {
  return [&block, size, progress = std::move(progress), released = std::uint64_t{0}](
             std::uint64_t done, std::uint64_t total) mutable {
    // Both passes count together: the second one starts over at the first byte.
    const std::uint64_t at = done > size ? done - size : done;
    if (at < released) released = 0;
    block.ReleaseMemory(released, at - released);
    released = at;
    return !progress || progress(done, total);
  };
}

bool ExtractStrings(std::span<const std::uint8_t> bytes, StringsKind kind, const LineSink& sink,
                    const ScanProgress& progress) {
  LineWriter out(sink);
  return strings_passes::RunPasses(bytes, kind, out, progress);
}

bool ExtractStrings(std::span<const std::uint8_t> bytes, StringsKind kind, std::string& lines,
                    const ScanProgress& progress) {
  return ExtractStrings(
      bytes, kind, [&lines](std::string_view text) { lines.append(text); }, progress);
}

}  // namespace zentara
