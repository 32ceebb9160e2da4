#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/context_menu_registration.h"
#include "shell/file_system.h"
#include "shell/system_info.h"

namespace zentara {

// Where per-user data files go: XDG_DATA_HOME when it is set to an absolute path, else
// HOME/.local/share; nothing when neither is usable.
std::optional<std::filesystem::path> FreedesktopDataHome(std::optional<std::string> xdgDataHome,
                                                         std::optional<std::string> home);

// One argument of a desktop entry's Exec line, quoted and escaped so that any path reaches the
// program unchanged: quoting first, then the escapes of string values.
std::string DesktopExecArgument(std::string_view argument);

// The freedesktop way: a desktop entry that opens executables with the program, and a file
// manager service-menu entry for all files, both below dataHome. Registered means the desktop
// entry exists.
class FreedesktopContextMenuRegistration final : public ContextMenuRegistration {
 public:
  FreedesktopContextMenuRegistration(const std::filesystem::path& dataHome,
                                     FreedesktopFileSystem& files, SystemInfo& system);

  bool IsContextMenuRegistered() override;
  ContextMenuClickResult MnuContextMenuClick() override;

 private:
  ContextMenuClickResult TurnOn();
  ContextMenuClickResult TurnOff();
  // Writes the text into a file, making its folder first.
  bool WriteTextFile(const std::filesystem::path& path, const std::string& text);

  FreedesktopFileSystem& files_;
  SystemInfo& system_;
  std::filesystem::path desktopEntry_;
  std::filesystem::path serviceMenu_;
};

}  // namespace zentara
