#pragma once

#include <string>
#include <vector>

namespace zentara {

// The toolkit keeps an organization's settings for the user in a store: the file
// <organization>.conf in the configuration folder on Linux ($XDG_CONFIG_HOME, else ~/.config), the
// registry key HKEY_CURRENT_USER\Software\<organization>\OrganizationDefaults on Windows. The
// program keeps no settings, so it removes a store that the toolkit made and left empty, with
// the folders or keys made for it, and nothing that was there before. Asked before the toolkit
// opens the store, as opening it on Windows makes its keys.

// The store and the folders or keys above it that do not exist now, nearest first: what writing
// the store would make. Places are in the platform's own form.
std::vector<std::string> MissingSettingsPlaces(const std::string& organization);

// Removes those places that hold nothing, nearest first, up to the first that holds anything.
void RemoveEmptySettingsPlaces(const std::vector<std::string>& places);

}  // namespace zentara
