#include "hexview/byte_find.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zentara {
namespace {

// Comparing candidates costs at most this much more than the bytes scanned before the search
// falls back to a matcher that reads each byte once (repetitive patterns over repetitive data).
constexpr std::uint64_t kVerifySlack = 1 << 16;

constexpr std::uint8_t FoldAscii(std::uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte + ('a' - 'A')) : byte;
}

template <bool kFold>
constexpr std::uint8_t Key(std::uint8_t byte) {
  return kFold ? FoldAscii(byte) : byte;
}

// How many leading bytes of key match at; the key is already folded when kFold.
template <bool kFold>
std::size_t MatchLength(const std::uint8_t* at, std::span<const std::uint8_t> key) {
  std::size_t i = 0;
  if constexpr (!kFold) {
    for (; i + 8 <= key.size(); i += 8) {
      std::uint64_t a = 0;
      std::uint64_t b = 0;
      std::memcpy(&a, at + i, 8);
      std::memcpy(&b, key.data() + i, 8);
      if (a != b) break;
    }
  }
  while (i < key.size() && Key<kFold>(at[i]) == key[i]) ++i;
  return i;
}

// Knuth-Morris-Pratt from position from: every data byte is read once.
template <bool kFold>
std::int64_t FindLinear(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key,
                        std::uint64_t from) {
  std::vector<std::size_t> border(key.size() + 1, 0);
  for (std::size_t i = 1, k = 0; i < key.size(); ++i) {
    while (k > 0 && key[i] != key[k]) k = border[k];
    if (key[i] == key[k]) ++k;
    border[i + 1] = k;
  }
  std::size_t matched = 0;
  for (std::uint64_t i = from; i < data.size(); ++i) {
    const std::uint8_t byte = Key<kFold>(data[static_cast<std::size_t>(i)]);
    while (matched > 0 && byte != key[matched]) matched = border[matched];
    if (byte == key[matched]) ++matched;
    if (matched == key.size()) return static_cast<std::int64_t>(i + 1 - key.size());
  }
  return -1;
}

// Candidates are positions whose first byte and one more byte of the pattern (the last one that
// differs from the first) both match; only they are compared in full. With vector compares the
// filter tests 64 positions at a time.
template <bool kFold>
std::int64_t Find(std::span<const std::uint8_t> data, std::span<const std::uint8_t> pattern,
                  std::uint64_t start) {
  const std::uint64_t size = data.size();
  const std::size_t m = pattern.size();
  if (m == 0 || start >= size || m > size - start) return -1;
  if (!kFold && m == 1) {
    const void* hit =
        std::memchr(data.data() + start, pattern[0], static_cast<std::size_t>(size - start));
    return hit == nullptr ? -1 : static_cast<const std::uint8_t*>(hit) - data.data();
  }

  std::vector<std::uint8_t> folded;
  std::span<const std::uint8_t> key = pattern;
  if constexpr (kFold) {
    folded.reserve(m);
    for (const std::uint8_t byte : pattern) folded.push_back(FoldAscii(byte));
    key = folded;
  }
  std::size_t second = m - 1;
  while (second > 0 && key[second] == key[0]) --second;

  const std::uint8_t* bytes = data.data();
  const std::uint64_t lastCandidate = size - m;
  std::uint64_t spent = 0;
  std::int64_t found = -1;
  // Compares the candidate at p; false when the scan is to stop (found, or handed over).
  const auto tryCandidate = [&](std::uint64_t p) {
    const std::size_t matched = MatchLength<kFold>(bytes + p, key);
    if (matched == m) {
      found = static_cast<std::int64_t>(p);
      return false;
    }
    spent += matched + 1;
    if (spent > p - start + kVerifySlack) {
      found = FindLinear<kFold>(data, key, p);
      return false;
    }
    return true;
  };

  std::uint64_t i = start;
#if defined(__SSE2__)
  // A letter compares in both cases: b | 0x20 equals the lower-case letter only for its two cases.
  const auto caseBit = [](std::uint8_t byte) -> char {
    return kFold && byte >= 'a' && byte <= 'z' ? 0x20 : 0;
  };
  const __m128i firstValue = _mm_set1_epi8(static_cast<char>(key[0]));
  const __m128i firstCase = _mm_set1_epi8(caseBit(key[0]));
  const __m128i secondValue = _mm_set1_epi8(static_cast<char>(key[second]));
  const __m128i secondCase = _mm_set1_epi8(caseBit(key[second]));
  const auto matches = [&](const std::uint8_t* at) -> std::uint64_t {
    const auto load = [](const std::uint8_t* p) {
      __m128i v;
      std::memcpy(&v, p, sizeof v);
      return v;
    };
    std::uint64_t bits = 0;
    for (int lane = 0; lane < 4; ++lane) {
      const __m128i a = _mm_or_si128(load(at + 16 * lane), firstCase);
      const __m128i b = _mm_or_si128(load(at + 16 * lane + second), secondCase);
      const __m128i both =
          _mm_and_si128(_mm_cmpeq_epi8(a, firstValue), _mm_cmpeq_epi8(b, secondValue));
      bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(both)))
              << (16 * lane);
    }
    return bits;
  };
  for (; i <= lastCandidate && lastCandidate - i >= 63; i += 64) {
    for (std::uint64_t bits = matches(bytes + i); bits != 0; bits &= bits - 1) {
      if (!tryCandidate(i + static_cast<unsigned>(__builtin_ctzll(bits)))) return found;
    }
  }
#endif
  for (; i <= lastCandidate; ++i) {
    if (Key<kFold>(bytes[i]) == key[0] && Key<kFold>(bytes[i + second]) == key[second] &&
        !tryCandidate(i)) {
      return found;
    }
  }
  return -1;
}

}  // namespace

std::int64_t FindHexBytes(std::span<const std::uint8_t> data, std::span<const std::uint8_t> pattern,
                          std::uint64_t start) {
  return Find<false>(data, pattern, start);
}

std::int64_t FindBytesIgnoringAsciiCase(std::span<const std::uint8_t> data,
                                        std::span<const std::uint8_t> pattern,
                                        std::uint64_t start) {
  return Find<true>(data, pattern, start);
}

}  // namespace zentara
