#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/posix/posix_shell_layers.h"
#include "platform/system_context_menu.h"
#include "shell/freedesktop_context_menu.h"

namespace zentara {
namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> HomeFolder() {
  if (auto home = Environment("HOME"); home && !home->empty()) return home;
  const passwd* user = ::getpwuid(::getuid());
  if (user == nullptr || user->pw_dir == nullptr) return std::nullopt;
  return std::string(user->pw_dir);
}

// The freedesktop way with the real files and program path; without any home folder it writes
// below the current folder's ".local/share" rather than anywhere outside the user's reach.
class PosixContextMenuRegistration final : public ContextMenuRegistration {
 public:
  PosixContextMenuRegistration()
      : registration_(FreedesktopDataHome(Environment("XDG_DATA_HOME"), HomeFolder())
                          .value_or(std::filesystem::path(".local") / "share"),
                      files_, system_) {}

  bool IsContextMenuRegistered() override { return registration_.IsContextMenuRegistered(); }
  ContextMenuClickResult MnuContextMenuClick() override {
    return registration_.MnuContextMenuClick();
  }

 private:
  PosixFileSystem files_;
  PosixSystemInfo system_;
  FreedesktopContextMenuRegistration registration_;
};

}  // namespace

std::unique_ptr<ContextMenuRegistration> SystemContextMenuRegistration() {
  return std::make_unique<PosixContextMenuRegistration>();
}

}  // namespace zentara
