/*
 * Checks by recursive descent whether a text holds exactly one JSON value, and reports the offset
 * where it first fails. A JsonChecker keeps one cursor, at_, into the text. Each parse method
 * starts at the cursor, advances it past what it accepts, and returns false at the first byte it
 * cannot take, leaving at_ there. FirstError parses one value between optional whitespace and
 * turns a failure, or any bytes left after the value, into that offset.
 */
#include "support/json_syntax.h"

#include <cstdint>

namespace zentara::testing {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : text_(text) {}

  std::optional<std::size_t> FirstError() {
    SkipSpace();
    // On failure at_ sits at the offending byte; for empty or all-space text that is the end, so
    // the offset equals the text's size.
    if (!Value()) return at_;
    SkipSpace();
    // Bytes after a complete value fail here: "1 2" parses the 1, skips the space and reports
    // offset 2.
    if (at_ != text_.size()) return at_;
    return std::nullopt;
  }

 private:
  bool Value() {
    if (at_ == text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return Members('}', [this] {
          if (!String()) return false;
          SkipSpace();
          if (!Take(':')) return false;
          SkipSpace();
          return Value();
        });
      case '[':
        return Members(']', [this] { return Value(); });
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        // Any other lead character goes to Number, which fails when no digit follows, so "x" is
        // reported at offset 0.
        return Number();
    }
  }

  // The members of an object or array after its opening bracket, separated by commas.
  template <typename Member>
  bool Members(char close, Member member) {
    ++at_;
    SkipSpace();
    // Empty brackets are accepted at once. A trailing comma, as in "[1,]", fails because the next
    // member finds no value at the closing bracket.
    if (Take(close)) return true;
    do {
      SkipSpace();
      if (!member()) return false;
      SkipSpace();
    } while (Take(','));
    return Take(close);
  }

  bool String() {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      // Control characters below 0x20 must be escaped inside a string, so a raw newline or tab
      // fails at its own offset.
      if (c < 0x20) return false;
      if (c == '\\' ? !Escape() : !Character()) return false;
    }
    // Reaching the end of the text before the closing quote fails at the end.
    return false;
  }

  bool Escape() {
    ++at_;
    if (at_ == text_.size()) return false;
    const char kind = text_[at_];
    if (kind != 'u' && std::string_view("\"\\/bfnrt").find(kind) == std::string_view::npos) {
      return false;
    }
    ++at_;
    if (kind != 'u') return true;
    for (int i = 0; i < 4; ++i) {
      if (at_ == text_.size() || !IsHexDigit(text_[at_])) return false;
      ++at_;
    }
    return true;
  }

  // One character in UTF-8: the shortest form, no surrogate, nothing above U+10FFFF.
  bool Character() {
    const auto lead = static_cast<unsigned char>(text_[at_]);
    std::size_t length = 1;
    std::uint32_t codePoint = lead;
    std::uint32_t smallest = 0;
    if (lead >= 0xF0) {
      length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else if (lead >= 0xE0) {
      length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xC0) {
      length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0x80) {
      return false;  // a continuation byte without a lead
    }
    // A sequence cut short by the end of the text fails at its lead byte, because at_ has not
    // moved yet.
    if (text_.size() - at_ < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[at_ + i]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms fail here: C0 80 decodes to 0, below the two-byte minimum 0x80. F4 90 80 80
    // decodes to 0x110000, above the range.
    if (codePoint < smallest || codePoint > 0x10FFFF) return false;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    at_ += length;
    return true;
  }

  bool Number() {
    Take('-');
    // A leading zero ends the integer part, so "01" stops after the 0 and the 1 is then reported
    // as trailing text.
    if (!Take('0') && !Digits()) return false;
    // A fraction or an exponent needs at least one digit, so "1." and "1e+" fail where the digit
    // should be.
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ != start;
  }

  bool Word(std::string_view word) {
    if (!text_.substr(at_).starts_with(word)) return false;
    at_ += word.size();
    return true;
  }

  bool Take(char c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           std::string_view(" \t\n\r").find(text_[at_]) != std::string_view::npos) {
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::size_t> FirstJsonError(std::string_view text) {
  return JsonChecker(text).FirstError();
}

}  // namespace zentara::testing
