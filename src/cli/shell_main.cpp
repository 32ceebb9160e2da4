// zentara-shell: the Shell menu's context-menu item without a window. "caption" prints the item's
// caption for the current state, "click" switches the entry as the item does and prints the
// message boxes it would show, then the caption it leaves.
#include <cstdio>
#include <string>
#include <string_view>

#include "shell/context_menu_registration.h"

namespace {

const char* IconName(zentara::MessageIcon icon) {
  switch (icon) {
    case zentara::MessageIcon::None:
      return "no icon";
    case zentara::MessageIcon::Information:
      return "information";
    case zentara::MessageIcon::Warning:
      return "warning";
    case zentara::MessageIcon::Error:
      return "error";
    case zentara::MessageIcon::Question:
      return "question";
  }
  return "";
}

void Print(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc == 2 ? argv[1] : "";
  if (command != "caption" && command != "click") {
    std::fputs("usage: zentara-shell caption|click\n", stderr);
    return 2;
  }
  const auto registration = zentara::SystemContextMenuRegistration();
  if (command == "caption") {
    Print("caption: " + zentara::ContextMenuCaption(*registration) + "\n");
    return 0;
  }
  const zentara::ContextMenuClickResult result = registration->MnuContextMenuClick();
  for (const zentara::UserMessage& message : result.Messages) {
    Print("message: [" + message.Caption + ", " + IconName(message.Icon) + "] " + message.Text +
          "\n");
  }
  Print(result.Caption ? "caption: " + *result.Caption + "\n" : "caption unchanged\n");
  return 0;
}
