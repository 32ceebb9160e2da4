#pragma once

#include "shell/file_system.h"
#include "shell/system_info.h"

namespace zentara {

class PosixFileSystem final : public FreedesktopFileSystem {
 public:
  bool Write(const std::string& path, std::span<const std::uint8_t> bytes) override;
  bool Delete(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool CreateFolders(const std::string& path) override;
  bool MakeExecutable(const std::string& path) override;
};

// The running program as Linux tells it; the Windows questions get the answers of a system
// without those functions.
class PosixSystemInfo final : public SystemInfo {
 public:
  bool HasFunction(std::string_view, std::string_view) override { return false; }
  std::uint16_t NativeProcessorArchitecture() override { return 0; }
  std::optional<std::string> ProgramPath() override;
};

}  // namespace zentara
