#pragma once

#include "shell/context_menu_registration.h"
#include "shell/file_system.h"
#include "shell/program_resources.h"
#include "shell/registry.h"
#include "shell/system_info.h"

namespace zentara {

// The layers that the Windows ways work through.
struct WindowsShellLayers {
  Registry& RegistryLayer;
  FileSystem& Files;
  SystemInfo& System;
  ProgramResources& Resources;
};

// True on x64 Windows, which takes the shell-verb way; every other system takes the extension
// way. Asked afresh every time.
bool IsNative64BitSystem(SystemInfo& system);

// The two Windows ways: a plain shell verb on x64, the extension module everywhere else.
class WindowsContextMenuRegistration final : public ContextMenuRegistration {
 public:
  explicit WindowsContextMenuRegistration(WindowsShellLayers layers) : layers_(layers) {}

  bool IsContextMenuRegistered() override;
  ContextMenuClickResult MnuContextMenuClick() override;

 private:
  WindowsShellLayers layers_;
};

}  // namespace zentara
