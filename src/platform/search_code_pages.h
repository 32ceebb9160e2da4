#pragma once

#include "hexview/text_search.h"

namespace zentara {

// The running system's pages: on Windows the system's ANSI page translated to its OEM page, as
// the character column shows the file; elsewhere the fixed ones.
const SearchCodePages& SystemSearchCodePages();

}  // namespace zentara
