#pragma once

#include <string_view>

namespace zentara {

enum class StandardStream { Output, Error };

// Writes the program's UTF-8 text to standard output or standard error. On Windows, text for a
// console goes through the console's wide calls, so that every character shows whole whatever the
// console's code page; to a file or a pipe, and on every other system, the bytes pass unchanged.
void WriteStandard(StandardStream stream, std::string_view text);

}  // namespace zentara
