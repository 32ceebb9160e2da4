#pragma once

#include <string_view>

#include "shell/registry.h"

namespace zentara {

// The extension's class identifier as the registry writes it: lower case with braces.
inline constexpr std::string_view kExtensionClassIdText = "{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}";
inline constexpr std::string_view kExtensionClassKey =
    "CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}";
inline constexpr std::string_view kExtensionServerSubKey = "InProcServer32";
inline constexpr std::string_view kExtensionServerKey =
    "CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}\\InProcServer32";
inline constexpr std::string_view kExtensionHandlerKey = "*\\shellex\\ContextMenuHandlers\\Zentara";
inline constexpr std::string_view kExtensionDisplayName = "Zentara Shell Extension";
inline constexpr std::string_view kThreadingModelValue = "ThreadingModel";
inline constexpr std::string_view kApartmentThreading = "Apartment";

// Under the local machine root: its default value names the program that the extension starts.
inline constexpr std::string_view kProgramPathKey = "Software\\Zentara";

// The extension module's file name, beside the program.
inline constexpr std::string_view kExtensionModuleName = "ztv.dll";

// Size of the classic path buffer, terminating NUL included.
inline constexpr std::size_t kPathBufferSize = 260;

// Writes the class keys and the context-menu handler key in their fixed order, with modulePath as
// the in-process server. False, with nothing written, when the class key cannot be created; the
// later keys are written as far as they can be.
bool WriteExtensionClassKeys(Registry& registry, std::string_view modulePath);

}  // namespace zentara
