/*
 * Registers the program's context-menu entries the freedesktop way, as two text files below the
 * data folder. One is a desktop entry that offers the program for executable media types; the
 * other is a service-menu entry for all files. MnuContextMenuClick checks whether the desktop
 * entry exists, then writes or deletes both files, and returns the messages to show and the new
 * caption. Both files share one Exec line, in which DesktopExecArgument quotes and escapes the
 * program path.
 */
#include "shell/freedesktop_context_menu.h"

#include <cstdint>
#include <span>

namespace zentara {
namespace {

constexpr std::string_view kEntryFileName = "zentara.desktop";

// The media types of executables that the desktop entry offers to open.
constexpr std::string_view kExecutableMimeTypes =
    "application/x-msdownload;application/x-ms-dos-executable;"
    "application/vnd.microsoft.portable-executable;application/x-dosexec;";

std::string ExecLine(const std::string& programPath) {
  // %f hands the program a single file path after the quoted program.
  return DesktopExecArgument(programPath) + " %f";
}

std::string DesktopEntryText(const std::string& programPath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Zentara\n"
         "GenericName=PE File Viewer\n"
         "Comment=View the binary information for this file\n"
         "Exec=" +
         ExecLine(programPath) +
         "\n"
         "Terminal=false\n"
         "Categories=Development;Utility;\n"
         "MimeType=" +
         std::string(kExecutableMimeTypes) + "\n";
}

std::string ServiceMenuText(const std::string& programPath) {
  // File managers do not show this Name, but every desktop file's main group must carry one.
  return "[Desktop Entry]\n"
         "Type=Service\n"
         "Name=Zentara\n"
         "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
         "MimeType=all/allfiles;\n"
         "Actions=OpenWithZentara;\n"
         "\n"
         "[Desktop Action OpenWithZentara]\n"
         "Name=Open with Zentara\n"
         "Exec=" +
         ExecLine(programPath) + "\n";
}

UserMessage FileError(std::string text, const std::filesystem::path& path) {
  // The path follows text directly, so text must end with its own space.
  return UserMessage{text + path.string(), "Error", MessageIcon::Error, MessageButtons::Ok};
}

}  // namespace

std::optional<std::filesystem::path> FreedesktopDataHome(std::optional<std::string> xdgDataHome,
                                                         std::optional<std::string> home) {
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdgDataHome && std::filesystem::path(*xdgDataHome).is_absolute()) return *xdgDataHome;
  // An unset, empty or relative XDG_DATA_HOME falls through to here: HOME=/home/user gives
  // /home/user/.local/share.
  if (home && !home->empty()) return std::filesystem::path(*home) / ".local" / "share";
  return std::nullopt;
}

std::string DesktopExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';

  std::string escaped;
  // Second pass, the string-value escapes, which also double the backslashes added above:
  // /opt/my$app becomes "/opt/my\$app" after the first pass and "/opt/my\\$app" after this one.
  for (const char c : quoted) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

FreedesktopContextMenuRegistration::FreedesktopContextMenuRegistration(
    const std::filesystem::path& dataHome, FreedesktopFileSystem& files, SystemInfo& system)
    : files_(files),
      system_(system),
      desktopEntry_(dataHome / "applications" / kEntryFileName),
      serviceMenu_(dataHome / "kio" / "servicemenus" / kEntryFileName) {}

// Only the desktop entry is checked, so a missing service menu still reads as registered.
bool FreedesktopContextMenuRegistration::IsContextMenuRegistered() {
  return files_.Exists(desktopEntry_.string());
}

ContextMenuClickResult FreedesktopContextMenuRegistration::MnuContextMenuClick() {
  return IsContextMenuRegistered() ? TurnOff() : TurnOn();
}

ContextMenuClickResult FreedesktopContextMenuRegistration::TurnOn() {
  const std::optional<std::string> programPath = system_.ProgramPath();
  // Without a program path nothing is written, and the result carries no message and no caption.
  if (!programPath) return {};
  if (!WriteTextFile(desktopEntry_, DesktopEntryText(*programPath))) {
    return {{FileError("Unable to create ", desktopEntry_)}, std::nullopt};
  }
  // From here the menu counts as on; a failure with the service menu only adds a message.
  ContextMenuClickResult result{{}, kTurnOffContextMenuCaption};
  // File managers run service menus of the user's own folder only when they are executable.
  if (!WriteTextFile(serviceMenu_, ServiceMenuText(*programPath)) ||
      !files_.MakeExecutable(serviceMenu_.string())) {
    result.Messages.push_back(FileError("Unable to create ", serviceMenu_));
  }
  return result;
}

ContextMenuClickResult FreedesktopContextMenuRegistration::TurnOff() {
  files_.Delete(serviceMenu_.string());
  // The service menu's delete result is ignored. A failed delete of the desktop entry is an error
  // only while that file is still there, so an entry that was already gone still turns off.
  if (!files_.Delete(desktopEntry_.string()) && IsContextMenuRegistered()) {
    return {{FileError("Unable to delete ", desktopEntry_)}, std::nullopt};
  }
  return {{}, kTurnOnContextMenuCaption};
}

bool FreedesktopContextMenuRegistration::WriteTextFile(const std::filesystem::path& path,
                                                       const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // Short-circuits, so nothing is written when the folder cannot be made.
  return files_.CreateFolders(path.parent_path().string()) &&
         files_.Write(path.string(), std::span(bytes, text.size()));
}

}  // namespace zentara
