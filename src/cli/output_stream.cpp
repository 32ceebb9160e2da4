/*
 * Writes through WriteStandard and keeps the first error as a message; Finish flushes and returns
 * that message, if any.
 */
#include "cli/output_stream.h"

#include <cerrno>
#include <cstring>

namespace zentara {

void OutputStream::Write(std::string_view text) {
  if (failure_ || text.empty()) return;
  // errno is cleared first so that no stale code is reported. If it stays 0, the message says
  // "write error".
  errno = 0;
  WriteStandard(stream_, text);
  if (std::ferror(file_) != 0) Fail(errno);
}

std::optional<std::string> OutputStream::Finish() {
  if (!failure_) {
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Fail(errno);
  }
  return failure_;
}

void OutputStream::Fail(int error) {
  failure_ = "zentara-dump: cannot write " + name_ + ": " +
             (error != 0 ? std::strerror(error) : "write error");
}

}  // namespace zentara
