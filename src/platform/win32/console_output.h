#pragma once

// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <string>
#include <string_view>

namespace zentara {

// Whether the handle is a console, which takes text through WriteConsoleW; a file, a pipe or the
// NUL device (a character device without a console) is not.
bool IsConsole(HANDLE handle);

// Writes UTF-8 text to a console through its wide call. A character cut at the end of one piece
// waits for the rest, which the next piece brings.
class ConsoleWriter {
 public:
  explicit ConsoleWriter(HANDLE console) : console_(console) {}

  // False when the console refused the text.
  bool Write(std::string_view text);

 private:
  HANDLE console_;
  std::string pending_;
};

}  // namespace zentara
