#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zentara {

// The bytes a typed text is searched as, so that it compares with the file's bytes as the
// character column shows them: each character as its Windows-1252 byte, translated to code page
// 437. A character that has no place in either becomes "?". The text comes as UTF-8.
std::vector<std::uint8_t> SearchTextBytes(std::string_view utf8Text);

// The code pages a typed text passes through before the text search: the bytes it is searched as.
class SearchCodePages {
 public:
  virtual ~SearchCodePages() = default;
  virtual std::vector<std::uint8_t> SearchBytes(std::string_view utf8Text) const = 0;
};

// The fixed pages of SearchTextBytes, for systems that have no ANSI and OEM code pages.
const SearchCodePages& FixedSearchCodePages();

// The hex view's text search: the first position p >= start with p + length <= size at which
// every byte of text equals the data byte, or -1; an empty text is never found. When case is
// ignored the letters A-Z equal a-z on both sides.
std::int64_t FindText(std::span<const std::uint8_t> data, std::span<const std::uint8_t> text,
                      std::uint64_t start, bool ignoreCase);

}  // namespace zentara
