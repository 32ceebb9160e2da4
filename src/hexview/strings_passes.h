#pragma once

// The two strings passes, shared by the writers of their results: the text lines of the dump
// tool and the listing of the strings window. Each pass hands its runs to an Out object.

#include <algorithm>
#include <cstring>
#include <span>

#include "hexview/strings_extract.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zentara::strings_passes {

// The scans report progress (and may be cancelled) about this often.
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;

constexpr bool IsPrintable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

// A UTF-16 character of a run starts at i: a printable byte followed by a zero byte.
inline bool IsWidePrintable(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t i) {
  return i + 1 < size && IsPrintable(bytes[i]) && bytes[i + 1] == 0;
}

#if defined(__SSE2__)
constexpr std::uint64_t kLanes = 16;

inline __m128i Load(const std::uint8_t* at) {
  __m128i v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// One bit per byte of the 16 at `at`: set where the byte is printable.
inline unsigned PrintableBits(const std::uint8_t* at) {
  const __m128i shifted = _mm_sub_epi8(Load(at), _mm_set1_epi8(0x20));
  const __m128i inRange = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(0x5E)), shifted);
  return static_cast<unsigned>(_mm_movemask_epi8(inRange));
}

inline unsigned ZeroBits(const std::uint8_t* at) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(at), _mm_setzero_si128())));
}
#endif

// One bit per byte of the 64 at `at`: set where the byte is printable.
inline std::uint64_t PrintableBits64(const std::uint8_t* at) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  for (int lane = 0; lane < 4; ++lane) {
    bits |= std::uint64_t{PrintableBits(at + 16 * lane)} << (16 * lane);
  }
#else
  for (int k = 0; k < 64; ++k) bits |= std::uint64_t{IsPrintable(at[k])} << k;
#endif
  return bits;
}

// The first position at or after i whose byte is not printable, else size.
inline std::uint64_t FindNotPrintable(const std::uint8_t* bytes, std::uint64_t size,
                                      std::uint64_t i) {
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
inline std::uint64_t FindWideTriple(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t i,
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

// The masks below test three positions at a time.
static_assert(kMinimumStringLength == 3);

// The single-byte pass, giving each run to out.Line(first byte, length, bytes readable from
// there); false when cancelled.
template <typename Out>
bool AsciiPass(std::span<const std::uint8_t> data, Out& out, const ScanProgress& progress,
               std::uint64_t doneBefore, std::uint64_t total) {
  const std::uint8_t* bytes = data.data();
  const std::uint64_t size = data.size();
  // Restarting after the byte that ended a run lists exactly the maximal runs. They are found 64
  // positions at a time: a bit of `triple` says three printable bytes begin there, and a run of
  // three or more begins where a triple does and the position before begins none.
  std::uint64_t base = 0;
  std::uint64_t tripleBefore = 0;
  // Lists the runs that begin in the 64 positions from base; the callers then move base on.
  const auto block = [&](std::uint64_t printable, std::uint64_t printableNext) {
    const std::uint64_t triple = printable & ((printable >> 1) | (printableNext << 63)) &
                                 ((printable >> 2) | (printableNext << 62));
    std::uint64_t starts = triple & ~((triple << 1) | tripleBefore);
    tripleBefore = triple >> 63;
    for (; starts != 0; starts &= starts - 1) {
      const std::uint64_t start = base + static_cast<unsigned>(__builtin_ctzll(starts));
      const std::uint64_t end = FindNotPrintable(bytes, size, start + kMinimumStringLength);
      out.Line(bytes + start, static_cast<std::size_t>(end - start), size - start);
    }
  };

  std::uint64_t nextReport = kProgressStep;
  std::uint64_t printable = size >= 64 ? PrintableBits64(bytes) : 0;
  while (size - base >= 128) {
    const std::uint64_t printableNext = PrintableBits64(bytes + base + 64);
    block(printable, printableNext);
    base += 64;
    printable = printableNext;
    if (base >= nextReport) {
      if (progress && !progress(doneBefore + base, total)) return false;
      nextReport = base + kProgressStep;
    }
  }
  // The last bytes, padded with zeros, which end every run.
  std::uint8_t tail[192] = {};
  std::copy(bytes + base, bytes + size, tail);
  for (std::size_t at = 0; base < size; at += 64, base += 64) {
    block(PrintableBits64(tail + at), PrintableBits64(tail + at + 64));
  }
  return !progress || progress(doneBefore + size, total);
}

// The UTF-16 pass, in steps of kProgressStep, giving each run to out.WideLine(first byte,
// characters); false when cancelled.
template <typename Out>
bool Utf16Pass(std::span<const std::uint8_t> data, Out& out, const ScanProgress& progress,
               std::uint64_t doneBefore, std::uint64_t total) {
  const std::uint8_t* bytes = data.data();
  const std::uint64_t size = data.size();
  // Restarting one byte after the pair that ended a run tries every position that could begin
  // one; the first triple found from there is such a beginning, since the character two bytes
  // before it would otherwise form an earlier triple.
  std::uint64_t i = 0;
  while (i < size) {
    const std::uint64_t stop = size - i > kProgressStep ? i + kProgressStep : size;
    while (i < stop) {
      const std::uint64_t start = FindWideTriple(bytes, size, i, stop);
      if (start == stop) {
        i = stop;
        break;
      }
      std::uint64_t end = start;
      while (IsWidePrintable(bytes, size, end)) end += 2;
      out.WideLine(bytes + start, static_cast<std::size_t>((end - start) / 2));
      i = end + 1;
    }
    if (progress && !progress(doneBefore + std::min(i, size), total)) return false;
  }
  return true;
}

// Both passes as the strings window runs them: all single-byte runs first; progress counts both.
template <typename Out>
bool RunPasses(std::span<const std::uint8_t> bytes, StringsKind kind, Out& out,
               const ScanProgress& progress) {
  const std::uint64_t size = bytes.size();
  switch (kind) {
    case StringsKind::Ascii:
      return AsciiPass(bytes, out, progress, 0, size);
    case StringsKind::Unicode:
      return Utf16Pass(bytes, out, progress, 0, size);
    case StringsKind::Both:
      break;
  }
  return AsciiPass(bytes, out, progress, 0, 2 * size) &&
         Utf16Pass(bytes, out, progress, size, 2 * size);
}

}  // namespace zentara::strings_passes
