#pragma once

#include <optional>
#include <string>
#include <vector>

#include "messages/user_message.h"

namespace zentara {

// Captions of the Shell menu's item `MnuContextMenu`.
inline constexpr const char* kTurnOnContextMenuCaption = "Turn On Context Menu";
inline constexpr const char* kTurnOffContextMenuCaption = "Turn Off Context Menu";

// What a click on `MnuContextMenu` did, for the main window to show.
struct ContextMenuClickResult {
  // Message boxes to show in this order, owned by the main window.
  std::vector<UserMessage> Messages;
  // The item's new caption; nothing when the switch stopped early and the caption stays.
  std::optional<std::string> Caption;
};

// Switches the file manager's context-menu entry for every file on and off. The state lives in
// the system alone (registry or files): every question asks it afresh. The main window sets the
// item's caption from ContextMenuCaption at every activation, and on a click shows the result's
// messages in order, owned by itself, then takes the caption when there is one.
class ContextMenuRegistration {
 public:
  virtual ~ContextMenuRegistration() = default;

  virtual bool IsContextMenuRegistered() = 0;
  // Turns the entry off when it is registered, on otherwise.
  virtual ContextMenuClickResult MnuContextMenuClick() = 0;
};

// The caption for the current state, as every activation of the main window sets it.
std::string ContextMenuCaption(ContextMenuRegistration& registration);

}  // namespace zentara
