/*
 * Provides the context-menu registration used on Windows: the shared
 * WindowsContextMenuRegistration logic runs on top of the real registry, file, system-information
 * and resource layers, and the public calls forward to it unchanged.
 */
#include "platform/system_context_menu.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell_layers.h"
#include "shell/windows_context_menu.h"

namespace zentara {
namespace {

// The Windows ways on the real registry, files and system.
class Win32ContextMenuRegistration final : public ContextMenuRegistration {
 public:
  bool IsContextMenuRegistered() override { return registration_.IsContextMenuRegistered(); }
  ContextMenuClickResult MnuContextMenuClick() override {
    return registration_.MnuContextMenuClick();
  }

 private:
  Win32Registry registry_;
  Win32FileSystem files_;
  Win32SystemInfo system_;
  Win32ProgramResources resources_;
  // Built from the four members above it, which are constructed first because they are declared
  // first; declaring registration_ above them would hand it objects not yet constructed.
  WindowsContextMenuRegistration registration_{{registry_, files_, system_, resources_}};
};

}  // namespace

std::unique_ptr<ContextMenuRegistration> SystemContextMenuRegistration() {
  return std::make_unique<Win32ContextMenuRegistration>();
}

}  // namespace zentara
