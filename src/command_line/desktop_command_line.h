#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "command_line/standard_options.h"

namespace zentara {

// What the desktop program's command line asks for. The first argument names the file to open
// and later ones are ignored, so options are looked for in the first argument only.
struct DesktopCommandLine {
  enum class Action { OpenWindow, ShowHelp, ShowVersion, SwitchContextMenu, UsageError };

  Action What = Action::OpenWindow;
  // OpenWindow: the index, among the arguments after the program's name, of the file to open.
  std::optional<std::size_t> FileArgument;
  // SwitchContextMenu: whether the context-menu entry is to be on.
  bool ContextMenuOn = false;
  // UsageError: what was wrong, one line without its end.
  std::string Error;
};

// Arguments come without the program's name.
DesktopCommandLine ParseDesktopCommandLine(
    const std::vector<std::string>& arguments,
    bool slashQuestionMarkAsksForHelp = kSlashQuestionMarkAsksForHelp);

// The usage lines, printed after a usage error.
std::string DesktopUsage();
// What --help prints; the man page is made from it.
std::string DesktopHelp();

}  // namespace zentara
