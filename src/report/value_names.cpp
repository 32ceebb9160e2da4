/*
 * Builds report values from raw numbers through name tables: one name for an exact match, or every
 * set flag joined in table order.
 */
#include "report/value_names.h"

#include <algorithm>
#include <string>

namespace zentara {

ReportValue OptionalHex(const std::optional<std::uint64_t>& value) {
  return value ? ReportValue::Hex(*value) : ReportValue::Absent();
}

ReportValue NameOf(std::span<const NamedValue> names, std::uint32_t value) {
  // A linear search, so when a table holds a value twice, the first entry's name wins.
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](const NamedValue& named) { return named.Value == value; });
  return found == names.end() ? ReportValue::Absent() : ReportValue::Text(found->Name);
}

ReportValue FlagNames(std::span<const NamedValue> flags, std::uint32_t value) {
  std::string text;
  for (const NamedValue& flag : flags) {
    // An entry counts as set when any of its bits is set, and an entry of zero never matches; for
    // example, 0x3 against A=0x1 and B=0x2 gives "A | B".
    if ((value & flag.Value) == 0) continue;
    if (!text.empty()) text += " | ";
    text += flag.Name;
  }
  return text.empty() ? ReportValue::Absent() : ReportValue::Text(std::move(text));
}

}  // namespace zentara
