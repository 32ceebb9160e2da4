#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "command_line/desktop_command_line.h"
#include "shell/context_menu_registration.h"

namespace zentara {

using TextSink = std::function<void(std::string_view text)>;

// Answers a command line that asks for no window (help, version, the context-menu switch, a
// usage error) and returns the exit status; nothing when the window is to open. The switch does
// what the Shell menu's item does, only when the entry is not already as asked, and writes the
// messages the item would show to err.
std::optional<int> AnswerWithoutWindow(const DesktopCommandLine& line,
                                       ContextMenuRegistration& contextMenu, const TextSink& out,
                                       const TextSink& err);

}  // namespace zentara
