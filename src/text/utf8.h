#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zentara {

// The character that stands for text that cannot be decoded.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 character at text[i] and advances i past it; a malformed sequence gives
// nothing and advances by one byte. i must be below text.size().
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& i);

// The length of the longest prefix of text that ends at a character boundary: a sequence cut
// short at the end is left out, so that it can be completed by the text that follows.
std::size_t CompleteUtf8Length(std::string_view text);

// UTF-8 to UTF-16 (what the Windows wide calls take); each malformed byte becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// UTF-16 to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace zentara
