/*
 * Carries out the shell layers' file requests and the program-path lookup on POSIX through
 * std::filesystem and file streams. Every method turns a library error into a false or empty
 * result instead of throwing.
 */
#include "platform/posix/posix_shell_layers.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace zentara {

bool PosixFileSystem::Write(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Any existing file is truncated. The result covers the open, the write and the close together,
  // since a failure in any of them leaves the stream's fail bit set.
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  stream.close();
  return static_cast<bool>(stream);
}

bool PosixFileSystem::Delete(const std::string& path) {
  std::error_code error;
  // Gives false both when the path did not exist and when the removal failed.
  return std::filesystem::remove(path, error);
}

bool PosixFileSystem::Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool PosixFileSystem::CreateFolders(const std::string& path) {
  std::error_code error;
  // Folders that already exist are not an error, so only the error code decides the result.
  std::filesystem::create_directories(path, error);
  return !error;
}

bool PosixFileSystem::MakeExecutable(const std::string& path) {
  std::error_code error;
  // Adds the owner's execute bit and keeps every other permission bit as it is.
  std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add, error);
  return !error;
}

std::optional<std::string> PosixSystemInfo::ProgramPath() {
  std::error_code error;
  // The Linux kernel keeps this link pointing at the running executable.
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path.string();
}

}  // namespace zentara
