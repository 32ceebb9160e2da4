#include <cstdio>

#include "platform/standard_output.h"
#include "platform/win32/console_output.h"

namespace zentara {
namespace {

// One stream's way out, chosen once: the console's wide call, or the bytes as they are.
class StandardWriter {
 public:
  StandardWriter(DWORD handleId, std::FILE* file)
      : file_(file),
        handle_(::GetStdHandle(handleId)),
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
