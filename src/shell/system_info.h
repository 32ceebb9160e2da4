#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentara {

// The processor architecture value that the system reports for x64.
inline constexpr std::uint16_t kProcessorArchitectureAmd64 = 9;

// What the running system tells about itself and about the running program.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // Whether the system module offers the function, looked up at run time by name.
  virtual bool HasFunction(std::string_view module, std::string_view function) = 0;
  // The native processor architecture (not that of an emulation layer the program may run in).
  // Only asked after HasFunction("kernel32", "GetNativeSystemInfo") said yes.
  virtual std::uint16_t NativeProcessorArchitecture() = 0;
  // The full path of the running program's file, as UTF-8, when it fits the classic 260-character
  // path buffer; nothing when it cannot be had.
  virtual std::optional<std::string> ProgramPath() = 0;
};

}  // namespace zentara
