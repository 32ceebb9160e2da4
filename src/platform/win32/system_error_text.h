#pragma once

#include <windows.h>

#include <string>

namespace zentara {

// The system's own words for an error, as UTF-8, without the line break it ends with.
std::string SystemErrorText(DWORD error);

}  // namespace zentara
