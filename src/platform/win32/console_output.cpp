/*
 * Decides whether a handle is a console, and writes UTF-8 text to a console as UTF-16 through
 * WriteConsoleW. Bytes of a character that is not yet complete are held back for the next call.
 */
#include "platform/win32/console_output.h"

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace zentara {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

bool ConsoleWriter::Write(std::string_view text) {
  pending_ += text;
  // For example, text that ends in two bytes of a three-byte character leaves those two bytes in
  // pending_ for the next call.
  const std::size_t complete = CompleteUtf8Length(pending_);
  const std::wstring wide = WideFromUtf8(std::string_view(pending_).substr(0, complete));
  pending_.erase(0, complete);
  // Consoles take a limited amount per call.
  constexpr std::size_t kPieceCharacters = 8192;
  for (std::size_t done = 0; done < wide.size();) {
    const auto count = static_cast<DWORD>(std::min(wide.size() - done, kPieceCharacters));
    DWORD written = 0;
    // A call that writes nothing ends the loop, which could otherwise repeat forever; the rest of
    // the converted text is then dropped.
    if (!::WriteConsoleW(console_, wide.data() + done, count, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace zentara
