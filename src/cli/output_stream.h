#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/standard_output.h"

namespace zentara {

// A standard stream as the dump tool writes to it. The first write that fails (a full disk, a
// closed pipe) is kept with the system's reason, and the writes after it are skipped: the tool
// then ends with an I/O error instead of reporting success.
class OutputStream {
 public:
  // name says what the stream is in the message ("standard output").
  OutputStream(StandardStream stream, std::string name)
      : stream_(stream),
        file_(stream == StandardStream::Output ? stdout : stderr),
        name_(std::move(name)) {}

  void Write(std::string_view text);
  // Flushes what the stream holds; the one-line message naming what failed, when a write did.
  std::optional<std::string> Finish();

 private:
  void Fail(int error);

  StandardStream stream_;
  std::FILE* file_;  // where the bytes go unless a console takes them
  std::string name_;
  std::optional<std::string> failure_;
};

}  // namespace zentara
