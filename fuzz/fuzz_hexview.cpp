// The hex view's scans on any bytes: the byte find and the text search against a plain scan, and
// both strings passes, whose lines must be runs of printable characters and read the same from the
// strings window's listing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "hexview/byte_find.h"
#include "hexview/strings_extract.h"
#include "hexview/strings_listing.h"
#include "hexview/text_search.h"

namespace {

// Folds only ASCII A to Z, adding 32, e.g. 'G' (0x47) to 'g' (0x67); every other byte is returned
// as is.
std::uint8_t Folded(std::uint8_t byte, bool ignoreCase) {
  return (ignoreCase && byte >= 'A' && byte <= 'Z') ? static_cast<std::uint8_t>(byte + 32) : byte;
}

// Reference scan: tries each position from start, byte by byte, and returns the first match or -1;
// an empty or oversized pattern, or a start past the end, gives -1.
std::int64_t PlainFind(std::span<const std::uint8_t> data, std::span<const std::uint8_t> pattern,
                       std::uint64_t start, bool ignoreCase) {
  if (pattern.empty() || pattern.size() > data.size()) return -1;
  for (std::uint64_t p = start; p + pattern.size() <= data.size(); ++p) {
    bool equal = true;
    for (std::size_t i = 0; i < pattern.size() && equal; ++i) {
      equal = Folded(data[p + i], ignoreCase) == Folded(pattern[i], ignoreCase);
    }
    if (equal) return static_cast<std::int64_t>(p);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Byte 0 gives a pattern length of 0 to 16, capped to the bytes after byte 1, and byte 1 a start
  // of 0 to 7; e.g. byte 0 = 20 gives 20 % 17 = 3 bytes of pattern, and the haystack is whatever
  // follows the pattern.
  const std::size_t patternLength = std::min<std::size_t>(data[0] % 17, size - 2);
  const std::uint64_t start = data[1] % 8;
  const std::span<const std::uint8_t> pattern(data + 2, patternLength);
  const std::span<const std::uint8_t> haystack(data + 2 + patternLength, size - 2 - patternLength);

  if (zentara::FindHexBytes(haystack, pattern, start) !=
      PlainFind(haystack, pattern, start, false)) {
    __builtin_trap();
  }
  for (const bool ignoreCase : {false, true}) {
    if (zentara::FindText(haystack, pattern, start, ignoreCase) !=
        PlainFind(haystack, pattern, start, ignoreCase)) {
      __builtin_trap();
    }
  }
  // Only run for crashes; nothing compares its result.
  zentara::SearchTextBytes(
      std::string_view(reinterpret_cast<const char*>(pattern.data()), pattern.size()));

  std::string lines;
  // The strings pass sees the whole input, not just the haystack; each newline-ended line must
  // hold at least kMinimumStringLength characters, all from 0x20 to 0x7E.
  zentara::ExtractStrings(std::span(data, size), zentara::StringsKind::Both, lines);
  std::size_t lineLength = 0;
  for (const char c : lines) {
    if (c == '\n') {
      if (lineLength < zentara::kMinimumStringLength) __builtin_trap();
      lineLength = 0;
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      __builtin_trap();
    } else {
      ++lineLength;
    }
  }

  // Pages from ListStrings build the listing, whose lines, each joined back with a newline, must
  // equal the text ExtractStrings wrote.
  zentara::StringsListing listing(std::span(data, size));
  zentara::ListStrings(std::span(data, size), zentara::StringsKind::Both,
                       [&](zentara::StringsPage page) { listing.Add(std::move(page)); });
  std::string listed;
  listing.Visit(0, listing.LineCount(), [&](const zentara::StringsLine& line) {
    listed += listing.Text(line) + '\n';
    return true;
  });
  if (listed != lines) __builtin_trap();
  return 0;
}
