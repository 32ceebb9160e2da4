/*
 * Turns field values into the text the boxes show and reads that text back into numbers.
 * Hexadecimal text is built from the low digit up and then reversed; HexFieldText first cuts a
 * value to the parse width of its class. TryParseFieldText strips blanks, then tries a signed
 * hexadecimal form, a prefixed form and a decimal form in that order, each bounded by ReadDigits
 * so that overflow fails instead of wrapping. ParseFieldText is the same parse but throws.
 */
#include "fields/field_text.h"

#include <algorithm>
#include <limits>

#include "fields/hex_digits.h"
#include "messages/user_message.h"

namespace zentara {
namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Accumulates digits of `base` into an unsigned value no greater than `limit`; fails on an empty
// run, a foreign character or overflow.
std::optional<std::uint64_t> ReadDigits(std::string_view digits, unsigned base,
                                        std::uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = base == 16 ? HexDigitValue(c) : (IsDecimalDigit(c) ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    // Testing value against (limit - digit) / base before multiplying keeps value * base + digit
    // within limit without overflowing. With limit 0xFFFFFFFF, value 0x0FFFFFFF and digit F pass,
    // giving 0xFFFFFFFF; one more digit 0 then fails, because 0xFFFFFFFF > 0xFFFFFFFF / 16.
    if (value > (limit - static_cast<std::uint64_t>(digit)) / base) return std::nullopt;
    value = value * base + static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Strips a hexadecimal prefix; returns false when there is none.
bool ConsumeHexPrefix(std::string_view& text, ParseWidth width) {
  if (text.starts_with('$')) {
    text.remove_prefix(1);
    return true;
  }
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    return true;
  }
  // A lone "x" counts as a prefix only in the 32-bit parse; in the 64-bit parse "x10" is no
  // number.
  if (width == ParseWidth::Bits32 && (text.starts_with('x') || text.starts_with('X'))) {
    text.remove_prefix(1);
    return true;
  }
  return false;
}

}  // namespace

std::string LoadDecimalText(std::uint64_t value) { return std::to_string(value); }

std::string HexDigits(std::uint64_t value, int minimumDigits) {
  std::string text;
  do {
    // The do-while writes one digit even for zero, so 0 gives "0" and never an empty string.
    text.push_back(kUpperHexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(text.size()) < minimumDigits) {
    // The zeros go on the high end of the still-reversed text, so after the reverse they lead:
    // 0x1A with four digits becomes "A1", then "A100", then "001A".
    text.resize(static_cast<std::size_t>(minimumDigits), '0');
  }
  std::reverse(text.begin(), text.end());
  return text;
}

std::string HexFieldText(std::int64_t value, FieldClass fieldClass) {
  // In the 32-bit parse only the low 32 bits are kept, so -1 shows as FFFFFFFF and not as sixteen
  // F digits.
  const std::uint64_t bits = ConversionParseWidth(fieldClass) == ParseWidth::Bits32
                                 ? static_cast<std::uint32_t>(value)
                                 : static_cast<std::uint64_t>(value);
  return HexDigits(bits, MinimumHexDigits(fieldClass));
}

std::string DecimalFieldText(std::int64_t value) { return std::to_string(value); }

std::string FreshLoadText(std::uint64_t value, FieldClass fieldClass) {
  // The pass reads the decimal text back as the same 64 bits, from the top bit up as negative.
  return HexFieldText(static_cast<std::int64_t>(value), fieldClass);
}

bool IsDecimalText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDecimalDigit);
}

bool IsHexText(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

std::optional<std::int64_t> TryParseFieldText(std::string_view text, ParseWidth width,
                                              bool hexMode) {
  // The "0x" goes on before the blanks are stripped.
  const std::string prefixed = hexMode ? "0x" + std::string(text) : std::string(text);
  std::string_view rest = prefixed;
  while (rest.starts_with(' ')) rest.remove_prefix(1);

  const bool wide = width == ParseWidth::Bits64;
  const std::uint64_t hexLimit =
      wide ? std::numeric_limits<std::uint64_t>::max() : std::numeric_limits<std::uint32_t>::max();

  // Only the 64-bit parse takes a sign before a hexadecimal prefix: "-0x10" reads the magnitude 16
  // and wraps it to -16. afterSign is a copy, so a sign without a prefix leaves rest whole for the
  // decimal path.
  if (wide && (rest.starts_with('-') || rest.starts_with('+'))) {
    std::string_view afterSign = rest.substr(1);
    if (ConsumeHexPrefix(afterSign, width)) {
      const auto magnitude = ReadDigits(afterSign, 16, hexLimit);
      if (!magnitude) return std::nullopt;
      const std::uint64_t bits = rest[0] == '-' ? 0 - *magnitude : *magnitude;
      return static_cast<std::int64_t>(bits);
    }
  }
  if (ConsumeHexPrefix(rest, width)) {
    const auto bits = ReadDigits(rest, 16, hexLimit);
    if (!bits) return std::nullopt;
    // In the 32-bit parse the bits go through int32, so 0x80000000 becomes -2147483648 rather than
    // 2147483648.
    return wide ? static_cast<std::int64_t>(*bits)
                : static_cast<std::int64_t>(static_cast<std::int32_t>(*bits));
  }

  bool hasSign = false;
  bool negative = false;
  if (rest.starts_with('-') || rest.starts_with('+')) {
    hasSign = true;
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  const std::uint64_t positiveLimit =
      wide ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int32_t>::max();
  // A minus sign reaches one further; unsigned 64-bit text, as the reader writes PE32+ values,
  // reaches the whole unsigned range.
  std::uint64_t limit = positiveLimit;
  // In the 32-bit parse "-2147483648" passes and "2147483648" fails. In the 64-bit parse, unsigned
  // text without a sign reaches 18446744073709551615, which comes back as -1; with a "+" it stops
  // at the signed maximum.
  if (negative) {
    limit = positiveLimit + 1;
  } else if (wide && !hasSign) {
    limit = std::numeric_limits<std::uint64_t>::max();
  }
  const auto magnitude = ReadDigits(rest, 10, limit);
  if (!magnitude) return std::nullopt;
  // Subtracting from zero in unsigned arithmetic gives the two's complement, so the magnitude one
  // past the positive limit turns into the most negative value without signed overflow.
  const std::uint64_t bits = negative ? 0 - *magnitude : *magnitude;
  return static_cast<std::int64_t>(bits);
}

std::int64_t ParseFieldText(std::string_view text, ParseWidth width, bool hexMode) {
  if (const auto value = TryParseFieldText(text, width, hexMode)) return *value;
  const std::string asRead = hexMode ? "0x" + std::string(text) : std::string(text);
  throw ApplicationError("'" + asRead + "' is not a valid integer value");
}

}  // namespace zentara
