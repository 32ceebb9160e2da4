// Plays the file manager, through the real system only.
//
// For the extension module: finds the module through the registry as registered, loads it, gets
// its class object, creates the extension, gives it a CF_HDROP data object of the files named on
// the command line, builds a popup menu, asks for every command string and invokes the command.
// For the shell verb: reads the registered command, puts each file in place of %1 and starts it.
//
// Usage: shell_host check RECORD-FILE FILE...   the module starts a stand-in that records one
//                                                line per file in RECORD-FILE
//        shell_host open FILE...                the module starts the desktop program, whose
//                                                window must open each file
//        shell_host verb FILE...                the verb's command starts the desktop program on
//                                                each (read-only) file; a second start on the
//                                                first file must be refused
//        shell_host register|unregister MODULE  (calls the module's own registration)
// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "program_windows.h"

namespace {

// Count of failed checks; the play functions return it, and main prints it and derives the exit
// code from it.
int failures = 0;

void Check(bool condition, const std::string& what) {
  std::printf("%s %s\n", condition ? "ok  " : "FAIL", what.c_str());
  if (!condition) ++failures;
}

// Eight hex digits, so E_INVALIDARG prints as 0x80070057; 16 bytes hold the 10 characters and the
// NUL.
std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

std::string Utf8(const std::wstring& text) {
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  return result;
}

std::wstring Wide(const char* utf8) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size - 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, result.data(), size);
  return result;
}

// As UTF-8; read wide, as the shell reads it, so that a path in any script comes through whole.
std::string DefaultValue(HKEY root, const char* key) {
  wchar_t buffer[1024] = {};
  // RegQueryValueW takes and returns the size in bytes, here 2048 for the 1024 characters.
  LONG size = sizeof buffer;
  // A key without a default value, or one too long for the buffer, reads as "<missing>", which
  // fails the callers' comparisons.
  if (::RegQueryValueW(root, Wide(key).c_str(), buffer, &size) != ERROR_SUCCESS) {
    return "<missing>";
  }
  return Utf8(buffer);
}

// A data object that offers the selection as a file list in global memory, as the shell does.
class FileListDataObject final : public IDataObject {
 public:
  explicit FileListDataObject(std::vector<std::wstring> files) : files_(std::move(files)) {}

  // Only IUnknown and IDataObject are offered; any other interface leaves *object null.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    *object = nullptr;
    if (id != IID_IUnknown && id != IID_IDataObject) return E_NOINTERFACE;
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // PlayFileManager keeps this object on its stack, so Release only counts and never deletes; the
  // count shows what the extension still holds.
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // Counted before the format check, so a refused request counts as well.
    ++requests_;
    // Only a CF_HDROP file list in global memory for the content aspect is given; any other
    // request gets DV_E_FORMATETC.
    if (format->cfFormat != CF_HDROP || (format->tymed & TYMED_HGLOBAL) == 0 ||
        format->dwAspect != DVASPECT_CONTENT) {
      return DV_E_FORMATETC;
    }
    // Starts at 1 for the empty string that ends the list; each path adds its length plus its NUL,
    // so "a" and "bc" need 1 + 2 + 3 = 6 characters.
    std::size_t characters = 1;
    for (const std::wstring& file : files_) characters += file.size() + 1;
    // GHND zeroes the block, so the list's closing NUL is already in place after the copies.
    const HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // pFiles is the offset from the structure's start to the list, which follows right after it;
    // fWide marks the list as UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
    for (const std::wstring& file : files_) {
      // Each copy includes the path's NUL and the cursor moves past it, so the paths lie end to
      // end as "a\0bc\0".
      std::memcpy(text, file.c_str(), (file.size() + 1) * sizeof(wchar_t));
      text += file.size() + 1;
    }
    ::GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With no release object the receiver frees the memory through ReleaseStgMedium; this object
    // keeps no handle to it.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  // References counts the creator's own reference plus those the extension holds; Requests counts
  // GetData calls.
  ULONG References() const { return references_; }
  int Requests() const { return requests_; }

 private:
  std::vector<std::wstring> files_;
  // Starts at 1 for the reference the creating code holds.
  ULONG references_ = 1;
  int requests_ = 0;
};

// Calls GetCommandString for each kind with a buffer one unit too short and one just large enough,
// and checks both the result and the exact bytes written.
void CheckCommandStrings(IContextMenu* menu) {
  char buffer[128];
  struct Case {
    UINT kind;
    UINT size;
    HRESULT result;
    std::string text;  // the bytes expected, NUL included
  };
  // The wide verb as its UTF-16 bytes: 17 characters and the NUL, 36 bytes in all.
  const std::string verbWide("O\0p\0e\0n\0 \0W\0i\0t\0h\0 \0Z\0e\0n\0t\0a\0r\0a\0\0\0", 36);
  std::string helpWide;
  // Iterating the string skips the literal's NUL, so the 41 characters give 82 bytes; the two NUL
  // bytes added after form the wide NUL, 84 bytes or 42 characters.
  for (const char c : std::string("View the binary information for this file")) {
    helpWide += c;
    helpWide += '\0';
  }
  helpWide += std::string(2, '\0');
  // Sizes count characters with the NUL, so the 17-character verb needs 18 and the 41-character
  // help text 42, and one less must be refused; validation writes nothing, and kinds 3 and 7 lie
  // outside the GCS_ values and must be refused.
  const Case cases[] = {
      {GCS_VERBA, 18, S_OK, std::string("Open With Zentara", 18)},
      {GCS_VERBA, 17, E_INVALIDARG, ""},
      {GCS_HELPTEXTA, 42, S_OK, std::string("View the binary information for this file", 42)},
      {GCS_HELPTEXTA, 41, E_INVALIDARG, ""},
      {GCS_VALIDATEA, 0, S_OK, ""},
      {3, 128, E_INVALIDARG, ""},
      {GCS_VERBW, 18, S_OK, verbWide},
      {GCS_VERBW, 17, E_INVALIDARG, ""},
      {GCS_HELPTEXTW, 42, S_OK, helpWide},
      {GCS_HELPTEXTW, 41, E_INVALIDARG, ""},
      {GCS_VALIDATEW, 0, S_OK, ""},
      {7, 128, E_INVALIDARG, ""},
  };
  for (const Case& c : cases) {
    // Filling with '#' shows how far the call wrote.
    std::memset(buffer, '#', sizeof buffer);
    const HRESULT result = menu->GetCommandString(0, c.kind, nullptr, buffer, c.size);
    // The next byte must still be '#', so a write past the expected text, or any write at all in a
    // refused case, fails the check.
    Check(result == c.result && std::string(buffer, c.text.size()) == c.text &&
              buffer[c.text.size()] == '#',
          "GetCommandString kind " + std::to_string(c.kind) + " size " + std::to_string(c.size) +
              " -> " + Hex(result));
  }
}

// Checks that the extension adds its one item only to a normal menu, at the given position with
// the first identifier, and with a 16x16 bitmap.
void CheckMenu(IContextMenu* menu) {
  const HMENU popup = ::CreatePopupMenu();
  // With CMF_DEFAULTONLY the extension must report zero items and leave the empty menu as it was.
  Check(menu->QueryContextMenu(popup, 0, 100, 200, CMF_DEFAULTONLY) == 0 &&
            ::GetMenuItemCount(popup) == 0,
        "QueryContextMenu with CMF_DEFAULTONLY adds nothing");
  ::AppendMenuA(popup, MF_STRING, 1, "Existing");
  // The result's code carries the count of identifiers used from the range 100 to 200, so one item
  // gives 1.
  const HRESULT added = menu->QueryContextMenu(popup, 0, 100, 200, CMF_NORMAL);
  Check(added == 1, "QueryContextMenu uses one command identifier: " + Hex(added));
  char caption[64] = {};
  ::GetMenuStringA(popup, 0, caption, sizeof caption, MF_BYPOSITION);
  // Inserted at position 0, the new item comes first and pushes "Existing" to position 1; its
  // identifier is the first of the range.
  Check(::GetMenuItemCount(popup) == 2 && std::string(caption) == "Zentara" &&
            ::GetMenuItemID(popup, 0) == 100,
        std::string("the item \"Zentara\" is first, command 100: \"") + caption + "\"");
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  // MIIM_CHECKMARKS reads the checked and unchecked bitmaps; the same handle in both means one
  // picture whether checked or not.
  item.fMask = MIIM_CHECKMARKS;
  ::GetMenuItemInfoA(popup, 0, TRUE, &item);
  BITMAP picture{};
  // GetObjectA fails on a handle that is not a GDI object, so such a handle reads as no bitmap.
  const bool hasBitmap = item.hbmpChecked != nullptr && item.hbmpChecked == item.hbmpUnchecked &&
                         ::GetObjectA(item.hbmpChecked, sizeof picture, &picture) != 0;
  Check(hasBitmap && picture.bmWidth == 16 && picture.bmHeight == 16,
        "the item shows the 16x16 CTXMENU bitmap, checked or not");
  ::DestroyMenu(popup);
}

// Rereads the whole file every 50 ms, up to 600 times or about 30 seconds, until it holds at least
// count lines, each split at its tabs.
std::vector<std::vector<std::string>> ReadRecords(const std::wstring& path, std::size_t count) {
  std::vector<std::vector<std::string>> records;
  for (int attempt = 0; attempt < 600 && records.size() < count; ++attempt) {
    ::Sleep(50);
    records.clear();
    // A file not yet written opens as failed and yields no lines, so the loop simply tries again.
    std::ifstream file{std::filesystem::path(path)};
    std::string line;
    while (std::getline(file, line)) {
      std::vector<std::string> fields;
      std::stringstream stream(line);
      std::string field;
      while (std::getline(stream, field, '\t')) fields.push_back(field);
      records.push_back(fields);
    }
  }
  // One line per started program, in the order they were started.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    // Field 0 is the program's creation time as a decimal number, so sorting on it gives the order
    // of the starts.
    return std::stoull(a.at(0)) < std::stoull(b.at(0));
  });
  return records;
}

// Checks what the command started for the files, in the order of the file list.
using StartCheck = std::function<void(const std::vector<std::wstring>& files)>;

// The stand-in records one line per start, the last file of the list first.
StartCheck RecordedStarts(const std::wstring& recordPath) {
  // Captures the path by value, since the check runs after RecordedStarts has returned.
  return [recordPath](const std::vector<std::wstring>& files) {
    const auto records = ReadRecords(recordPath, files.size());
    Check(records.size() == files.size(),
          "one program started per file: " + std::to_string(records.size()));
    for (std::size_t i = 0; i < records.size() && i < files.size(); ++i) {
      // For three files, record 0 must hold the third file, record 1 the second and record 2 the
      // first.
      const std::string expected = Utf8(files[files.size() - 1 - i]);
      // A record must hold exactly the time and one argument, so a path split at its spaces shows
      // up as extra fields and fails.
      const bool whole = records[i].size() == 2 && records[i][1] == expected;
      Check(whole, "start " + std::to_string(i + 1) + " has the one argument " + expected);
    }
  };
}

// One minute for a window to appear or go away, and for a process to end.
constexpr DWORD kWindowTimeoutMs = 60000;

// Every file has a main window of its own that loaded it; they are closed afterwards.
void CheckOpenedAndClose(const std::vector<std::wstring>& files) {
  std::vector<HWND> windows;
  for (const std::wstring& file : files) {
    // Any process may own the window, since the extension started it; owned windows such as
    // message boxes do not count.
    const HWND window = WaitForWindow(LoadedCaption(file), 0, false, kWindowTimeoutMs);
    Check(window != nullptr, "a window opened " + Utf8(file));
    if (window != nullptr) windows.push_back(window);
  }
  for (const HWND window : windows) Check(CloseWindow(window, kWindowTimeoutMs), "window closed");
}

// Returns the running failure count; an early return leaves the later steps unchecked, and the
// steps depend on each other in this order: registry, module, class object, extension, Initialize,
// menu, invoke, release.
int PlayFileManager(const std::vector<std::wstring>& files, const StartCheck& checkStarts) {
  const std::string handler =
      DefaultValue(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\Zentara");
  // The handler's default value is the extension's class identifier as a string, which names its
  // key under CLSID.
  Check(handler == "{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}", "handler class " + handler);
  const std::string classKey = "CLSID\\" + handler;
  Check(DefaultValue(HKEY_CLASSES_ROOT, classKey.c_str()) == "Zentara Shell Extension",
        "class name");
  const std::string serverKey = classKey + "\\InProcServer32";
  const std::string modulePath = DefaultValue(HKEY_CLASSES_ROOT, serverKey.c_str());
  char threading[64] = {};
  // RegGetValueA takes the buffer size in bytes and opens the subkey itself; on failure the zeroed
  // buffer compares unequal to "Apartment".
  DWORD size = sizeof threading;
  ::RegGetValueA(HKEY_CLASSES_ROOT, serverKey.c_str(), "ThreadingModel", RRF_RT_REG_SZ, nullptr,
                 threading, &size);
  Check(std::string(threading) == "Apartment", "threading model Apartment");

  CLSID classId{};
  Check(::CLSIDFromString(Wide(handler.c_str()).c_str(), &classId) == NOERROR, "class identifier");
  const HMODULE module = ::LoadLibraryW(Wide(modulePath.c_str()).c_str());
  Check(module != nullptr, "module loads from " + modulePath);
  if (module == nullptr) return failures;
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  // The cast goes through void* to turn the FARPROC into the function type.
  const auto getClassObject = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(::GetProcAddress(module, "DllGetClassObject")));
  const auto canUnloadNow = reinterpret_cast<CanUnloadNow>(
      reinterpret_cast<void*>(::GetProcAddress(module, "DllCanUnloadNow")));
  Check(getClassObject != nullptr && canUnloadNow != nullptr, "exports by their plain names");
  if (getClassObject == nullptr || canUnloadNow == nullptr) return failures;

  IClassFactory* factory = nullptr;
  // Another identifier in place of the class must fail with CLASS_E_CLASSNOTAVAILABLE; the next
  // call overwrites factory either way.
  Check(getClassObject(IID_IContextMenu, IID_IClassFactory, reinterpret_cast<void**>(&factory)) ==
            CLASS_E_CLASSNOTAVAILABLE,
        "another class is not available");
  const HRESULT gotFactory =
      getClassObject(classId, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  Check(gotFactory == S_OK && factory != nullptr, "class object " + Hex(gotFactory));
  if (factory == nullptr) return failures;
  // A live class object must keep DllCanUnloadNow from agreeing.
  Check(canUnloadNow() == S_FALSE, "module stays while its class object lives");

  IShellExtInit* init = nullptr;
  Check(
      factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init)) == S_OK,
      "extension created");
  // The factory is not needed past creation; what keeps the module in use now is init.
  factory->Release();
  if (init == nullptr) return failures;

  FileListDataObject data(files);
  // The count going from 1 to 2 shows the extension kept a reference to the data object after the
  // call.
  Check(init->Initialize(nullptr, &data, nullptr) == S_OK && data.References() == 2,
        "Initialize holds the data object");
  IContextMenu* menu = nullptr;
  Check(init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)) == S_OK,
        "IContextMenu face");
  if (menu == nullptr) return failures;

  CheckMenu(menu);
  CheckCommandStrings(menu);

  CMINVOKECOMMANDINFO byName{};
  byName.cbSize = sizeof byName;
  byName.lpVerb = "Open With Zentara";
  byName.nShow = SW_SHOWNORMAL;
  // Only a verb given as a command offset is accepted; a verb string must be refused.
  Check(menu->InvokeCommand(&byName) == E_INVALIDARG, "a verb by name is refused");
  // No GetData call yet means neither Initialize nor the refused command read the file list.
  Check(data.Requests() == 0, "the refused verb asked for no data");

  CMINVOKECOMMANDINFO byOffset{};
  byOffset.cbSize = sizeof byOffset;
  // MAKEINTRESOURCEA(0) passes offset 0 from the first identifier 100, the one item added.
  byOffset.lpVerb = MAKEINTRESOURCEA(0);
  byOffset.nShow = SW_SHOWNORMAL;
  const HRESULT invoked = menu->InvokeCommand(&byOffset);
  Check(invoked == S_OK, "InvokeCommand " + Hex(invoked));

  checkStarts(files);

  menu->Release();
  init->Release();
  // Back to 1, the creator's own reference, once menu and init are released.
  Check(data.References() == 1, "the extension released the data object");
  // With every reference released the module must agree to unload before FreeLibrary.
  Check(canUnloadNow() == S_OK, "module can unload once everything is released");
  ::FreeLibrary(module);
  return failures;
}

// Starts a command line as the file manager does for a verb; the process handle, or none.
HANDLE Start(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so Start takes a copy by value and passes its
  // buffer.
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return nullptr;
  }
  ::CloseHandle(process.hThread);
  // The thread handle is closed at once; the caller owns the process handle and must close it.
  return process.hProcess;
}

// Returns the running failure count; starts one program per file through the registered command,
// checks each window and the cleared read-only flag, checks that a second start on an open file is
// refused, then closes everything and expects exit code 0.
int PlayVerb(const std::vector<std::wstring>& files) {
  std::wstring command(1024, L'\0');
  LONG size = static_cast<LONG>(command.size() * sizeof(wchar_t));
  Check(::RegQueryValueW(HKEY_CLASSES_ROOT, L"*\\shell\\Zentara\\command", command.data(), &size) ==
            ERROR_SUCCESS,
        "the verb's command is registered");
  // Cuts the 1024-character buffer back to the string that was read.
  command.resize(command.find(L'\0'));
  // Points at the opening quote of "%1"; replacing the two characters after it keeps the quotes
  // around the path, so "prog.exe" "%1" becomes "prog.exe" "a b.txt".
  const std::size_t placeholder = command.find(L"\"%1\"");
  Check(placeholder != std::wstring::npos && command.front() == L'"',
        "the command is the quoted program and the quoted %1: " + Utf8(command));
  if (placeholder == std::wstring::npos) return failures;

  std::vector<HANDLE> processes;
  for (const std::wstring& file : files) {
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    const HANDLE process = Start(std::wstring(command).replace(placeholder + 1, 2, file));
    Check(process != nullptr, "started on " + Utf8(file));
    if (process != nullptr) processes.push_back(process);
  }
  std::vector<HWND> windows;
  for (const std::wstring& file : files) {
    const HWND window = WaitForWindow(LoadedCaption(file), 0, false, kWindowTimeoutMs);
    Check(window != nullptr, "a window opened " + Utf8(file));
    if (window != nullptr) windows.push_back(window);
    Check((::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY) == 0,
          "the open cleared the read-only attribute");
  }

  // The first file is open in a window: another instance cannot have it.
  const HANDLE second = Start(std::wstring(command).replace(placeholder + 1, 2, files.front()));
  // With no second process the id is 0, which lets a message from any process count.
  const DWORD secondId = second != nullptr ? ::GetProcessId(second) : 0;
  // The refusal is an owned window of the second process whose caption is just the program's name.
  Check(WaitForWindow(L"Zentara", secondId, true, kWindowTimeoutMs) != nullptr,
        "a second instance on an open file shows its message");
  // A timeout of 0 still makes one pass, so this checks once that the second process shows no
  // window with the file loaded.
  Check(WaitForWindow(LoadedCaption(files.front()), secondId, false, 0) == nullptr,
        "the second instance did not load the file");
  // The second process is ended here instead of waiting for its message to be answered.
  if (second != nullptr) {
    ::TerminateProcess(second, 0);
    ::CloseHandle(second);
  }

  // Closing the windows lets the programs end on their own.
  for (const HWND window : windows) Check(CloseWindow(window, kWindowTimeoutMs), "window closed");
  for (const HANDLE process : processes) {
    // Starts at 1 so that a process whose code cannot be read counts as failed; one still running
    // after the wait reports STILL_ACTIVE and fails as well.
    DWORD exitCode = 1;
    ::WaitForSingleObject(process, kWindowTimeoutMs);
    ::GetExitCodeProcess(process, &exitCode);
    Check(exitCode == 0, "the program ended with exit code 0");
    ::CloseHandle(process);
  }
  return failures;
}

// Returns 1 when the module does not load, else the failure count after the check; the module is
// freed before the result is reported.
int CallRegistration(const wchar_t* modulePath, const char* exportName) {
  const HMODULE module = ::LoadLibraryW(modulePath);
  if (module == nullptr) return 1;
  using Registration = HRESULT(STDAPICALLTYPE*)();
  const auto call =
      reinterpret_cast<Registration>(reinterpret_cast<void*>(::GetProcAddress(module, exportName)));
  // A missing export counts as E_FAIL.
  const HRESULT result = call != nullptr ? call() : E_FAIL;
  ::FreeLibrary(module);
  Check(result == S_OK, std::string(exportName) + " " + Hex(result));
  return failures;
}

}  // namespace

// Register and unregister take a module path; verb, check and open take files, with check taking
// the record path first.
int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr || count < 3) {
    std::fputs(
        "usage: shell_host check RECORD FILE... | open FILE... | verb FILE... | "
        "register|unregister MODULE\n",
        stderr);
    return 2;
  }
  const std::wstring mode = arguments[1];
  if (mode == L"register" || mode == L"unregister") {
    return CallRegistration(arguments[2],
                            mode == L"register" ? "DllRegisterServer" : "DllUnregisterServer");
  }
  int result = 0;
  if (mode == L"verb") {
    result = PlayVerb(std::vector<std::wstring>(arguments + 2, arguments + count));
  } else {
    // Any mode other than register, unregister, verb and check plays the file manager in the open
    // manner.
    const bool recorded = mode == L"check";
    // In check mode argument 2 is the record path and the files start at 3; otherwise they start
    // at 2.
    std::vector<std::wstring> files(arguments + (recorded ? 3 : 2), arguments + count);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // COM is set up single-threaded first, matching the Apartment threading model the registry
    // must show.
    result = PlayFileManager(files, recorded ? RecordedStarts(arguments[2]) : CheckOpenedAndClose);
    ::CoUninitialize();
  }
  std::printf("%d failed\n", result);
  return result == 0 ? 0 : 1;
}
