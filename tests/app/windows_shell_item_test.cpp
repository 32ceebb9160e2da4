// The Shell menu's item in the Windows program, on the real registry, files and resources.
// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/gui_fixture.h"
#include "platform/system_context_menu.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell_layers.h"
#include "shell/windows_context_menu.h"

namespace zentara::testing {
namespace {

// The class key used by the extension way. Each test clears it before and after it runs, and
// checks whether it exists.
constexpr const char* kClassKey = "CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}";

// A key's values and subkeys as the registry holds them, read in the 64-bit view.
struct KeyContents {
  // False when the key couldn't be opened; Values and Subkeys then stay empty.
  bool Exists = false;
  std::vector<std::pair<std::string, std::string>> Values;  // name ("" for the default), data
  std::vector<std::string> Subkeys;
};

KeyContents ReadKey(HKEY root, const std::string& path) {
  KeyContents contents;
  HKEY key = nullptr;
  // KEY_WOW64_64KEY reads the 64-bit view, so a 32-bit test process sees the same keys a 64-bit
  // shell does.
  if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return contents;
  }
  contents.Exists = true;
  // Enumerates by index until the call returns anything but success. Running out of items ends the
  // loop, and so does a name or value too large for these buffers.
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name;
    BYTE data[1024];
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    if (::RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) !=
        ERROR_SUCCESS) {
      break;
    }
    // A string value holds its text and one terminating NUL.
    const bool oneNul =
        type == REG_SZ && dataSize > 0 && data[dataSize - 1] == 0 &&
        std::string(reinterpret_cast<char*>(data), dataSize - 1).find('\0') == std::string::npos;
    // Example: "abc" stored as 4 bytes with a single closing NUL is kept as "abc". Any other type,
    // or data holding a second NUL, becomes the marker, so a comparison against expected text
    // fails.
    contents.Values.emplace_back(name, oneNul ? reinterpret_cast<char*>(data) : "<not REG_SZ>");
  }
  // Only the subkey names are collected; their contents are read by separate ReadKey calls.
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name;
    if (::RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    contents.Subkeys.emplace_back(name);
  }
  ::RegCloseKey(key);
  return contents;
}

using Values = std::vector<std::pair<std::string, std::string>>;
using Subkeys = std::vector<std::string>;

// RegDeleteTreeA takes no view flag, so the key is first opened in the 64-bit view. That call
// empties the key of its subkeys and values, and RegDeleteKeyExA then removes the key itself from
// the same view. An absent key returns quietly.
void DeleteTree(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return;
  }
  ::RegDeleteTreeA(key, nullptr);
  ::RegCloseKey(key);
  ::RegDeleteKeyExA(root, path, KEY_WOW64_64KEY, 0);
}

// Both ways start from nothing registered and no program path.
void ClearRegistrations() {
  // Covers all four places either way writes: the verb, the handler entry, the class, and the
  // program path under HKEY_LOCAL_MACHINE.
  DeleteTree(HKEY_CLASSES_ROOT, "*\\shell\\Zentara");
  DeleteTree(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\Zentara");
  DeleteTree(HKEY_CLASSES_ROOT, kClassKey);
  DeleteTree(HKEY_LOCAL_MACHINE, "Software\\Zentara");
}

std::string ProgramPath() {
  // Zero-filled, so a failed GetModuleFileNameA leaves an empty path.
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

std::string ProgramFolder() {
  const std::string path = ProgramPath();
  // Example: "C:\p\t.exe" gives "C:\p"; with no backslash, rfind yields npos and substr keeps the
  // whole path.
  return path.substr(0, path.rfind('\\'));
}

// The real system, but answering as a Windows that is not x64, which takes the extension way.
class NotX64System final : public SystemInfo {
 public:
  // Every query except the architecture is passed through to the real system, so module lookups
  // and the program path stay true.
  bool HasFunction(std::string_view module, std::string_view function) override {
    return real_.HasFunction(module, function);
  }
  std::uint16_t NativeProcessorArchitecture() override { return 0; }  // x86
  std::optional<std::string> ProgramPath() override { return real_.ProgramPath(); }

 private:
  Win32SystemInfo real_;
};

class WindowsShellItemTest : public QObject {
  Q_OBJECT

 private slots:
  // Running in both init and cleanup means each test starts and ends with nothing registered, even
  // after a failed check.
  void init() { ClearRegistrations(); }
  void cleanup() { ClearRegistrations(); }

  // Wine's 64-bit prefix is x64 Windows: the item takes the verb way and names this program.
  void OnX64TheItemSwitchesTheShellVerb() {
    // The platform's own registration, which on this x64 prefix takes the verb way.
    const std::unique_ptr<ContextMenuRegistration> registration = SystemContextMenuRegistration();
    GuiFixture gui(*registration);
    // The caption is read after activation, and init has cleared every registration, so it starts
    // as "Turn On".
    gui.View->FormActivate();
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));

    gui.Trigger("MnuContextMenu");
    // An empty Shown list means the switch completed without a single dialog.
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));
    const KeyContents verb = ReadKey(HKEY_CLASSES_ROOT, "*\\shell\\Zentara");
    QCOMPARE(verb.Values, (Values{{"", "Open with &Zentara"}}));
    QCOMPARE(verb.Subkeys, Subkeys{"command"});
    const KeyContents command = ReadKey(HKEY_CLASSES_ROOT, "*\\shell\\Zentara\\command");
    // The program path is quoted and %1 stands for the clicked file, so paths containing spaces
    // reach the program whole.
    QCOMPARE(command.Values, (Values{{"", "\"" + ProgramPath() + "\" \"%1\""}}));
    QVERIFY(command.Subkeys.empty());
    // The verb way writes neither the program path nor the class.
    QVERIFY(!ReadKey(HKEY_LOCAL_MACHINE, "Software\\Zentara").Exists);
    QVERIFY(!ReadKey(HKEY_CLASSES_ROOT, kClassKey).Exists);

    gui.Trigger("MnuContextMenu");
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));
    QVERIFY(!ReadKey(HKEY_CLASSES_ROOT, "*\\shell\\Zentara").Exists);
    // Turning off removes only the program's own verb; the shared shell key remains.
    QVERIFY(ReadKey(HKEY_CLASSES_ROOT, "*\\shell").Exists);
  }

  // Elsewhere the item writes the module this program carries beside it and registers its class.
  void ElsewhereTheItemWritesAndRegistersTheModule() {
    Win32Registry registry;
    Win32FileSystem files;
    NotX64System system;
    Win32ProgramResources resources;
    // Every part is real except the system, which reports x86 and so sends the item the extension
    // way.
    WindowsContextMenuRegistration registration({registry, files, system, resources});
    GuiFixture gui(registration);
    gui.View->FormActivate();
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));

    gui.Trigger("MnuContextMenu");
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn Off Context Menu"));
    const std::string module = ProgramFolder() + "\\ztv.dll";
    const std::optional<std::vector<std::uint8_t>> carried = resources.Find("VDLL", "BINFILE");
    // The module is carried as a resource beginning with MZ, and the file written beside the
    // program must match it byte for byte.
    QVERIFY(carried && carried->size() > 2 && (*carried)[0] == 'M' && (*carried)[1] == 'Z');
    QFile written(QString::fromLocal8Bit(module.c_str()));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();
    QVERIFY(std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == *carried);
    QCOMPARE(ReadKey(HKEY_LOCAL_MACHINE, "Software\\Zentara").Values,
             (Values{{"", ProgramPath()}}));
    QCOMPARE(ReadKey(HKEY_CLASSES_ROOT, kClassKey).Values,
             (Values{{"", "Zentara Shell Extension"}}));
    const KeyContents server =
        ReadKey(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\InProcServer32");
    // The in-process server names the written module and the Apartment threading model.
    QCOMPARE(server.Values, (Values{{"", module}, {"ThreadingModel", "Apartment"}}));
    QCOMPARE(ReadKey(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\Zentara").Values,
             (Values{{"", "{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}"}}));
    // The extension way adds no verb.
    QVERIFY(!ReadKey(HKEY_CLASSES_ROOT, "*\\shell\\Zentara").Exists);

    gui.Trigger("MnuContextMenu");
    QVERIFY(gui.Dialogs.Shown.empty());
    QCOMPARE(gui.Action("MnuContextMenu").text(), QStringLiteral("Turn On Context Menu"));
    // Turning off deletes the written module along with the class and the handler entry.
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(module.c_str())));
    QVERIFY(!ReadKey(HKEY_CLASSES_ROOT, kClassKey).Exists);
    QVERIFY(!ReadKey(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\Zentara").Exists);
    // The program's path stays for a later turning on.
    QCOMPARE(ReadKey(HKEY_LOCAL_MACHINE, "Software\\Zentara").Values,
             (Values{{"", ProgramPath()}}));
  }
};

}  // namespace
}  // namespace zentara::testing

QTEST_MAIN(zentara::testing::WindowsShellItemTest)
#include "windows_shell_item_test.moc"
