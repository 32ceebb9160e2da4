#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zentara::testing {

// Where `text` stops being one JSON value (RFC 8259: strings of valid UTF-8 without raw control
// characters, whitespace around the value allowed); nothing when it is one.
std::optional<std::size_t> FirstJsonError(std::string_view text);

}  // namespace zentara::testing
