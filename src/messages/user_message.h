#pragma once

#include <stdexcept>
#include <string>

namespace zentara {

// The application's title: the caption of every plain message box.
inline constexpr const char* kApplicationTitle = "Zentara";

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, SaveDiscardCancel };

// A message box as the user is to see it. The core returns these; only the GUI shows them.
struct UserMessage {
  std::string Text;
  std::string Caption = kApplicationTitle;
  MessageIcon Icon = MessageIcon::None;
  MessageButtons Buttons = MessageButtons::Ok;

  friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

// A plain box: the application's title as caption, no icon, an OK button.
inline UserMessage PlainMessage(std::string text) { return UserMessage{std::move(text)}; }

// An error that ends the operation where it arose and is shown by the application's error report:
// an error box with the application's title and this text, a full stop added when it lacks one.
class ApplicationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The application's error report for an error's text: error icon, the application's title, a full
// stop added when the text lacks one.
inline UserMessage ErrorReportMessage(std::string text) {
  if (text.empty() || text.back() != '.') text.push_back('.');
  return {std::move(text), kApplicationTitle, MessageIcon::Error, MessageButtons::Ok};
}

}  // namespace zentara
