#pragma once

#include <memory>

#include "shell/context_menu_registration.h"

namespace zentara {

// The registration of the running system on the real platform layers. The build links one
// definition: the registry ways on Windows (win32/win32_context_menu.cpp), the freedesktop way
// elsewhere (posix/posix_context_menu.cpp).
std::unique_ptr<ContextMenuRegistration> SystemContextMenuRegistration();

}  // namespace zentara
