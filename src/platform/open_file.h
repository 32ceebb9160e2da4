#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "image/byte_source.h"

namespace zentara {

// Opens a file the way the main window keeps it: first its read-only state is cleared (that is not
// undone later), then it is opened for reading and writing with no sharing, so a second opener is
// refused. Returns nothing when the file cannot be opened that way.
std::unique_ptr<ByteSource> OpenFileExclusive(const std::filesystem::path& path);

// Opens a file for reading only, changing nothing about it: for tools that just look. Other
// readers share it; a file that the main window holds is refused, on every system. When it cannot
// be opened, failureReason (where given) receives the system's words for why, as UTF-8.
std::unique_ptr<ByteSource> OpenFileReadOnly(const std::filesystem::path& path,
                                             std::string* failureReason = nullptr);

}  // namespace zentara
