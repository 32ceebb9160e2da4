#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <string>
#include <vector>

namespace zentara {
namespace {

// Opened keys travel as their handle's value; handles are never 1 or 2, the roots' values.
HKEY ToHandle(RegistryKey key) {
  switch (key) {
    case RegistryKey::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryKey::LocalMachine:
      return HKEY_LOCAL_MACHINE;
  }
  return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(key));
}

RegistryKey FromHandle(HKEY handle) {
  return static_cast<RegistryKey>(reinterpret_cast<std::uintptr_t>(handle));
}

REGSAM AccessOf(RegistryOptions options) {
  REGSAM access =
      options.Access == RegistryAccess::ReadWrite ? KEY_READ | KEY_WRITE : KEY_ALL_ACCESS;
  if (options.View == RegistryView::Wide64) access |= KEY_WOW64_64KEY;
  return access;
}

bool IsPlain(RegistryOptions options) {
  return options.Access == RegistryAccess::Default && options.View == RegistryView::Default;
}

std::vector<BYTE> StringData(std::string_view text) {
  std::vector<BYTE> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

}  // namespace

std::optional<RegistryKey> Win32Registry::OpenKey(RegistryKey parent, std::string_view subKey,
                                                  RegistryOptions options) {
  const std::string name(subKey);
  HKEY key = nullptr;
  const LONG result = IsPlain(options) ? ::RegOpenKeyA(ToHandle(parent), name.c_str(), &key)
                                       : ::RegOpenKeyExA(ToHandle(parent), name.c_str(), 0,
                                                         AccessOf(options), &key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return FromHandle(key);
}

std::optional<RegistryKey> Win32Registry::CreateKey(RegistryKey parent, std::string_view subKey,
                                                    RegistryOptions options) {
  const std::string name(subKey);
  HKEY key = nullptr;
  const LONG result =
      IsPlain(options)
          ? ::RegCreateKeyA(ToHandle(parent), name.c_str(), &key)
          : ::RegCreateKeyExA(ToHandle(parent), name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              AccessOf(options), nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return FromHandle(key);
}

void Win32Registry::CloseKey(RegistryKey key) { ::RegCloseKey(ToHandle(key)); }

bool Win32Registry::SetDefaultValue(RegistryKey key, std::string_view text) {
  const std::string data(text);
  return ::RegSetValueA(ToHandle(key), nullptr, REG_SZ, data.c_str(),
                        static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
}

bool Win32Registry::SetStringValue(RegistryKey key, std::string_view name, std::string_view text) {
  const std::string valueName(name);
  const std::vector<BYTE> data = StringData(text);
  return ::RegSetValueExA(ToHandle(key), valueName.c_str(), 0, REG_SZ, data.data(),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

std::optional<RegistryText> Win32Registry::QueryDefaultValue(RegistryKey parent,
                                                             std::string_view subKey,
                                                             std::size_t bufferSize) {
  const std::string name(subKey);
  std::vector<char> buffer(bufferSize + 1, '\0');  // one spare NUL for a value stored without it
  LONG size = static_cast<LONG>(bufferSize);
  if (::RegQueryValueA(ToHandle(parent), name.c_str(), buffer.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return RegistryText{std::string(buffer.data()), static_cast<std::uint32_t>(size)};
}

bool Win32Registry::DeleteKey(RegistryKey parent, std::string_view subKey, RegistryView view) {
  const std::string name(subKey);
  if (view == RegistryView::Default) {
    return ::RegDeleteKeyA(ToHandle(parent), name.c_str()) == ERROR_SUCCESS;
  }
  // Older systems lack the extended delete; it is looked up, never linked.
  using DeleteKeyEx = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
  const auto deleteKeyEx = reinterpret_cast<DeleteKeyEx>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("advapi32"), "RegDeleteKeyExA")));
  if (deleteKeyEx == nullptr) return false;
  return deleteKeyEx(ToHandle(parent), name.c_str(), KEY_WOW64_64KEY, 0) == ERROR_SUCCESS;
}

}  // namespace zentara
