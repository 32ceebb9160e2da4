#pragma once

#include <cstdint>
#include <optional>

#include "messages/user_message.h"

namespace zentara {

// The memory a copy of so many characters takes: its text is held twice, by the program and by
// the clipboard, two bytes a character each.
std::uint64_t MemoryForCopy(std::uint64_t characters);

// The message that refuses a copy whose text would not fit in the memory the system has
// available, told before anything is allocated; nothing when it fits.
std::optional<UserMessage> RefuseCopyThatCannotFit(std::uint64_t characters,
                                                   std::uint64_t available);

}  // namespace zentara
