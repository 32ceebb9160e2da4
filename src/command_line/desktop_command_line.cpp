/*
 * Parses the desktop program's arguments into a DesktopCommandLine and holds its usage and help
 * texts. Only the first argument is checked for options, in a fixed order. Help and version come
 * first, then "--", then the context-menu switch. After that, anything that looks like an option
 * is a usage error, and any other first argument is the file.
 */
#include "command_line/desktop_command_line.h"

namespace zentara {
namespace {

constexpr const char* kUsage =
    "Usage: zentara [FILE]\n"
    "  or:  zentara --context-menu on|off\n";

constexpr const char* kHelpBody =
    "Open FILE, a Windows PE/COFF executable, in the window of the desktop program;\n"
    "without FILE the window opens empty and File > Open chooses one. Arguments after\n"
    "FILE are ignored.\n"
    "\n"
    "Options:\n"
    "  --context-menu on|off  turn the file manager's context-menu entry on or off as\n"
    "                         the Shell menu does, without a window (for installers);\n"
    "                         the messages the menu would show go to standard error\n"
    "  --                     take the next argument as FILE, even if it begins with -\n"
    "  --help, /?             print this help and exit (/? on Windows)\n"
    "  --version              print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the window was closed, or the option did what it was asked\n"
    "  1  --context-menu could not bring the entry into the state asked for\n"
    "  2  usage errors\n";

DesktopCommandLine UsageError(std::string error) {
  DesktopCommandLine line;
  line.What = DesktopCommandLine::Action::UsageError;
  line.Error = std::move(error);
  return line;
}

DesktopCommandLine Action(DesktopCommandLine::Action what) {
  DesktopCommandLine line;
  line.What = what;
  return line;
}

// Leaves What at OpenWindow and records which argument holds the file.
DesktopCommandLine OpenFile(std::size_t index) {
  DesktopCommandLine line;
  line.FileArgument = index;
  return line;
}

}  // namespace

DesktopCommandLine ParseDesktopCommandLine(const std::vector<std::string>& arguments,
                                           bool slashQuestionMarkAsksForHelp) {
  // With no arguments the result is OpenWindow with no FileArgument, so the window opens empty.
  if (arguments.empty()) return {};
  const std::string& first = arguments[0];
  switch (StandardOptionOf(first, slashQuestionMarkAsksForHelp)) {
    case StandardOption::Help:
      return Action(DesktopCommandLine::Action::ShowHelp);
    case StandardOption::Version:
      return Action(DesktopCommandLine::Action::ShowVersion);
    case StandardOption::None:
      break;
  }
  // After "--" the next argument is the file even if it starts with "-", so "-- -x.exe" opens
  // "-x.exe". A bare "--" opens no file.
  if (first == "--") return arguments.size() > 1 ? OpenFile(1) : DesktopCommandLine{};
  if (first == "--context-menu") {
    // Only "--context-menu on" or "--context-menu off" is accepted. An extra argument is an error
    // here, unlike after a file.
    if (arguments.size() != 2 || (arguments[1] != "on" && arguments[1] != "off")) {
      return UsageError("zentara: --context-menu takes on or off");
    }
    DesktopCommandLine line = Action(DesktopCommandLine::Action::SwitchContextMenu);
    line.ContextMenuOn = arguments[1] == "on";
    return line;
  }
  // A lone "-" is not an option, so it reaches OpenFile(0) as a file name.
  if (LooksLikeOption(first)) return UsageError("zentara: unknown option " + first);
  return OpenFile(0);
}

std::string DesktopUsage() { return kUsage; }

// Help repeats the usage lines ahead of the body.
std::string DesktopHelp() { return std::string(kUsage) + kHelpBody; }

}  // namespace zentara
