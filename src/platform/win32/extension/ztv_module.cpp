// ztv.dll: the context-menu extension module. The logic lives in shell/extension; this file is
// the module's entry point, its four exports and the system calls the logic asks for.
// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <objbase.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_registry.h"
#include "shell/extension/extension_module.h"

namespace zentara {
namespace {

// DllMain sets this; ModulePath and LoadMenuBitmap use it to find the module's file and resources.
HINSTANCE moduleInstance = nullptr;

// Maps the message's icon onto a MessageBox style bit; None adds no icon.
UINT IconFlag(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return MB_ICONERROR;
    case MessageIcon::Information:
      return MB_ICONINFORMATION;
    case MessageIcon::Warning:
      return MB_ICONWARNING;
    case MessageIcon::Question:
      return MB_ICONQUESTION;
    case MessageIcon::None:
      return 0;
  }
  return 0;
}

// Copies each UTF-16 code unit into a wchar_t, which holds 16 bits on Windows.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Carries out the system calls that ExtensionModule asks for, using Win32 and shell functions. Its
// one instance lives in Module().
class Win32ExtensionServices final : public ExtensionServices {
 public:
  // The menu bitmap is loaded at most once and freed only along with the services.
  ~Win32ExtensionServices() override {
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  }

  void ShowMessage(const UserMessage& message) override {
    ::MessageBoxA(nullptr, message.Text.c_str(), message.Caption.c_str(),
                  MB_OK | IconFlag(message.Icon));
  }

  std::optional<std::string> ModulePath() override {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(moduleInstance, buffer, MAX_PATH);
    // A cut path would register a module that is not there; better to register none.
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return Utf8FromWide(std::wstring_view(buffer, length));
  }

  // Inserts a string item at a position counted from the top of the menu, with the given command
  // id.
  void InsertMenuString(com::MenuHandle menu, com::UInt position, com::UInt commandId,
                        const char* text) override {
    ::InsertMenuA(static_cast<HMENU>(menu), position, MF_STRING | MF_BYPOSITION, commandId, text);
  }

  // Loaded once and kept while the module is loaded, so it stays valid for every menu shown.
  com::BitmapHandle LoadMenuBitmap() override {
    // LoadBitmapA takes the resource by name. A null result is kept, so the next call tries the
    // load again.
    if (bitmap_ == nullptr) bitmap_ = ::LoadBitmapA(moduleInstance, "CTXMENU");
    return bitmap_;
  }

  // The one bitmap serves as both the checked and the unchecked image.
  void SetMenuItemBitmaps(com::MenuHandle menu, com::UInt position,
                          com::BitmapHandle bitmap) override {
    ::SetMenuItemBitmaps(static_cast<HMENU>(menu), position, MF_BYPOSITION,
                         static_cast<HBITMAP>(bitmap), static_cast<HBITMAP>(bitmap));
  }

  std::uint32_t DroppedFileCount(com::GlobalHandle fileList) override {
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
    return ::DragQueryFileW(static_cast<HDROP>(fileList), 0xFFFFFFFF, nullptr, 0);
  }

  std::u16string DroppedFilePath(com::GlobalHandle fileList, std::uint32_t index) override {
    // Without a buffer, the call gives the path's length without its terminator. One more
    // character leaves room for the terminator, and the resize to copied drops it.
    const UINT length = ::DragQueryFileW(static_cast<HDROP>(fileList), index, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const UINT copied =
        ::DragQueryFileW(static_cast<HDROP>(fileList), index, path.data(), length + 1);
    path.resize(copied);
    return std::u16string(path.begin(), path.end());
  }

  void ReleaseMedium(com::StorageMedium& medium) override {
    STGMEDIUM system{};
    // Rebuilt as the system's STGMEDIUM, so ReleaseStgMedium frees the handle according to its
    // kind, or leaves it to the release owner.
    system.tymed = medium.Medium;
    system.hGlobal = medium.Handle;
    system.pUnkForRelease = reinterpret_cast<::IUnknown*>(medium.ReleaseOwner);
    ::ReleaseStgMedium(&system);
    // Cleared so that the same medium cannot be released twice.
    medium = com::StorageMedium{};
  }

  std::intptr_t StartProgram(std::u16string_view verb, const std::u16string& file,
                             const std::u16string& parameters) override {
    const std::wstring verbText = Wide(std::u16string(verb));
    const HINSTANCE result = ::ShellExecuteW(nullptr, verbText.c_str(), Wide(file).c_str(),
                                             Wide(parameters).c_str(), nullptr, SW_SHOWNORMAL);
    // This is ShellExecuteW's result, which is above 32 on success and an error code otherwise.
    return reinterpret_cast<std::intptr_t>(result);
  }

 private:
  HBITMAP bitmap_ = nullptr;
};

ExtensionModule& Module() {
  // Built on the first call. The registry and the services are made first, because the module
  // refers to them, and all three live until the module unloads.
  static Win32Registry registry;
  static Win32ExtensionServices services;
  static ExtensionModule module{registry, services};
  return module;
}

com::Guid ToGuid(REFGUID guid) {
  com::Guid result{};
  // The two layouts have the same size, so a byte copy moves the GUID across.
  static_assert(sizeof result == sizeof guid);
  std::memcpy(&result, &guid, sizeof result);
  return result;
}

}  // namespace
}  // namespace zentara

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  // The instance is recorded on every notification, whatever the reason.
  zentara::moduleInstance = instance;
  return TRUE;
}

// Nothing may escape into the file manager's process: every export answers with a result code.
STDAPI DllGetClassObject(REFCLSID classId, REFIID interfaceId, LPVOID* object) {
  try {
    return zentara::DllGetClassObject(zentara::Module(), zentara::ToGuid(classId),
                                      zentara::ToGuid(interfaceId), object);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Whichever export is called first also builds the module in Module().
STDAPI DllCanUnloadNow() { return zentara::DllCanUnloadNow(zentara::Module()); }

STDAPI DllRegisterServer() {
  try {
    return zentara::DllRegisterServer(zentara::Module());
  } catch (...) {
    return S_OK;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return zentara::DllUnregisterServer(zentara::Module());
  } catch (...) {
    return S_OK;
  }
}
