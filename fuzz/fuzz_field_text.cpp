// The field parser and the text forms of every field class: whatever parses must convert and
// convert back to the same value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fields/field_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Byte 0 only carries options: bit 0 picks 64-bit parsing and bit 1 hex mode; the text is the
  // rest, so a one-byte input parses an empty string.
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto width = (data[0] & 1) ? zentara::ParseWidth::Bits64 : zentara::ParseWidth::Bits32;
  const bool hexMode = (data[0] & 2) != 0;
  // Called only to catch crashes; their results are not checked.
  zentara::IsDecimalText(text);
  zentara::IsHexText(text);
  const auto value = zentara::TryParseFieldText(text, width, hexMode);
  if (!value) return 0;
  for (const auto fieldClass : {zentara::FieldClass::Byte8, zentara::FieldClass::Word16,
                                zentara::FieldClass::FileSize, zentara::FieldClass::Wide}) {
    // A class is round-tripped only when its conversion width equals the width the value was
    // parsed at, so both texts parse back at that same width.
    if (zentara::ConversionParseWidth(fieldClass) != width) continue;
    const std::string hex = zentara::HexFieldText(*value, fieldClass);
    if (!zentara::IsHexText(hex)) __builtin_trap();
    if (zentara::TryParseFieldText(hex, width, true) != value) __builtin_trap();
    const std::string decimal = zentara::DecimalFieldText(*value);
    if (zentara::TryParseFieldText(decimal, width, false) != value) __builtin_trap();
  }
  return 0;
}
