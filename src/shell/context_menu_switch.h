#pragma once

#include <vector>

#include "messages/user_message.h"
#include "shell/context_menu_registration.h"

namespace zentara {

// What bringing the entry into a state did, for a caller without a window to report.
struct ContextMenuSwitchResult {
  // The entry is registered exactly when it was asked to be.
  bool Reached = false;
  // The messages the Shell menu's item would have shown, in order.
  std::vector<UserMessage> Messages;
};

// Brings the context-menu entry into the state asked for through the Shell menu item's own
// switch, so the entries written are exactly the item's; an entry already in that state is left
// as it is. Installers use it through `zentara --context-menu on|off`.
ContextMenuSwitchResult SwitchContextMenu(ContextMenuRegistration& registration, bool on);

}  // namespace zentara
