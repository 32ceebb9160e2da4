/*
 * Streams JSON into a string the caller owns. A stack of per-container flags and an after-key flag
 * let BeforeValue decide where commas go. Open pushes onto that stack and Close pops it, so every
 * Begin needs its End and each Key must be followed by exactly one value. Quoted escapes string
 * contents: Bytes writes every byte from 0x80 up as the Latin-1 code point of the same value, and
 * Text keeps valid UTF-8 sequences as they are.
 */
#include "cli/json_writer.h"

#include <charconv>
#include <iterator>

#include "report/latin1.h"

namespace zentara {
namespace {

// Length of the valid UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  // 0xC0 and 0xC1 are excluded because they can only begin overlong two-byte forms. For the same
  // reason, leads from 0xF5 up are refused, since they would exceed 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not valid.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
  }
  // For example, E0 A0 80 decodes to 0x800 and is kept. E0 80 80 decodes to 0 and is rejected as
  // overlong.
  const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (overlong || surrogate || codePoint > 0x10FFFF) return 0;
  return length;
}

// Printable ASCII other than the quote and the backslash, which a string holds as it is: such runs
// are copied whole.
bool IsPlainCharacter(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

}  // namespace

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  Quoted(key, false);
  out_.push_back(':');
  afterKey_ = true;
}

void JsonWriter::Bytes(std::string_view bytes) {
  BeforeValue();
  Quoted(bytes, false);
}

void JsonWriter::Text(std::string_view text) {
  BeforeValue();
  Quoted(text, true);
}

void JsonWriter::Number(std::uint64_t value) {
  BeforeValue();
  char digits[20];
  // Twenty characters is enough, since the largest uint64 has 20 decimal digits.
  const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  out_.append(digits, end);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

// After a Key, the value follows the colon with no comma. Otherwise every value in a container but
// the first gets a comma first: "a":1 is written bare, then ,"b":2 is prefixed with a comma.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!needsComma_.empty()) {
    if (needsComma_.back()) out_.push_back(',');
    needsComma_.back() = true;
  }
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_.push_back(bracket);
  needsComma_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  needsComma_.pop_back();
  out_.push_back(bracket);
}

void JsonWriter::Quoted(std::string_view bytes, bool keepUtf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_.push_back('"');
  std::size_t plainFrom = 0;  // the plain run not yet copied starts here
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (IsPlainCharacter(bytes[i])) continue;
    out_.append(bytes.substr(plainFrom, i - plainFrom));
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out_.push_back('\\');
      out_.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      out_ += "\\u00";
      out_.push_back(kHex[c >> 4]);
      out_.push_back(kHex[c & 0xF]);
    } else if (const std::size_t length = keepUtf8 && c >= 0x80 ? Utf8SequenceLength(bytes, i) : 0) {
      out_.append(bytes.substr(i, length));
      i += length - 1;
    } else {
      AppendLatin1Byte(out_, c);
    }
    // The next plain run starts after the character just written.
    plainFrom = i + 1;
  }
  out_.append(bytes.substr(plainFrom));
  out_.push_back('"');
}

}  // namespace zentara
