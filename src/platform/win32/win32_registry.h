/*
 * Declares the Registry implementation that works on the real system registry; its definitions
 * convert UTF-8 names to UTF-16 and pass keys as handle values cast into RegistryKey.
 */
#pragma once

#include "shell/registry.h"

namespace zentara {

// The system registry through the wide calls.
class Win32Registry final : public Registry {
 public:
  // With the default options the plain open and create calls are used; any other access or view
  // choice switches to the extended calls.
  std::optional<RegistryKey> OpenKey(RegistryKey parent, std::string_view subKey,
                                     RegistryOptions options = {}) override;
  std::optional<RegistryKey> CreateKey(RegistryKey parent, std::string_view subKey,
                                       RegistryOptions options = {}) override;
  void CloseKey(RegistryKey key) override;
  bool SetDefaultValue(RegistryKey key, std::string_view text) override;
  bool SetStringValue(RegistryKey key, std::string_view name, std::string_view text) override;
  std::optional<RegistryText> QueryDefaultValue(RegistryKey parent, std::string_view subKey,
                                                std::size_t bufferSize) override;
  // Any view other than Default deletes through the extended call in the 64-bit view.
  bool DeleteKey(RegistryKey parent, std::string_view subKey,
                 RegistryView view = RegistryView::Default) override;
};

}  // namespace zentara
