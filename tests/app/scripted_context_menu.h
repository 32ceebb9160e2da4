#pragma once

#include "shell/context_menu_registration.h"

namespace zentara::testing {

// The Shell menu's switch with a state the test sets and a click result it scripts; it touches
// nothing of the system.
class ScriptedContextMenu final : public ContextMenuRegistration {
 public:
  bool Registered = false;
  ContextMenuClickResult NextClick;
  int Clicks = 0;

  bool IsContextMenuRegistered() override { return Registered; }
  ContextMenuClickResult MnuContextMenuClick() override {
    ++Clicks;
    return NextClick;
  }
};

}  // namespace zentara::testing
