#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "report/report.h"

namespace zentara {

// A published name of a number or of a flag bit (VFT_DLL, IMAGE_GUARD_CF_INSTRUMENTED...): the
// tables that the readers decode numbers with and the tests check against.
struct NamedValue {
  std::uint32_t Value;
  const char* Name;
};

// A number read from the file in hexadecimal; absent when it could not be read.
ReportValue OptionalHex(const std::optional<std::uint64_t>& value);

// The name of value in names; absent when it has none.
ReportValue NameOf(std::span<const NamedValue> names, std::uint32_t value);

// The names of the flags set in value, in table order, joined by " | "; absent when none is set.
ReportValue FlagNames(std::span<const NamedValue> flags, std::uint32_t value);

}  // namespace zentara
