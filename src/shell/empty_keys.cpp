/*
 * Deletes the empty keys above a registry path, nearest first, and stops at the first key that has
 * content or fails to delete.
 */
#include "shell/empty_keys.h"

namespace zentara {

void DeleteEmptyKeysAbove(Registry& registry, RegistryKey root, std::string_view key,
                          RegistryView view) {
  // For "A\B\C" the loop tries "A\B", then "A"; a separator at position zero ends it before end -
  // 1 could wrap.
  for (std::size_t end = key.rfind('\\'); end != std::string_view::npos && end != 0;
       end = key.rfind('\\', end - 1)) {
    const std::string_view parent = key.substr(0, end);
    if (!registry.IsEmptyKey(root, parent, view) || !registry.DeleteKey(root, parent, view)) return;
  }
}

}  // namespace zentara
