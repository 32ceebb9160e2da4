#include "hexview/strings_extract.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zentara {
namespace {

// The scans report progress (and may be cancelled) about this often.
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;

constexpr bool IsPrintable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

// A UTF-16 character of a run starts at i: a printable byte followed by a zero byte.
bool IsWidePrintable(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t i) {
  return i + 1 < size && IsPrintable(bytes[i]) && bytes[i + 1] == 0;
}

#if defined(__SSE2__)
constexpr std::uint64_t kLanes = 16;

__m128i Load(const std::uint8_t* at) {
  __m128i v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// One bit per byte of the 16 at `at`: set where the byte is printable.
unsigned PrintableBits(const std::uint8_t* at) {
  const __m128i shifted = _mm_sub_epi8(Load(at), _mm_set1_epi8(0x20));
  const __m128i inRange = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(0x5E)), shifted);
  return static_cast<unsigned>(_mm_movemask_epi8(inRange));
}

unsigned ZeroBits(const std::uint8_t* at) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(at), _mm_setzero_si128())));
}
#endif

// The first s in [i, stop) where three printable bytes begin (they may reach past stop), else
// stop.
std::uint64_t FindAsciiTriple(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t i,
                              std::uint64_t stop) {
#if defined(__SSE2__)
  for (; i < stop && size - i >= kLanes + 2; i += kLanes) {
    const unsigned bits = PrintableBits(bytes + i) & PrintableBits(bytes + i + 1) &
                          PrintableBits(bytes + i + 2);
    if (bits != 0) return std::min(stop, i + static_cast<unsigned>(__builtin_ctz(bits)));
  }
#endif
  for (; i < stop && i + 2 < size; ++i) {
    if (IsPrintable(bytes[i]) && IsPrintable(bytes[i + 1]) && IsPrintable(bytes[i + 2])) return i;
  }
  return stop;
}

// The first position at or after i whose byte is not printable, else size.
std::uint64_t FindNotPrintable(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t i) {
#if defined(__SSE2__)
  for (; size - i >= kLanes; i += kLanes) {
    const unsigned bits = ~PrintableBits(bytes + i) & 0xFFFF;
    if (bits != 0) return i + static_cast<unsigned>(__builtin_ctz(bits));
  }
#endif
  while (i < size && IsPrintable(bytes[i])) ++i;
  return i;
}

// The first s in [i, stop) where three UTF-16 characters begin, else stop.
std::uint64_t FindWideTriple(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t i,
                             std::uint64_t stop) {
#if defined(__SSE2__)
  for (; i < stop && size - i >= kLanes + 5; i += kLanes) {
    const unsigned bits = PrintableBits(bytes + i) & ZeroBits(bytes + i + 1) &
                          PrintableBits(bytes + i + 2) & ZeroBits(bytes + i + 3) &
                          PrintableBits(bytes + i + 4) & ZeroBits(bytes + i + 5);
    if (bits != 0) return std::min(stop, i + static_cast<unsigned>(__builtin_ctz(bits)));
  }
#endif
  for (; i < stop && i + 5 < size; ++i) {
    if (IsWidePrintable(bytes, size, i) && IsWidePrintable(bytes, size, i + 2) &&
        IsWidePrintable(bytes, size, i + 4)) {
      return i;
    }
  }
  return stop;
}

// Walks the bytes in steps of kProgressStep, asking findRun for the next run that starts before
// the step's end; findRun returns where the scan goes on. False when cancelled.
template <typename FindRun>
bool Scan(std::uint64_t size, const ScanProgress& progress, std::uint64_t doneBefore,
          std::uint64_t total, FindRun findRun) {
  std::uint64_t i = 0;
  while (i < size) {
    const std::uint64_t stop = size - i > kProgressStep ? i + kProgressStep : size;
    while (i < stop) i = findRun(i, stop);
    if (progress && !progress(doneBefore + std::min(i, size), total)) return false;
  }
  return true;
}

bool AsciiPass(std::span<const std::uint8_t> data, std::string& lines,
               const ScanProgress& progress, std::uint64_t doneBefore, std::uint64_t total) {
  const std::uint8_t* bytes = data.data();
  const std::uint64_t size = data.size();
  // A run starts at the first triple after the byte that ended the previous run: a shorter run
  // before it ends before it, and the triple cannot lie inside a longer one.
  return Scan(size, progress, doneBefore, total, [&](std::uint64_t i, std::uint64_t stop) {
    const std::uint64_t start = FindAsciiTriple(bytes, size, i, stop);
    if (start == stop) return stop;
    const std::uint64_t end = FindNotPrintable(bytes, size, start + kMinimumStringLength);
    lines.append(reinterpret_cast<const char*>(bytes + start), end - start);
    lines += '\n';
    return end + 1;
  });
}

bool Utf16Pass(std::span<const std::uint8_t> data, std::string& lines,
               const ScanProgress& progress, std::uint64_t doneBefore, std::uint64_t total) {
  const std::uint8_t* bytes = data.data();
  const std::uint64_t size = data.size();
  // Restarting one byte after the pair that ended a run tries every position that could begin
  // one; the first triple found from there is such a beginning, since the character two bytes
  // before it would otherwise form an earlier triple.
  return Scan(size, progress, doneBefore, total, [&](std::uint64_t i, std::uint64_t stop) {
    const std::uint64_t start = FindWideTriple(bytes, size, i, stop);
    if (start == stop) return stop;
    std::uint64_t end = start;
    while (IsWidePrintable(bytes, size, end)) {
      lines += static_cast<char>(bytes[end]);
      end += 2;
    }
    lines += '\n';
    return end + 1;
  });
}

}  // namespace

bool ExtractAsciiStrings(std::span<const std::uint8_t> bytes, std::string& lines,
                         const ScanProgress& progress) {
  return AsciiPass(bytes, lines, progress, 0, bytes.size());
}

bool ExtractUtf16Strings(std::span<const std::uint8_t> bytes, std::string& lines,
                         const ScanProgress& progress) {
  return Utf16Pass(bytes, lines, progress, 0, bytes.size());
}

bool ExtractStrings(std::span<const std::uint8_t> bytes, StringsKind kind, std::string& lines,
                    const ScanProgress& progress) {
  const std::uint64_t size = bytes.size();
  switch (kind) {
    case StringsKind::Ascii:
      return AsciiPass(bytes, lines, progress, 0, size);
    case StringsKind::Unicode:
      return Utf16Pass(bytes, lines, progress, 0, size);
    case StringsKind::Both:
      break;
  }
  return AsciiPass(bytes, lines, progress, 0, 2 * size) &&
         Utf16Pass(bytes, lines, progress, size, 2 * size);
}

}  // namespace zentara
