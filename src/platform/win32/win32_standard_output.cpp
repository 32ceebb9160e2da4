#include <cstdio>

#include "platform/standard_output.h"
#include "platform/win32/console_output.h"

namespace zentara {
namespace {

// A windowed program starts without standard streams; asked for its help from a console, it
// writes to the console of the program that started it.
HANDLE StandardHandle(DWORD handleId) {
  const HANDLE handle = ::GetStdHandle(handleId);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return handle;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) {
    return handle;
  }
  return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// One stream's way out, chosen once: the console's wide call, or the bytes as they are.
class StandardWriter {
 public:
  StandardWriter(DWORD handleId, std::FILE* file)
      : file_(file),
        handle_(StandardHandle(handleId)),
        isConsole_(IsConsole(handle_)),
        console_(handle_) {}

  void Write(std::string_view text) {
    if (isConsole_) {
      console_.Write(text);
    } else {
      std::fwrite(text.data(), 1, text.size(), file_);
    }
  }

 private:
  std::FILE* file_;
  HANDLE handle_;
  bool isConsole_;
  ConsoleWriter console_;
};

}  // namespace

void WriteStandard(StandardStream stream, std::string_view text) {
  static StandardWriter output(STD_OUTPUT_HANDLE, stdout);
  static StandardWriter error(STD_ERROR_HANDLE, stderr);
  (stream == StandardStream::Output ? output : error).Write(text);
}

}  // namespace zentara
