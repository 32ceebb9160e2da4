// Holds a file as the main window holds it (read and write, no sharing) until a marker file that
// it makes is deleted, so that a script can run other programs against the held file.
// Usage: hold_file FILE MARKER
// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <shellapi.h>

#include "platform/open_file.h"

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr || count != 3) return 2;
  const auto file = zentara::OpenFileExclusive(arguments[1]);
  if (!file) return 1;
  const HANDLE marker = ::CreateFileW(arguments[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(marker);
  // A minute at most: a script that failed never leaves the file held.
  for (int waited = 0;
       waited < 600 && ::GetFileAttributesW(arguments[2]) != INVALID_FILE_ATTRIBUTES; ++waited) {
    ::Sleep(100);
  }
  return 0;
}
