/*
 * Implements the Registry interface over the wide Win32 registry calls, passing keys around as the
 * RegistryKey enum. The two predefined roots map to their HKEY constants, and every opened key is
 * its handle value cast into the enum and back. Options left at their defaults use the plain calls
 * (RegOpenKeyW, RegCreateKeyW, RegDeleteKeyW); anything else uses the extended forms with a
 * computed access mask and, when asked, the 64-bit registry view. A key returned by OpenKey or
 * CreateKey stays open until CloseKey is called on it.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace zentara {
namespace {

// Opened keys travel as their handle's value; handles are never 1 or 2, the roots' values.
HKEY ToHandle(RegistryKey key) {
  // The roots are matched first; any other value is taken to be a handle that FromHandle produced
  // earlier.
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

// ReadWrite asks only for read and write rights, and every other access choice asks for full
// access; Wide64 adds the 64-bit view flag to either.
REGSAM AccessOf(RegistryOptions options) {
  REGSAM access =
      options.Access == RegistryAccess::ReadWrite ? KEY_READ | KEY_WRITE : KEY_ALL_ACCESS;
  if (options.View == RegistryView::Wide64) access |= KEY_WOW64_64KEY;
  return access;
}

// When both access and view are at their defaults, the older calls are used, which take no access
// mask.
bool IsPlain(RegistryOptions options) {
  return options.Access == RegistryAccess::Default && options.View == RegistryView::Default;
}

}  // namespace

std::optional<RegistryKey> Win32Registry::OpenKey(RegistryKey parent, std::string_view subKey,
                                                  RegistryOptions options) {
  const std::wstring name = WideFromUtf8(subKey);
  HKEY key = nullptr;
  const LONG result = IsPlain(options) ? ::RegOpenKeyW(ToHandle(parent), name.c_str(), &key)
                                       : ::RegOpenKeyExW(ToHandle(parent), name.c_str(), 0,
                                                         AccessOf(options), &key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return FromHandle(key);
}

std::optional<RegistryKey> Win32Registry::CreateKey(RegistryKey parent, std::string_view subKey,
                                                    RegistryOptions options) {
  const std::wstring name = WideFromUtf8(subKey);
  HKEY key = nullptr;
  const LONG result =
      IsPlain(options)
          ? ::RegCreateKeyW(ToHandle(parent), name.c_str(), &key)
          : ::RegCreateKeyExW(ToHandle(parent), name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              AccessOf(options), nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return FromHandle(key);
}

void Win32Registry::CloseKey(RegistryKey key) { ::RegCloseKey(ToHandle(key)); }

bool Win32Registry::SetDefaultValue(RegistryKey key, std::string_view text) {
  return SetStringValue(key, "", text);
}

bool Win32Registry::SetStringValue(RegistryKey key, std::string_view name, std::string_view text) {
  const std::wstring valueName = WideFromUtf8(name);
  const std::wstring data = WideFromUtf8(text);
  // The text with its terminating NUL, which c_str() holds.
  const auto size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  // An empty name is passed as null, which writes the key's unnamed default value; SetDefaultValue
  // relies on this.
  return ::RegSetValueExW(ToHandle(key), valueName.empty() ? nullptr : valueName.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), size) == ERROR_SUCCESS;
}

std::optional<RegistryText> Win32Registry::QueryDefaultValue(RegistryKey parent,
                                                             std::string_view subKey,
                                                             std::size_t bufferSize) {
  const std::wstring name = WideFromUtf8(subKey);
  std::vector<wchar_t> buffer(bufferSize + 1,
                              L'\0');  // one spare NUL for a value stored without it
  // The byte size offered covers only bufferSize characters, so the extra element in buffer always
  // stays NUL and buffer.data() ends in a terminator.
  LONG size = static_cast<LONG>(bufferSize * sizeof(wchar_t));
  if (::RegQueryValueW(ToHandle(parent), name.c_str(), buffer.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // size comes back in bytes and is reported in characters; for example 14 bytes gives a count of
  // 7.
  return RegistryText{Utf8FromWide(buffer.data()),
                      static_cast<std::uint32_t>(static_cast<std::size_t>(size) / sizeof(wchar_t))};
}

bool Win32Registry::DeleteKey(RegistryKey parent, std::string_view subKey, RegistryView view) {
  const std::wstring name = WideFromUtf8(subKey);
  if (view == RegistryView::Default) {
    return ::RegDeleteKeyW(ToHandle(parent), name.c_str()) == ERROR_SUCCESS;
  }
  // Older systems lack the extended delete; it is looked up, never linked.
  using DeleteKeyEx = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
  // The function named by kExtendedKeyDelete is looked up in advapi32 at run time; when it cannot
  // be found, the delete reports failure without trying anything else.
  const auto deleteKeyEx = reinterpret_cast<DeleteKeyEx>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("advapi32"), std::string(kExtendedKeyDelete).c_str())));
  if (deleteKeyEx == nullptr) return false;
  return deleteKeyEx(ToHandle(parent), name.c_str(), KEY_WOW64_64KEY, 0) == ERROR_SUCCESS;
}

}  // namespace zentara
