/*
 * Converts text between UTF-8 and UTF-16, putting kReplacementCharacter in place of malformed
 * input or out-of-range values instead of failing. NextUtf8Character decodes one character and
 * advances the index, and Utf16FromUtf8 builds on it. CompleteUtf8Length gives the length of text
 * without a sequence cut short at its end.
 */
#include "text/utf8.h"

namespace zentara {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastSurrogate = 0xDFFF;

// How many bytes follow a lead byte; nothing for a byte that cannot lead.
std::optional<std::size_t> FollowingBytes(unsigned char lead) {
  // E.g. 0xE2 (1110xxxx) has 2 following bytes; a following byte (10xxxxxx) or any byte from 0xF8
  // up gets nothing.
  if (lead < 0x80) return 0;
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& i) {
  // i must be below text.size(). A failed decode leaves i just past the lead byte, so the next
  // call starts at the byte after it.
  const auto lead = static_cast<unsigned char>(text[i++]);
  const std::optional<std::size_t> following = FollowingBytes(lead);
  if (!following) return std::nullopt;
  if (*following == 0) return lead;
  if (text.size() - i < *following) return std::nullopt;
  // Keeps the lead's payload bits (mask 0x1F, 0x0F or 0x07); E2 82 AC builds 2, then 0x82, then
  // 0x20AC.
  char32_t c = lead & (0x7Fu >> (*following + 1));
  for (std::size_t k = 0; k < *following; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  i += *following;
  return c;
}

std::size_t CompleteUtf8Length(std::string_view text) {
  // A cut sequence is at most three bytes: look back that far for its lead byte.
  const std::size_t lookBack = text.size() < 3 ? text.size() : 3;
  for (std::size_t back = 1; back <= lookBack; ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a following byte: its lead lies further back
    const std::optional<std::size_t> following = FollowingBytes(byte);
    // A lead needing at least as many following bytes as stand after it starts a cut sequence: a
    // text ending in E2 82 loses those 2 bytes, but a whole E2 82 AC is kept.
    return following && *following >= back ? text.size() - back : text.size();
  }
  return text.size();
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Each failed decode consumes one byte, so every stray byte becomes one replacement.
    char32_t c = NextUtf8Character(text, i).value_or(kReplacementCharacter);
    if (c > kLastCodePoint || (c >= kFirstSurrogate && c <= kLastSurrogate)) {
      c = kReplacementCharacter;
    }
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // U+1F600: 0xF600 splits into 0x3D and 0x200, giving D83D DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(kFirstSurrogate + (c >> 10)));
      out.push_back(static_cast<char16_t>(kFirstLowSurrogate + (c & 0x3FF)));
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= kFirstSurrogate && c <= kLastSurrogate) {
      // Only a high surrogate followed by a low one forms a pair; a lone low surrogate, or a high
      // one at the end, is replaced.
      const bool paired = c < kFirstLowSurrogate && i + 1 < text.size() &&
                          text[i + 1] >= kFirstLowSurrogate && text[i + 1] <= kLastSurrogate;
      if (paired) {
        c = 0x10000 + ((c - kFirstSurrogate) << 10) + (text[++i] - kFirstLowSurrogate);
      } else {
        c = kReplacementCharacter;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace zentara
