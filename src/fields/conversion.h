#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fields/field_table.h"
#include "messages/user_message.h"

namespace zentara {

// One field as the conversion pass sees it: its current text, its class, whether it is checked
// before the pass (values that only the program writes are not) and whether it holds an unsigned
// 64-bit value, whose decimal text has no sign, as the load writes it.
struct ConversionField {
  std::string Text;
  FieldClass Class;
  bool Validated;
  bool Unsigned64 = false;
};

// The outcome of a pass. Refused: nothing may change and Refusal is the one message to show;
// FailedField is the field (in the order given) whose text refused it, which the window shows to
// the user, since the message names none. Otherwise NewTexts holds one text per field in the
// order given (empty for a check-only pass).
struct ConversionResult {
  std::optional<UserMessage> Refusal;
  std::vector<std::string> NewTexts;
  std::optional<std::size_t> FailedField;

  bool Passed() const { return !Refusal; }
};

UserMessage ReportInvalidInteger();
UserMessage ReportInvalidHex();

// Switches every field between decimal (hexMode false) and hexadecimal text, fields in conversion
// order. The validated fields are checked first, in order; the first failure refuses the pass with
// "Invalid Integer value." or "Invalid Hex value.". A check-only pass stops there. Otherwise every
// text is parsed before any new text is made, so a value outside its parse range refuses the whole
// pass with the parse error instead of leaving the display half converted.
ConversionResult ConvertFields(std::span<const ConversionField> fields, bool hexMode,
                               bool checkOnly);

}  // namespace zentara
