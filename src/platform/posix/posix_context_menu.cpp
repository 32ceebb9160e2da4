#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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

class PosixSystemInfo final : public SystemInfo {
 public:
  bool HasFunction(std::string_view, std::string_view) override { return false; }
  std::uint16_t NativeProcessorArchitecture() override { return 0; }
  std::optional<std::string> ProgramPath() override {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path.string();
  }
};

// The freedesktop way with the real program path; without any home folder it writes below the
// current folder's ".local/share" rather than anywhere outside the user's reach.
class PosixContextMenuRegistration final : public ContextMenuRegistration {
 public:
  PosixContextMenuRegistration()
      : registration_(FreedesktopDataHome(Environment("XDG_DATA_HOME"), HomeFolder())
                          .value_or(std::filesystem::path(".local") / "share"),
                      system_) {}

  bool IsContextMenuRegistered() override { return registration_.IsContextMenuRegistered(); }
  ContextMenuClickResult MnuContextMenuClick() override {
    return registration_.MnuContextMenuClick();
  }

 private:
  PosixSystemInfo system_;
  FreedesktopContextMenuRegistration registration_;
};

}  // namespace

std::unique_ptr<ContextMenuRegistration> SystemContextMenuRegistration() {
  return std::make_unique<PosixContextMenuRegistration>();
}

}  // namespace zentara
