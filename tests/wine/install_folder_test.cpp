// The Shell item's registration on the real registry, run from the folder the program was
// unpacked into: the script runs this test from folders named in several scripts. Whatever the
// folder is called, the keys must name the files that are really there.
// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <gtest/gtest.h>

#include <string>

#include "platform/memory/memory_shell_layers.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell_layers.h"
#include "shell/windows_context_menu.h"

namespace zentara {
namespace {

const std::wstring kClassKey = L"CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}";

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return path;
}

std::wstring ProgramFolder() {
  const std::wstring path = ProgramPath();
  return path.substr(0, path.rfind(L'\\'));
}

// A string value in the 64-bit view; "<missing>" when there is none.
std::wstring WideValue(HKEY root, const std::wstring& key, const wchar_t* name = nullptr) {
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, data,
                     &size) != ERROR_SUCCESS) {
    return L"<missing>";
  }
  return data;
}

// The same value read through the ANSI call, as a program of the ANSI world reads it.
std::string AnsiValue(HKEY root, const std::wstring& key) {
  const std::string name(key.begin(), key.end());  // the keys' names are ASCII
  char data[1024] = {};
  DWORD size = sizeof data;
  if (::RegGetValueA(root, name.c_str(), nullptr, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr,
                     data, &size) != ERROR_SUCCESS) {
    return "<missing>";
  }
  return data;
}

// Whether the program's path has a character that the ANSI code page lacks.
bool PathLeavesTheAnsiPage() {
  const std::wstring path = ProgramPath();
  BOOL usedDefault = FALSE;
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, nullptr, 0, nullptr,
                        &usedDefault);
  return usedDefault != FALSE;
}

std::string AnsiProgramPath() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

void DeleteTree(HKEY root, const std::wstring& path) {
  ::RegDeleteTreeW(root, path.c_str());
  ::RegDeleteKeyExW(root, path.c_str(), KEY_WOW64_64KEY, 0);
}

// The system answering as a Windows that is not x64, which takes the extension way.
class NotX64System final : public SystemInfo {
 public:
  bool HasFunction(std::string_view module, std::string_view function) override {
    return real_.HasFunction(module, function);
  }
  std::uint16_t NativeProcessorArchitecture() override { return 0; }  // x86
  std::optional<std::string> ProgramPath() override { return real_.ProgramPath(); }

 private:
  Win32SystemInfo real_;
};

class InstallFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRegistrations();
    resources_.Resources[{"VDLL", "BINFILE"}] = {'M', 'Z', 0x90, 0x00};
  }
  void TearDown() override { ClearRegistrations(); }

  static void ClearRegistrations() {
    DeleteTree(HKEY_CLASSES_ROOT, L"*\\shell\\Zentara");
    DeleteTree(HKEY_CLASSES_ROOT, L"*\\shellex\\ContextMenuHandlers\\Zentara");
    DeleteTree(HKEY_CLASSES_ROOT, kClassKey);
    DeleteTree(HKEY_LOCAL_MACHINE, L"Software\\Zentara");
  }

  Win32Registry registry_;
  Win32FileSystem files_;
  MemoryProgramResources resources_;
};

TEST_F(InstallFolderTest, TheVerbsCommandNamesTheProgramsRealFile) {
  Win32SystemInfo system;
  if (!IsNative64BitSystem(system)) {
    GTEST_SKIP() << "a 32-bit Windows takes the extension way, which the next test checks";
  }
  WindowsContextMenuRegistration registration({registry_, files_, system, resources_});
  EXPECT_EQ(registration.MnuContextMenuClick().Caption, "Turn Off Context Menu");

  const std::wstring command = WideValue(HKEY_CLASSES_ROOT, L"*\\shell\\Zentara\\command");
  EXPECT_EQ(command, L"\"" + ProgramPath() + L"\" \"%1\"");
  // A path that the ANSI page holds is stored as the ANSI calls stored it.
  if (!PathLeavesTheAnsiPage()) {
    EXPECT_EQ(AnsiValue(HKEY_CLASSES_ROOT, L"*\\shell\\Zentara\\command"),
              "\"" + AnsiProgramPath() + "\" \"%1\"");
  }
  EXPECT_EQ(registration.MnuContextMenuClick().Caption, "Turn On Context Menu");
  EXPECT_EQ(WideValue(HKEY_CLASSES_ROOT, L"*\\shell\\Zentara"), L"<missing>");
}

TEST_F(InstallFolderTest, TheExtensionWayWritesTheModuleBesideTheProgramAndNamesBoth) {
  NotX64System system;
  WindowsContextMenuRegistration registration({registry_, files_, system, resources_});
  const ContextMenuClickResult on = registration.MnuContextMenuClick();
  EXPECT_TRUE(on.Messages.empty());
  EXPECT_EQ(on.Caption, "Turn Off Context Menu");

  const std::wstring module = ProgramFolder() + L"\\ztv.dll";
  EXPECT_NE(::GetFileAttributesW(module.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(WideValue(HKEY_LOCAL_MACHINE, L"Software\\Zentara"), ProgramPath());
  EXPECT_EQ(WideValue(HKEY_CLASSES_ROOT, kClassKey + L"\\InProcServer32"), module);

  // Turning off reads the module's path back from the registry to delete the file.
  EXPECT_EQ(registration.MnuContextMenuClick().Caption, "Turn On Context Menu");
  EXPECT_EQ(::GetFileAttributesW(module.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(WideValue(HKEY_CLASSES_ROOT, kClassKey), L"<missing>");
  EXPECT_EQ(WideValue(HKEY_LOCAL_MACHINE, L"Software\\Zentara"), ProgramPath());
}

}  // namespace
}  // namespace zentara
