#pragma once

#include <string>

#include "image/loaded_image.h"
#include "messages/user_message.h"

namespace zentara {

struct ValidationResult {
  bool Passed = true;
  std::string Message;  // the failing rule's message, shown in a plain box
};

// Judges a loaded PE32 or PE32+ image against the validity rules in their fixed order; the first
// rule that fails decides.
ValidationResult ValidateImage(const LoadedImage& image);

// Asked after a failed validation: Yes keeps the file loaded, No drops it.
UserMessage ContinueLoadingQuestion();

}  // namespace zentara
