/*
 * Turns a Windows error code into the system's message text as UTF-8, trims trailing breaks and
 * spaces, and falls back to a numbered phrase when no text is left.
 */
#include "platform/win32/system_error_text.h"

#include "platform/win32/wide_text.h"

namespace zentara {

std::string SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When FormatMessageW fails it returns 0 and text stays null, so message is empty and the
  // numbered fallback below is used.
  std::wstring message(text != nullptr ? text : L"", length);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  if (message.empty()) return "system error " + std::to_string(error);
  return Utf8FromWide(message);
}

}  // namespace zentara
