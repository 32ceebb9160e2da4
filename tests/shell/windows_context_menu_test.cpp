/*
 * Tests the click that turns the shell context menu entry on or off, using in-memory doubles for
 * the registry, files, system information and program resources. All four doubles append to one
 * shared journal, so a test can assert the exact order of calls across them. When the system
 * reports x64 through the native query, the click takes the verb way: two keys under *\shell in
 * the 64-bit view. Otherwise it takes the extension way: the program path under HKLM, a module
 * file beside the program, a class key with its server subkey and a handler key. The caption shown
 * next is derived from which of these keys exist.
 */
#include "shell/windows_context_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/memory/memory_registry.h"
#include "platform/memory/memory_shell_layers.h"

namespace zentara {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The module path is derived from this one: the program's folder with ztv.dll in place of the file
// name, which gives kModule.
constexpr const char* kProgram = "C:\\Tools\\view.exe";
constexpr const char* kModule = "C:\\Tools\\ztv.dll";
// The resource double hands these bytes out for the module; the tests only compare them as
// written, 5 bytes in the file.
const std::vector<std::uint8_t> kModuleBytes{'M', 'Z', 0x90, 0x00, 0x03};

// Message texts are compared whole, so any wording change in the registration code must be made
// here too.
const UserMessage kAdministratorMessage{
    "Unable to create reg key *\\shell\\Zentara. You may need to run this program as "
    "Administrator",
    "Error", MessageIcon::Error, MessageButtons::Ok};
const UserMessage kNoDeleteFunctionMessage{"Unable to get address of RegDeleteKeyEx", "Error",
                                           MessageIcon::Error, MessageButtons::Ok};
const UserMessage kModuleFileWarning{
    "Unable to create ztv.dll. There may be previous version already.\nPlease delete the old "
    "version before turning shell extension on.",
    "Warning", MessageIcon::None, MessageButtons::Ok};
const UserMessage kResourceError{"Resource Error", "Error", MessageIcon::Error, MessageButtons::Ok};

// The extended delete as the system double lists the functions it offers: module!function.
const std::string kExtendedDelete = "advapi32!" + std::string(kExtendedKeyDelete);

// Fixture that wires the four doubles into one registration and offers Click and StoreCalls for
// asserting on a single click at a time.
class WindowsContextMenuTest : public ::testing::Test {
 protected:
  // Every test starts with a program path and the module resource present, so the failure tests
  // take one of them away.
  void SetUp() override {
    system_.Path = kProgram;
    resources_.Resources[{"VDLL", "BINFILE"}] = kModuleBytes;
  }

  // Both setups offer the native query and the extended delete; only the architecture differs, and
  // it alone chooses between the verb way and the extension way.
  void UseX64() {
    system_.Functions = {"kernel32!GetNativeSystemInfo", kExtendedDelete};
    system_.Architecture = kProcessorArchitectureAmd64;
  }
  void UseX86() {
    system_.Functions = {"kernel32!GetNativeSystemInfo", kExtendedDelete};
    system_.Architecture = 0;
  }

  // Registry and file calls in the order they were made.
  std::vector<std::string> StoreCalls() const {
    std::vector<std::string> calls;
    for (const std::string& call : journal_) {
      // Function probes and processor queries are dropped; everything else stays, including
      // ProgramPath and resource lookups.
      if (call.starts_with("HasFunction") || call.starts_with("NativeProcessor")) continue;
      calls.push_back(call);
    }
    return calls;
  }

  ContextMenuClickResult Click() {
    // Clearing first means StoreCalls shows only this click, not the setup or an earlier click.
    journal_.clear();
    ContextMenuClickResult result = registration_.MnuContextMenuClick();
    // A non-fatal check, so the result is still returned and the caller's own expectations still
    // run.
    EXPECT_EQ(registry_.OpenKeyCount(), 0u) << "every key opened is closed again";
    return result;
  }

  std::vector<std::string> journal_;
  // Each double gets the address of journal_. It is declared first, so it is built before any
  // double that holds its address.
  MemoryRegistry registry_{&journal_};
  MemoryFileSystem files_{&journal_};
  MemorySystemInfo system_{&journal_};
  MemoryProgramResources resources_{&journal_};
  // Declared last, because it is built from the four doubles and members are initialised in
  // declaration order.
  WindowsContextMenuRegistration registration_{{registry_, files_, system_, resources_}};
};

TEST(IsNative64BitSystem, OnlyX64ReportedByTheNativeQuery) {
  struct Case {
    bool hasNativeQuery;
    std::uint16_t architecture;
    bool expected;
  };
  // Only architecture 9 together with the native query counts as 64-bit. Without the query, even 9
  // gives false.
  for (const Case& c : {Case{true, 9, true}, Case{false, 9, false}, Case{true, 0, false},
                        Case{true, 6, false}, Case{true, 12, false}}) {
    MemorySystemInfo system;
    if (c.hasNativeQuery) system.Functions = {"kernel32!GetNativeSystemInfo"};
    system.Architecture = c.architecture;
    EXPECT_EQ(IsNative64BitSystem(system), c.expected) << c.hasNativeQuery << " " << c.architecture;
    if (!c.hasNativeQuery) {
      // Without the query the only call is the probe, so the architecture is never read.
      EXPECT_THAT(system.Calls(), ElementsAre("HasFunction kernel32!GetNativeSystemInfo"));
    }
  }
}

TEST_F(WindowsContextMenuTest, VerbWayTurnsOnWithBothKeysIn64BitView) {
  UseX64();
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn On Context Menu");

  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, "Turn Off Context Menu");
  // The failed OpenKey is how the click learns that the menu is off. The verb key is closed before
  // the command key is created, so only one key is open at a time.
  EXPECT_THAT(StoreCalls(),
              ElementsAre("OpenKey HKCR\\*\\shell\\Zentara [rw 64] -> failed", "ProgramPath",
                          "CreateKey HKCR\\*\\shell\\Zentara [rw 64]",
                          "SetDefaultValue HKCR\\*\\shell\\Zentara = Open with &Zentara",
                          "CloseKey HKCR\\*\\shell\\Zentara",
                          "CreateKey HKCR\\*\\shell\\Zentara\\command [rw 64]",
                          "SetDefaultValue HKCR\\*\\shell\\Zentara\\command = "
                          "\"C:\\Tools\\view.exe\" \"%1\"",
                          "CloseKey HKCR\\*\\shell\\Zentara\\command"));
  EXPECT_EQ(registry_.Value("HKCR\\*\\shell\\Zentara", ""),
            std::string("Open with &Zentara\0", 19));
  // 25 bytes: the quoted program path (19), a space, the quoted %1 (4) and the NUL.
  EXPECT_EQ(registry_.Value("HKCR\\*\\shell\\Zentara\\command", ""),
            std::string("\"C:\\Tools\\view.exe\" \"%1\"\0", 25));
  // Nothing else: no program path under Software\Zentara, no module file.
  EXPECT_FALSE(registry_.HasKey("HKLM\\Software\\Zentara"));
  EXPECT_THAT(files_.Files(), IsEmpty());
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn Off Context Menu");
}

TEST_F(WindowsContextMenuTest, VerbWayTurnsOffCommandFirst) {
  UseX64();
  Click();
  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, "Turn On Context Menu");
  // Turning off opens the verb key only to learn that it exists. It then deletes the command
  // subkey before the verb key, because a key with a subkey cannot be deleted.
  EXPECT_THAT(StoreCalls(), ElementsAre("OpenKey HKCR\\*\\shell\\Zentara [rw 64]",
                                        "CloseKey HKCR\\*\\shell\\Zentara",
                                        "DeleteKey HKCR\\*\\shell\\Zentara\\command [64]",
                                        "DeleteKey HKCR\\*\\shell\\Zentara [64]"));
  EXPECT_FALSE(registry_.HasKey("HKCR\\*\\shell\\Zentara"));
  // The parent *\shell, created on the way in, stays behind.
  EXPECT_TRUE(registry_.HasKey("HKCR\\*\\shell"));
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn On Context Menu");
}

TEST_F(WindowsContextMenuTest, VerbWayWithoutProgramPathChangesAndSaysNothing) {
  UseX64();
  system_.Path.reset();
  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, std::nullopt);
  // Without a program path the verb way writes nothing and reports nothing, unlike the extension
  // way, which reports a resource error.
  EXPECT_THAT(registry_.Dump(), IsEmpty());
}

TEST_F(WindowsContextMenuTest, VerbWayReportsAVerbKeyItCannotCreate) {
  UseX64();
  registry_.Fail(RegistryOperation::CreateKey, "HKCR\\*\\shell\\Zentara");
  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, ElementsAre(kAdministratorMessage));
  EXPECT_EQ(result.Caption, std::nullopt);
  // The failed create leaves nothing in the double, not even the parent keys.
  EXPECT_THAT(registry_.Dump(), IsEmpty());
}

TEST_F(WindowsContextMenuTest, VerbKeyWithoutWriteAccessCountsAsNotRegistered) {
  UseX64();
  registry_.PutValue("HKCR\\*\\shell\\Zentara", "", std::string("Open with &Zentara\0", 19));
  registry_.DenyWriteAccess("HKCR\\*\\shell\\Zentara");
  const std::vector<std::string> before = registry_.Dump();
  // The read-write open fails on a key that opens only for reading, so the existing key still
  // reads as off.
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn On Context Menu");

  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, ElementsAre(kAdministratorMessage));
  EXPECT_EQ(result.Caption, std::nullopt);
  // The failed create changes nothing, and the existing value stays as it was.
  EXPECT_EQ(registry_.Dump(), before);
}

TEST_F(WindowsContextMenuTest, VerbWayHalfWrittenWhenTheCommandKeyFails) {
  UseX64();
  registry_.Fail(RegistryOperation::CreateKey, "HKCR\\*\\shell\\Zentara\\command");
  const ContextMenuClickResult result = Click();
  // Not reported: the verb key alone already reads as registered.
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, "Turn Off Context Menu");
  // The verb key and its value are kept after the command key fails; nothing is rolled back.
  EXPECT_THAT(registry_.Dump(), ElementsAre("HKCR\\*", "HKCR\\*\\shell", "HKCR\\*\\shell\\Zentara",
                                            "HKCR\\*\\shell\\Zentara @ = Open with &Zentara"));
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn Off Context Menu");

  // Turning that half-written entry off removes what is there.
  const ContextMenuClickResult off = Click();
  EXPECT_EQ(off.Caption, "Turn On Context Menu");
  EXPECT_FALSE(registry_.HasKey("HKCR\\*\\shell\\Zentara"));
}

TEST_F(WindowsContextMenuTest, VerbWayCannotTurnOffWithoutTheExtendedDelete) {
  UseX64();
  Click();
  // Removing the extended delete after turning on makes the turn-off click stop before any delete,
  // so the registry and the caption stay unchanged.
  system_.Functions.erase(kExtendedDelete);
  const std::vector<std::string> before = registry_.Dump();

  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, ElementsAre(kNoDeleteFunctionMessage));
  EXPECT_EQ(result.Caption, std::nullopt);
  EXPECT_EQ(registry_.Dump(), before);
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn Off Context Menu");
}

TEST_F(WindowsContextMenuTest, VerbWayPassesOverFailedDeletes) {
  UseX64();
  Click();
  // Once the command delete fails, the verb-key delete fails too, yet the click reports no message
  // and still flips its caption.
  registry_.Fail(RegistryOperation::DeleteKey, "HKCR\\*\\shell\\Zentara\\command");
  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, "Turn On Context Menu");
  // The verb key could not go while its subkey stayed; the next activation tells the truth.
  EXPECT_TRUE(registry_.HasKey("HKCR\\*\\shell\\Zentara\\command"));
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn Off Context Menu");
}

TEST_F(WindowsContextMenuTest, ExtensionWayTurnsOnInOrder) {
  UseX86();
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn On Context Menu");

  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, "Turn Off Context Menu");
  const std::string classKey = "HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}";
  const std::string serverKey = classKey + "\\InProcServer32";
  const std::string handlerKey = "HKCR\\*\\shellex\\ContextMenuHandlers\\Zentara";
  // The class key is opened only to test whether it is there. The program path and the module file
  // are written before any class key. The server key is closed before its parent class key, and
  // the handler key comes last.
  EXPECT_THAT(
      StoreCalls(),
      ElementsAre(
          "OpenKey " + classKey + " -> failed", "ProgramPath", "Find VDLL BINFILE",
          "CreateKey HKLM\\Software\\Zentara",
          "SetDefaultValue HKLM\\Software\\Zentara = C:\\Tools\\view.exe",
          "CloseKey HKLM\\Software\\Zentara", "WriteFile C:\\Tools\\ztv.dll (5 bytes)",
          "CreateKey " + classKey, "SetDefaultValue " + classKey + " = Zentara Shell Extension",
          "CreateKey " + serverKey, "SetDefaultValue " + serverKey + " = C:\\Tools\\ztv.dll",
          "SetStringValue " + serverKey + " ThreadingModel = Apartment", "CloseKey " + serverKey,
          "CloseKey " + classKey, "CreateKey " + handlerKey,
          "SetDefaultValue " + handlerKey + " = {4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}",
          "CloseKey " + handlerKey));
  // The file holds exactly the resource bytes.
  EXPECT_EQ(files_.Files().at(kModule), kModuleBytes);
  // 10 bytes: "Apartment" and its NUL.
  EXPECT_EQ(registry_.Value(serverKey, "ThreadingModel"), std::string("Apartment\0", 10));
  EXPECT_EQ(registry_.Value(handlerKey, ""),
            std::string("{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}\0", 39));
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn Off Context Menu");
}

TEST_F(WindowsContextMenuTest, ExtensionWayTurnsOffAndKeepsTheProgramPath) {
  UseX86();
  Click();
  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, "Turn On Context Menu");
  const std::string classKey = "HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}";
  // Turning off deletes the handler first. It then reads the server key's default value with a
  // 260-byte buffer to learn the module path, deletes that file, and deletes the server key before
  // the class key.
  EXPECT_THAT(StoreCalls(),
              ElementsAre("OpenKey " + classKey, "CloseKey " + classKey,
                          "DeleteKey HKCR\\*\\shellex\\ContextMenuHandlers\\Zentara",
                          "QueryDefaultValue " + classKey + "\\InProcServer32 (260)",
                          "DeleteFile C:\\Tools\\ztv.dll",
                          "DeleteKey " + classKey + "\\InProcServer32", "DeleteKey " + classKey));
  EXPECT_THAT(files_.Files(), IsEmpty());
  // Only the handler, server and class keys go; their parents and the program path under HKLM
  // remain.
  EXPECT_THAT(registry_.Dump(),
              ElementsAre("HKCR\\*", "HKCR\\*\\shellex", "HKCR\\*\\shellex\\ContextMenuHandlers",
                          "HKCR\\CLSID", "HKLM\\Software", "HKLM\\Software\\Zentara",
                          "HKLM\\Software\\Zentara @ = C:\\Tools\\view.exe"));

  // Turning on again records the current program path.
  system_.Path = "E:\\Moved\\view.exe";
  // The module follows the new program folder, so it is written under E:\Moved.
  Click();
  EXPECT_EQ(registry_.Value("HKLM\\Software\\Zentara", ""),
            std::string("E:\\Moved\\view.exe\0", 18));
  EXPECT_TRUE(files_.Files().contains("E:\\Moved\\ztv.dll"));
}

TEST_F(WindowsContextMenuTest, ExtensionWayWithAModuleFileInUse) {
  UseX86();
  Click();
  // The double refuses to delete or overwrite a busy file.
  files_.MakeBusy(kModule);
  // Off: the keys go, the file stays.
  EXPECT_EQ(Click().Caption, "Turn On Context Menu");
  EXPECT_TRUE(files_.Files().contains(kModule));
  EXPECT_FALSE(registry_.HasKey("HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}"));

  // On again: the warning, then every key, naming the file that is already there.
  const ContextMenuClickResult result = Click();
  // Writing the module fails and the warning is reported, but registration goes on, and the server
  // key names the path where the old file lies.
  EXPECT_THAT(result.Messages, ElementsAre(kModuleFileWarning));
  EXPECT_EQ(result.Caption, "Turn Off Context Menu");
  EXPECT_EQ(
      registry_.Value("HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}\\InProcServer32", ""),
      std::string("C:\\Tools\\ztv.dll\0", 17));
  EXPECT_TRUE(registry_.HasKey("HKCR\\*\\shellex\\ContextMenuHandlers\\Zentara"));
}

TEST_F(WindowsContextMenuTest, ExtensionWayResourceErrorsWriteNothing) {
  UseX86();
  for (const bool missingPath : {true, false}) {
    SCOPED_TRACE(missingPath ? "no program path" : "no module bytes");
    if (missingPath) {
      system_.Path.reset();
    } else {
      system_.Path = kProgram;
      // The second pass restores the path and removes the module resource, so each missing input
      // is tried on its own.
      resources_.Resources.clear();
    }
    const ContextMenuClickResult result = Click();
    EXPECT_THAT(result.Messages, ElementsAre(kResourceError));
    EXPECT_EQ(result.Caption, std::nullopt);
    // Both inputs are checked before anything is written, so neither the registry nor the files
    // change.
    EXPECT_THAT(registry_.Dump(), IsEmpty());
    EXPECT_THAT(files_.Files(), IsEmpty());
  }
}

TEST_F(WindowsContextMenuTest, ExtensionWayWithoutAnyWriteRights) {
  UseX86();
  registry_.Fail(RegistryOperation::CreateKey, "HKLM\\Software\\Zentara");
  registry_.Fail(RegistryOperation::CreateKey,
                 "HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}");
  files_.MakeBusy(kModule);
  const ContextMenuClickResult result = Click();
  // The busy file gives the warning and the failed class key gives the resource error. The failed
  // HKLM create means no key is left at all.
  EXPECT_THAT(result.Messages, ElementsAre(kModuleFileWarning, kResourceError));
  EXPECT_EQ(result.Caption, std::nullopt);
  EXPECT_THAT(registry_.Dump(), IsEmpty());
}

TEST_F(WindowsContextMenuTest, ExtensionWayClassKeyFailureKeepsWhatWasWritten) {
  UseX86();
  registry_.Fail(RegistryOperation::CreateKey,
                 "HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}");
  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, ElementsAre(kResourceError));
  EXPECT_EQ(result.Caption, std::nullopt);
  // Nothing is rolled back: the program path and the module file stay.
  EXPECT_THAT(registry_.Dump(), ElementsAre("HKLM\\Software", "HKLM\\Software\\Zentara",
                                            "HKLM\\Software\\Zentara @ = C:\\Tools\\view.exe"));
  EXPECT_TRUE(files_.Files().contains(kModule));
  // Without the class key the caption reads as off, although the program path and the module file
  // exist.
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn On Context Menu");
}

TEST_F(WindowsContextMenuTest, ExtensionWaySkipsSubkeysItCannotCreate) {
  UseX86();
  const std::string serverKey =
      "HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}\\InProcServer32";
  // When the server and handler subkeys cannot be created they are skipped without a message; the
  // class key alone makes the caption read as on.
  registry_.Fail(RegistryOperation::CreateKey, serverKey);
  registry_.Fail(RegistryOperation::CreateKey, "HKCR\\*\\shellex\\ContextMenuHandlers\\Zentara");
  const ContextMenuClickResult result = Click();
  EXPECT_THAT(result.Messages, IsEmpty());
  EXPECT_EQ(result.Caption, "Turn Off Context Menu");
  EXPECT_FALSE(registry_.HasKey(serverKey));
  EXPECT_FALSE(registry_.HasKey("HKCR\\*\\shellex\\ContextMenuHandlers\\Zentara"));
  EXPECT_EQ(registry_.Value("HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}", ""),
            std::string("Zentara Shell Extension\0", 24));
}

TEST_F(WindowsContextMenuTest, ExtensionWayDeletesTheModuleOnlyWhenItsPathReads) {
  UseX86();
  const std::string classKey = "HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}";
  struct Case {
    const char* name;
    std::optional<std::string> serverValue;  // nothing: no InProcServer32 key at all
    std::vector<std::string> fileCalls;
  };
  // A DeleteFile follows only when the server key's default value reads within 260 bytes and holds
  // a path. The file is not in the double, so the delete fails, yet the keys still go.
  const std::vector<Case> cases{
      {"no server key", std::nullopt, {}},
      {"empty data", std::string(), {}},
      {"longer than the buffer", std::string(300, 'x') + '\0', {}},
      {"a path",
       std::string("D:\\Other Place\\ztv.dll\0", 23),
       {"DeleteFile D:\\Other Place\\ztv.dll -> failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // AddKey puts the class key in place directly, so each pass starts out registered.
    registry_.AddKey(classKey);
    if (c.serverValue) registry_.PutValue(classKey + "\\InProcServer32", "", *c.serverValue);
    const std::size_t before = files_.Calls().size();
    EXPECT_EQ(Click().Caption, "Turn On Context Menu");
    // Only the file calls made during this click are compared.
    EXPECT_EQ(std::vector<std::string>(files_.Calls().begin() + before, files_.Calls().end()),
              c.fileCalls);
    EXPECT_FALSE(registry_.HasKey(classKey));
  }
}

TEST_F(WindowsContextMenuTest, ModulePathKeepsTheProgramFolder) {
  UseX86();
  struct Case {
    const char* program;
    const char* module;
  };
  // Only the file name after the last backslash is replaced, whether the path has a drive, spaces,
  // a non-ASCII byte or a UNC share.
  for (const Case& c : {Case{"C:\\Tools\\view.exe", "C:\\Tools\\ztv.dll"},
                        Case{"D:\\Program Files\\Zentara \xDC\\zentara.exe",
                             "D:\\Program Files\\Zentara \xDC\\ztv.dll"},
                        Case{"\\\\server\\share\\z.exe", "\\\\server\\share\\ztv.dll"}}) {
    system_.Path = c.program;
    files_.Files().clear();
    Click();
    EXPECT_TRUE(files_.Files().contains(c.module)) << c.program;
    EXPECT_EQ(
        registry_.Value("HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}\\InProcServer32", ""),
        std::string(c.module) + '\0');
    // The second click turns the entry off, so the next case starts unregistered.
    Click();
  }
}

// Each way reads only its own keys when choosing the caption. The verb way does not see the
// extension's keys, and after both ways are registered, x86 sees its own keys again.
TEST_F(WindowsContextMenuTest, EachWayReadsOnlyItsOwnKeys) {
  UseX86();
  Click();  // the extension's keys
  UseX64();
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn On Context Menu");
  Click();  // the verb's keys
  UseX86();
  EXPECT_EQ(ContextMenuCaption(registration_), "Turn Off Context Menu");
}

}  // namespace
}  // namespace zentara
