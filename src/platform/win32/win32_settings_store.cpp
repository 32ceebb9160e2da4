/*
 * Works out which nested keys under HKEY_CURRENT_USER a settings store would create for an
 * organization, and later removes the ones that are still empty. MissingSettingsPlaces lists them
 * deepest first, and RemoveEmptySettingsPlaces expects that order, because a parent can only be
 * empty once its child is gone.
 */
#include <windows.h>

#include "platform/settings_store.h"
#include "platform/win32/wide_text.h"

namespace zentara {
namespace {

bool KeyExists(const std::wstring& subKey) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(key);
  return true;
}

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

std::vector<std::string> MissingSettingsPlaces(const std::string& organization) {
  std::vector<std::string> missing;
  std::wstring subKey = L"Software\\" + WideFromUtf8(organization) + L"\\OrganizationDefaults";
  // Stops at the first key that exists; the first level ("Software") is never the toolkit's.
  while (subKey.find(L'\\') != std::wstring::npos && !KeyExists(subKey)) {
    missing.push_back(Utf8FromWide(subKey));
    subKey.resize(subKey.rfind(L'\\'));
  }
  return missing;
}

void RemoveEmptySettingsPlaces(const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    // Stops at the first key that is not empty or cannot be deleted, so every parent above it is
    // kept.
    if (!DeleteIfEmpty(WideFromUtf8(place))) return;
  }
}

}  // namespace zentara
