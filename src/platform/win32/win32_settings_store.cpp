#include <windows.h>

#include <string_view>

#include "platform/settings_store.h"
#include "platform/win32/wide_text.h"

namespace zentara {
namespace {

constexpr std::string_view kUserRoot = "\\HKEY_CURRENT_USER\\";

// Deletes the key when it has neither subkeys nor values.
bool DeleteIfEmpty(const std::wstring& subKey) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  DWORD subKeys = 0;
  DWORD values = 0;
  const LSTATUS status = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr,
                                            nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS || subKeys != 0 || values != 0) return false;
  return ::RegDeleteKeyW(HKEY_CURRENT_USER, subKey.c_str()) == ERROR_SUCCESS;
}

}  // namespace

void RemoveEmptySettingsStore(const std::string& location) {
  if (!location.starts_with(kUserRoot)) return;
  std::wstring subKey = WideFromUtf8(std::string_view(location).substr(kUserRoot.size()));
  // The organization's key goes with its last store; "Software" itself always stays.
  while (DeleteIfEmpty(subKey)) {
    const std::size_t parent = subKey.rfind(L'\\');
    if (parent == std::wstring::npos || subKey.substr(0, parent).find(L'\\') == std::wstring::npos) {
      break;
    }
    subKey.resize(parent);
  }
}

}  // namespace zentara
