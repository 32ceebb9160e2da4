#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fields/field_table.h"

namespace zentara {

// The unsigned decimal text the reader writes into a field at load.
std::string LoadDecimalText(std::uint64_t value);

// Upper-case hexadecimal digits without prefix, padded with zeros to at least minimumDigits.
std::string HexDigits(std::uint64_t value, int minimumDigits);

// The text a conversion writes for a parsed value. Hexadecimal: the class's minimum digits, a
// negative value as its two's complement in the parse width. Decimal: signed.
std::string HexFieldText(std::int64_t value, FieldClass fieldClass);
std::string DecimalFieldText(std::int64_t value);

// The text a field shows once a file is loaded: the reader's decimal text as the load's
// conversion pass switches it to hexadecimal. The window gets it by that pass, the dump tool
// and the strings mode by this function.
std::string FreshLoadText(std::uint64_t value, FieldClass fieldClass);

// At least one character, every one a decimal digit (no sign, no blank).
bool IsDecimalText(std::string_view text);
// At least one character, every one a hexadecimal digit of either case (no "0x").
bool IsHexText(std::string_view text);

// Reads a field's text as a number under the display mode: in hexadecimal mode the text is read
// with "0x" put in front. Accepts leading blanks, then a sign and decimal digits, or a prefix
// ("$", "0x", "0X"; also a lone "x" in the 32-bit parse, a sign before the prefix in the 64-bit
// parse) and hexadecimal digits. Hexadecimal values from the top bit up become negative; the
// 64-bit parse also takes unsigned decimal text up to 18446744073709551615.
std::optional<std::int64_t> TryParseFieldText(std::string_view text, ParseWidth width,
                                              bool hexMode);
// As above; a text that cannot be read throws ApplicationError with
// "'<text as read>' is not a valid integer value".
std::int64_t ParseFieldText(std::string_view text, ParseWidth width, bool hexMode);

}  // namespace zentara
