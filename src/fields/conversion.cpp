/*
 * Switches field texts between decimal and hexadecimal in three passes: check the validated
 * fields, parse all fields, then format all fields. Every refusal carries the index of the failing
 * field. Nothing is formatted until every field has parsed.
 */
#include "fields/conversion.h"

#include "fields/field_text.h"

namespace zentara {

UserMessage ReportInvalidInteger() { return PlainMessage("Invalid Integer value."); }

UserMessage ReportInvalidHex() { return PlainMessage("Invalid Hex value."); }

ConversionResult ConvertFields(std::span<const ConversionField> fields, bool hexMode,
                               bool checkOnly) {
  // hexMode is the mode the texts are in now. Decimal texts are checked as decimal and become hex,
  // and hex texts the other way round.
  const auto isValid = hexMode ? IsHexText : IsDecimalText;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].Validated && !isValid(fields[i].Text)) {
      return {hexMode ? ReportInvalidHex() : ReportInvalidInteger(), {}, i};
    }
  }
  if (checkOnly) return {};

  std::vector<std::int64_t> values;
  values.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    try {
      values.push_back(
          ParseFieldText(fields[i].Text, ConversionParseWidth(fields[i].Class), hexMode));
    } catch (const ApplicationError& error) {
      // A parse failure, such as a value too wide for its parse width, refuses with the error's
      // own text instead of the fixed invalid-value message.
      return {ErrorReportMessage(error.what()), {}, i};
    }
  }

  ConversionResult result;
  result.NewTexts.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!hexMode) {
      result.NewTexts.push_back(HexFieldText(values[i], fields[i].Class));
    } else if (fields[i].Unsigned64) {
      // The parsed value is reinterpreted as unsigned, so a 64-bit value with its top bit set gets
      // unsigned decimal text without a sign.
      result.NewTexts.push_back(LoadDecimalText(static_cast<std::uint64_t>(values[i])));
    } else {
      result.NewTexts.push_back(DecimalFieldText(values[i]));
    }
  }
  return result;
}

}  // namespace zentara
