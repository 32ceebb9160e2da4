#pragma once

#include <string_view>

#include "shell/registry.h"

namespace zentara {

// Turning an entry on creates every missing key above its own; turning it off removes those that
// are left empty, from the nearest upwards. The walk stops at the first key that holds a subkey
// or a value, or that cannot be deleted: a key with content was there before, or is another
// program's now, and so is everything above it. Bounded by the separators of key's path.
void DeleteEmptyKeysAbove(Registry& registry, RegistryKey root, std::string_view key,
                          RegistryView view = RegistryView::Default);

}  // namespace zentara
