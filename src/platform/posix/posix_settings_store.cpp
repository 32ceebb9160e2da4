#include <filesystem>
#include <system_error>

#include "platform/settings_store.h"

namespace zentara {

void RemoveEmptySettingsStore(const std::string& location) {
  std::error_code error;
  if (std::filesystem::file_size(location, error) == 0 && !error) {
    std::filesystem::remove(location, error);
  }
}

}  // namespace zentara
