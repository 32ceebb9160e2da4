/*
 * Toggles the entry at most once, then reads the state again to report whether it matches the one
 * asked for.
 */
#include "shell/context_menu_switch.h"

namespace zentara {

ContextMenuSwitchResult SwitchContextMenu(ContextMenuRegistration& registration, bool on) {
  if (registration.IsContextMenuRegistered() == on) return {true, {}};
  ContextMenuClickResult click = registration.MnuContextMenuClick();
  return {registration.IsContextMenuRegistered() == on, std::move(click.Messages)};
}

}  // namespace zentara
