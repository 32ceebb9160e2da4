#include "platform/search_code_pages.h"

namespace zentara {

// No system code pages here: the fixed tables stand in for them.
const SearchCodePages& SystemSearchCodePages() { return FixedSearchCodePages(); }

}  // namespace zentara
