#pragma once

#include <string>

namespace zentara {

// Removes a settings store that the toolkit made and that holds nothing: the file on Linux, the
// registry key on Windows (and its parent key when that holds nothing either). location is where
// the toolkit says the store is (a path, or a registry path below "\HKEY_CURRENT_USER\"), in
// UTF-8. A store that holds anything is left alone.
void RemoveEmptySettingsStore(const std::string& location);

}  // namespace zentara
