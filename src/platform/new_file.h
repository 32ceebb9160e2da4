#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "image/byte_sink.h"

namespace zentara {

// A file written under a temporary name in the folder of the path it is meant for, and put at
// that path only once it is whole and flushed, in one rename over whatever stood there. Until
// then the path keeps what it had; a new file that is let go of before it is put in place is
// removed, so a failure or a cancel leaves no half-written file behind.
class NewFile : public ByteSink {
 public:
  // Renames the written file to its path. A file at the path that another program holds is
  // refused. On failure: the system's words, and the written file is removed.
  virtual std::optional<std::string> PutInPlace() = 0;
};

// Creates the temporary file beside path, empty; nothing, with the system's words in
// failureReason, when the folder does not take it.
std::unique_ptr<NewFile> CreateNewFile(const std::filesystem::path& path,
                                       std::string& failureReason);

}  // namespace zentara
