/*
 * Carries out a parsed desktop command line that needs no window. It writes to the given sinks and
 * returns an exit status, or nothing for OpenWindow.
 */
#include "command_line/desktop_options.h"

namespace zentara {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitNotSwitched = 1;
constexpr int kExitUsage = 2;

}  // namespace

std::optional<int> AnswerWithoutWindow(const DesktopCommandLine& line,
                                       ContextMenuRegistration& contextMenu, const TextSink& out,
                                       const TextSink& err) {
  switch (line.What) {
    case DesktopCommandLine::Action::OpenWindow:
      return std::nullopt;
    case DesktopCommandLine::Action::ShowHelp:
      out(DesktopHelp());
      return kExitDone;
    case DesktopCommandLine::Action::ShowVersion:
      out(VersionText("zentara"));
      return kExitDone;
    case DesktopCommandLine::Action::UsageError:
      err(line.Error + "\n" + DesktopUsage());
      return kExitUsage;
    case DesktopCommandLine::Action::SwitchContextMenu:
      break;
  }
  // The menu click toggles the entry, so it is skipped when the entry is already as asked.
  // Afterwards the state is read again, and status 1 means the click left it otherwise.
  if (contextMenu.IsContextMenuRegistered() == line.ContextMenuOn) return kExitDone;
  for (const UserMessage& message : contextMenu.MnuContextMenuClick().Messages) {
    err(message.Text + "\n");
  }
  return contextMenu.IsContextMenuRegistered() == line.ContextMenuOn ? kExitDone
                                                                      : kExitNotSwitched;
}

}  // namespace zentara
