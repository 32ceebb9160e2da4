#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zentara {

// Writing and deleting whole files by path (ANSI on Windows, native bytes elsewhere).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates the file or replaces an existing one with bytes; false when it cannot be created or
  // the bytes cannot all be written.
  virtual bool Write(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
  virtual bool Delete(const std::string& path) = 0;
};

}  // namespace zentara
