/*
 * Declares the Windows layers that the shared shell code is built on: a file system for writing
 * and deleting files, system information, and the program's own resources.
 */
#pragma once

#include "shell/file_system.h"
#include "shell/program_resources.h"
#include "shell/system_info.h"

namespace zentara {

class Win32FileSystem final : public FileSystem {
 public:
  bool Write(const std::string& path, std::span<const std::uint8_t> bytes) override;
  bool Delete(const std::string& path) override;
};

// Function checks look only in modules that are already loaded, and ProgramPath gives no path when
// the module path does not fit its buffer.
class Win32SystemInfo final : public SystemInfo {
 public:
  bool HasFunction(std::string_view module, std::string_view function) override;
  std::uint16_t NativeProcessorArchitecture() override;
  std::optional<std::string> ProgramPath() override;
};

// The resources of the running program's own file.
class Win32ProgramResources final : public ProgramResources {
 public:
  std::optional<std::vector<std::uint8_t>> Find(std::string_view type,
                                                std::string_view name) override;
};

}  // namespace zentara
