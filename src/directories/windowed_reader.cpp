/*
 * Serves small reads from four 64 KiB windows of the source, each starting at a multiple of the
 * window size, and refills the windows in turn. A read larger than one window goes straight to the
 * source, bypassing them. ReadAt stops at the source's size and at any window the file filled
 * short. WindowHolding is the only path that loads a window, and every read below the window size
 * goes through it.
 */
#include "directories/windowed_reader.h"

#include <algorithm>

namespace zentara {

WindowedReader::WindowedReader(const ByteSource& source) : source_(source), size_(source.Size()) {}

const WindowedReader::Window& WindowedReader::WindowHolding(std::uint64_t offset) {
  for (const Window& window : windows_) {
    if (window.Loaded && offset >= window.Offset && offset - window.Offset < window.Length) {
      return window;
    }
  }
  // No window holds the offset, so the next one in round-robin order is replaced, whether or not
  // it served a read since it was loaded.
  Window& window = windows_[nextToReplace_];
  nextToReplace_ = (nextToReplace_ + 1) % kWindowCount;
  window.Bytes.resize(kWindowSize);
  // Aligned down so that nearby reads share a window: an offset of 70,000 loads the window that
  // starts at 65,536.
  window.Offset = offset - offset % kWindowSize;
  window.Length = source_.ReadAt(window.Offset, window.Bytes);
  window.Loaded = true;
  return window;
}

std::size_t WindowedReader::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= size_) return 0;
  if (out.size() > kWindowSize) return source_.ReadAt(offset, out);
  std::size_t done = 0;
  // A read that crosses a window edge takes two windows. For example, 100 bytes at 65,500 copy 36
  // bytes from the first window, then 64 from the next.
  while (done < out.size() && offset + done < size_) {
    const std::uint64_t at = offset + done;
    const Window& window = WindowHolding(at);
    const std::uint64_t start = at - window.Offset;
    if (start >= window.Length) break;  // the file gave less than its size promised
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size() - done, window.Length - start));
    std::copy_n(window.Bytes.begin() + static_cast<std::ptrdiff_t>(start), count,
                out.begin() + static_cast<std::ptrdiff_t>(done));
    done += count;
  }
  return done;
}

}  // namespace zentara
