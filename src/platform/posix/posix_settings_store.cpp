#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/settings_store.h"

namespace zentara {

namespace {

// The configuration folder as the toolkit finds it.
std::filesystem::path ConfigurationFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && std::filesystem::path(configHome).is_absolute()) return configHome;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "") / ".config";
}

}  // namespace

std::vector<std::string> MissingSettingsPlaces(const std::string& organization) {
  std::vector<std::string> missing;
  std::error_code error;
  // Stops at the first place that exists; the root always does.
  for (std::filesystem::path place = ConfigurationFolder() / (organization + ".conf");
       !place.empty() && !std::filesystem::exists(place, error) && !error;
       place = place.parent_path()) {
    missing.push_back(place.string());
    if (place == place.parent_path()) break;
  }
  return missing;
}

void RemoveEmptySettingsPlaces(const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    std::error_code error;
    // An empty file or folder; remove refuses a folder that holds anything.
    const bool empty = std::filesystem::is_directory(place, error)
                           ? std::filesystem::is_empty(place, error)
                           : std::filesystem::file_size(place, error) == 0;
    if (error || !empty || !std::filesystem::remove(place, error)) return;
  }
}

}  // namespace zentara
