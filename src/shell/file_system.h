#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zentara {

// Writing and deleting whole files by path (UTF-8 on Windows, native bytes elsewhere).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates the file or replaces an existing one with bytes; false when it cannot be created or
  // the bytes cannot all be written.
  virtual bool Write(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
  virtual bool Delete(const std::string& path) = 0;
};

// The files of the freedesktop way, which also makes folders, asks whether a file is there and
// lets the owner run a file.
class FreedesktopFileSystem : public FileSystem {
 public:
  // False when the file is not there or cannot be looked at.
  virtual bool Exists(const std::string& path) = 0;
  // Makes the folder and every missing folder above it; true when it is there afterwards.
  virtual bool CreateFolders(const std::string& path) = 0;
  // Adds the owner's execute permission to an existing file.
  virtual bool MakeExecutable(const std::string& path) = 0;
};

}  // namespace zentara
