#pragma once

#include <string>

namespace zentara {

// What the tool says when a file cannot be opened: the main window's message as its first line,
// word for word, then the system's reason on a line of its own. No line break at the end.
inline std::string OpenFailureText(const std::string& path, const std::string& reason) {
  return "Can't open file " + path + "\nzentara-dump: " + reason;
}

}  // namespace zentara
