/*
 * Picks the caption from the registration's answer at the moment of each call.
 */
#include "shell/context_menu_registration.h"

namespace zentara {

std::string ContextMenuCaption(ContextMenuRegistration& registration) {
  return registration.IsContextMenuRegistered() ? kTurnOffContextMenuCaption
                                                : kTurnOnContextMenuCaption;
}

}  // namespace zentara
