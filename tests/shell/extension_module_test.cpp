/*
 * Tests the shell extension module through its Dll functions. The tests use an in-memory registry,
 * a FakeServices that records every request and can be made to throw, and a FakeDataObject that
 * counts its references. DllGetClassObject reads the program path from the registry and hands out
 * a class factory, and the factory creates the extension. The extension's init face takes the
 * selection, and its menu face adds the item, describes it and starts the program once per
 * selected file. The tests check object and reference counts, HRESULTs on refusal, and that thrown
 * exceptions become HRESULTs.
 */
#include "shell/extension/extension_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <stdexcept>

#include "platform/memory/memory_registry.h"
#include "shell/extension/class_factory.h"
#include "shell/extension/context_menu_bitmap.h"
#include "shell/extension/shell_ext.h"

namespace zentara {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Handles are only compared, never followed.
com::MenuHandle const kMenu = reinterpret_cast<com::MenuHandle>(0x1000);
// Distinct fake values, so FakeServices can tell which bitmap and which file list it was given.
com::BitmapHandle const kBitmap = reinterpret_cast<com::BitmapHandle>(0x2000);
com::GlobalHandle const kFileList = reinterpret_cast<com::GlobalHandle>(0x3000);

// One recorded start, compared as a whole by the defaulted equality.
struct StartedProgram {
  std::u16string Verb, File, Parameters;
  friend bool operator==(const StartedProgram&, const StartedProgram&) = default;
};

// The system around the module: records what the module asks of it.
class FakeServices final : public ExtensionServices {
 public:
  void ShowMessage(const UserMessage& message) override {
    // The check comes before recording, so a throwing call leaves no message behind.
    ThrowWhenAsked();
    Messages.push_back(message);
  }
  std::optional<std::string> ModulePath() override {
    ThrowWhenAsked();
    return OwnPath;
  }
  void InsertMenuString(com::MenuHandle menu, com::UInt position, com::UInt commandId,
                        const char* text) override {
    ThrowWhenAsked();
    // Recorded as text such as "Insert 3 100 Zentara", with a marker when the handle is not kMenu.
    MenuCalls.push_back("Insert " + std::to_string(position) + " " + std::to_string(commandId) +
                        " " + text + (menu == kMenu ? "" : " (other menu)"));
  }
  // Never throws; setting BitmapAvailable to false stands for a load that yields no bitmap.
  com::BitmapHandle LoadMenuBitmap() override { return BitmapAvailable ? kBitmap : nullptr; }
  void SetMenuItemBitmaps(com::MenuHandle, com::UInt position, com::BitmapHandle bitmap) override {
    MenuCalls.push_back("Bitmaps " + std::to_string(position) +
                        (bitmap == kBitmap ? " CTXMENU" : ""));
  }
  std::uint32_t DroppedFileCount(com::GlobalHandle list) override {
    ThrowWhenAsked();
    // Only kFileList has files; any other handle counts as an empty list.
    return list == kFileList ? static_cast<std::uint32_t>(Files.size()) : 0;
  }
  std::u16string DroppedFilePath(com::GlobalHandle, std::uint32_t index) override {
    // at() throws for an index beyond Files.
    return Files.at(index);
  }
  void ReleaseMedium(com::StorageMedium& medium) override {
    // Counts each release; the tests expect exactly one per command that received the medium.
    ++ReleasedMedia;
    medium.Handle = nullptr;
  }
  std::intptr_t StartProgram(std::u16string_view verb, const std::u16string& file,
                             const std::u16string& parameters) override {
    Started.push_back({std::u16string(verb), file, parameters});
    // Results are consumed in order, and once they run out every start answers 42.
    const std::intptr_t result = Results.empty() ? 42 : Results.front();
    if (!Results.empty()) Results.erase(Results.begin());
    return result;
  }

  std::vector<UserMessage> Messages;
  std::optional<std::string> OwnPath = "C:\\Tools\\ztv.dll";
  std::vector<std::string> MenuCalls;
  bool BitmapAvailable = true;
  std::vector<std::u16string> Files;
  int ReleasedMedia = 0;
  std::vector<StartedProgram> Started;
  std::vector<std::intptr_t> Results;
  // Thrown by every service that can fail, to stand for whatever a system call might throw.
  std::exception_ptr Throws;

 private:
  void ThrowWhenAsked() const {
    // Rethrows the stored exception, which may be of any type, including a non-class value.
    if (Throws) std::rethrow_exception(Throws);
  }
};

// A data object that hands out the file list as the shell's does, and counts its references.
class FakeDataObject final : public com::IDataObject {
 public:
  com::HResult ZENTARA_COM_CALL QueryInterface(const com::Guid&, void** object) override {
    *object = nullptr;
    return com::kNoInterface;
  }
  // References starts at 1 for the test's own reference, so 2 means the extension holds one.
  com::ULong ZENTARA_COM_CALL AddRef() override { return ++References; }
  com::ULong ZENTARA_COM_CALL Release() override { return --References; }
  com::HResult ZENTARA_COM_CALL GetData(com::FormatEtc* format,
                                        com::StorageMedium* medium) override {
    // The format is recorded even when the call fails, so tests can check what was asked for.
    Asked = *format;
    // A failing Result leaves the medium untouched.
    if (com::Failed(Result)) return Result;
    *medium = com::StorageMedium{MediumKind, Handle, nullptr};
    return Result;
  }
  com::HResult ZENTARA_COM_CALL GetDataHere(com::FormatEtc*, com::StorageMedium*) override {
    return com::kFail;
  }
  com::HResult ZENTARA_COM_CALL QueryGetData(com::FormatEtc*) override { return com::kFail; }
  com::HResult ZENTARA_COM_CALL GetCanonicalFormatEtc(com::FormatEtc*, com::FormatEtc*) override {
    return com::kFail;
  }
  com::HResult ZENTARA_COM_CALL SetData(com::FormatEtc*, com::StorageMedium*, com::Bool) override {
    return com::kFail;
  }
  com::HResult ZENTARA_COM_CALL EnumFormatEtc(com::Dword, void**) override { return com::kFail; }
  com::HResult ZENTARA_COM_CALL DAdvise(com::FormatEtc*, com::Dword, void*, com::Dword*) override {
    return com::kFail;
  }
  com::HResult ZENTARA_COM_CALL DUnadvise(com::Dword) override { return com::kFail; }
  com::HResult ZENTARA_COM_CALL EnumDAdvise(void**) override { return com::kFail; }

  com::ULong References = 1;
  com::HResult Result = com::kOk;
  com::Dword MediumKind = com::kMediumGlobalMemory;
  com::GlobalHandle Handle = kFileList;
  com::FormatEtc Asked{};
};

// Differs from the extension's class id only in the last byte.
constexpr com::Guid kOtherClass{
    0x4c7e21b9, 0x8a30, 0x4f6d, {0xb2, 0x15, 0x93, 0xe0, 0xc5, 0xa7, 0xd6, 0xe3}};

class ExtensionModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default value holds the program path with a trailing NUL: 17 characters plus one make
    // the 18 bytes, and ProgramPath must come out without the NUL.
    registry_.PutValue("HKLM\\Software\\Zentara", "", std::string("C:\\Tools\\view.exe\0", 18));
  }

  com::IClassFactory* ClassFactory() {
    void* object = nullptr;
    // Each call reads the registry again and leaves one more object counted.
    EXPECT_EQ(DllGetClassObject(module_, kExtensionClassId, com::kIidIClassFactory, &object),
              com::kOk);
    return static_cast<com::IClassFactory*>(object);
  }

  // A new extension through the class factory, as the file manager makes it.
  com::IContextMenu* NewContextMenu() {
    com::IClassFactory* factory = ClassFactory();
    void* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, com::kIidIContextMenu, &object), com::kOk);
    // The factory is released at once, so only the extension remains counted afterwards.
    factory->Release();
    return static_cast<com::IContextMenu*>(object);
  }

  com::IShellExtInit* InitFace(com::IContextMenu* menu) {
    void* object = nullptr;
    EXPECT_EQ(menu->QueryInterface(com::kIidIShellExtInit, &object), com::kOk);
    return static_cast<com::IShellExtInit*>(object);
  }

  // An extension initialised with data_, as after the user right-clicked the selection.
  com::IContextMenu* SelectedContextMenu() {
    com::IContextMenu* menu = NewContextMenu();
    com::IShellExtInit* init = InitFace(menu);
    // The extension takes a reference on data_ here and releases it when it is freed.
    EXPECT_EQ(init->Initialize(nullptr, &data_, nullptr), com::kOk);
    init->Release();
    return menu;
  }

  com::HResult InvokeOffset(com::IContextMenu* menu, std::uintptr_t offset) {
    com::InvokeCommandInfo info{};
    info.Size = sizeof info;
    // A command given by offset travels as the value of the verb pointer.
    info.Verb = reinterpret_cast<const char*>(offset);
    return menu->InvokeCommand(&info);
  }

  MemoryRegistry registry_;
  FakeServices services_;
  // Declared after registry_ and services_, which it refers to, so they exist first.
  ExtensionModule module_{registry_, services_};
  FakeDataObject data_;
};

const UserMessage kNoRegistryEntry{"Can't find Zentara registry entry", "Error", MessageIcon::Error,
                                   MessageButtons::Ok};

UserMessage InformationError(std::string text) {
  return UserMessage{std::move(text), "Error", MessageIcon::Information, MessageButtons::Ok};
}

TEST_F(ExtensionModuleTest, ClassRequestForAnotherClassTouchesNothing) {
  // A non-null starting value shows that the out pointer is cleared on refusal.
  void* object = &data_;
  EXPECT_EQ(DllGetClassObject(module_, kOtherClass, com::kIidIClassFactory, &object),
            com::kClassNotAvailable);
  EXPECT_EQ(object, nullptr);
  // An unknown class is refused before the registry is read.
  EXPECT_THAT(registry_.Calls(), IsEmpty());
  EXPECT_THAT(services_.Messages, IsEmpty());
}

TEST_F(ExtensionModuleTest, ClassRequestNeedsTheProgramPath) {
  for (const bool keyMissing : {true, false}) {
    SCOPED_TRACE(keyMissing ? "key missing" : "value of size 0");
    MemoryRegistry registry;
    // The value exists but is empty, which must count the same as a missing key.
    if (!keyMissing) registry.PutValue("HKLM\\Software\\Zentara", "", "");
    FakeServices services;
    ExtensionModule module{registry, services};
    void* object = &data_;
    EXPECT_EQ(DllGetClassObject(module, kExtensionClassId, com::kIidIClassFactory, &object),
              com::kClassNotAvailable);
    EXPECT_EQ(object, nullptr);
    EXPECT_THAT(
        registry.Calls(),
        ElementsAre(::testing::StartsWith("QueryDefaultValue HKLM\\Software\\Zentara (260)")));
    EXPECT_THAT(services.Messages, ElementsAre(kNoRegistryEntry));
    // No factory is left alive after the refusal.
    EXPECT_EQ(module.ObjectCount, 0u);
  }
}

TEST_F(ExtensionModuleTest, ClassObjectCountsAndTheModuleUnloadsAtZero) {
  // With no object alive the module may unload.
  EXPECT_EQ(DllCanUnloadNow(module_), com::kOk);
  com::IClassFactory* factory = ClassFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(module_.ProgramPath, "C:\\Tools\\view.exe");
  EXPECT_EQ(module_.ObjectCount, 1u);
  // The live factory keeps the module loaded.
  EXPECT_EQ(DllCanUnloadNow(module_), com::kFalse);

  void* same = nullptr;
  EXPECT_EQ(factory->QueryInterface(com::kIidIUnknown, &same), com::kOk);
  // IUnknown answers with the factory pointer itself and takes a second reference, so the Release
  // gives back 1.
  EXPECT_EQ(same, factory);
  EXPECT_EQ(factory->Release(), 1u);

  // LockServer(1) counts as one more object, and LockServer(0) takes it away again.
  EXPECT_EQ(factory->LockServer(1), com::kOk);
  EXPECT_EQ(module_.ObjectCount, 2u);
  EXPECT_EQ(factory->LockServer(0), com::kOk);
  // The last reference frees the factory and brings ObjectCount to zero.
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(module_.ObjectCount, 0u);
  EXPECT_EQ(DllCanUnloadNow(module_), com::kOk);
}

TEST_F(ExtensionModuleTest, ClassRequestForAnotherInterfaceDestroysTheFactory) {
  void* object = &data_;
  // The factory is made, cannot provide the requested interface, and is freed again, so nothing
  // stays counted.
  EXPECT_EQ(DllGetClassObject(module_, kExtensionClassId, com::kIidIContextMenu, &object),
            com::kNoInterface);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(module_.ObjectCount, 0u);
}

TEST_F(ExtensionModuleTest, EveryClassRequestReadsTheProgramPathAfresh) {
  ClassFactory()->Release();
  // E:\New\view.exe is 15 characters, and its NUL makes 16.
  registry_.PutValue("HKLM\\Software\\Zentara", "", std::string("E:\\New\\view.exe\0", 16));
  ClassFactory()->Release();
  EXPECT_EQ(module_.ProgramPath, "E:\\New\\view.exe");
}

TEST_F(ExtensionModuleTest, UnlockNeverTakesTheCountBelowZero) {
  com::IClassFactory* factory = ClassFactory();
  // ObjectCount is unsigned, and the unlock must leave it at 0 rather than wrap.
  module_.ObjectCount = 0;  // as if every other object were gone
  EXPECT_EQ(factory->LockServer(0), com::kOk);
  EXPECT_EQ(module_.ObjectCount, 0u);
  // Restored so that the factory's own release brings the count back to 0.
  module_.ObjectCount = 1;
  factory->Release();
}

TEST_F(ExtensionModuleTest, CreateInstanceRefusesAggregationAndForeignInterfaces) {
  com::IClassFactory* factory = ClassFactory();
  void* object = &data_;
  // Any non-null outer object is refused.
  EXPECT_EQ(factory->CreateInstance(&data_, com::kIidIContextMenu, &object),
            com::kClassNoAggregation);
  EXPECT_EQ(object, nullptr);
  object = &data_;
  EXPECT_EQ(factory->CreateInstance(nullptr, com::kIidIClassFactory, &object), com::kNoInterface);
  EXPECT_EQ(object, nullptr);
  // Only the factory is still counted.
  EXPECT_EQ(module_.ObjectCount, 1u);  // the refused object is gone again
  factory->Release();
}

TEST_F(ExtensionModuleTest, BothFacesShareOneObject) {
  com::IContextMenu* menu = NewContextMenu();
  EXPECT_EQ(module_.ObjectCount, 1u);
  com::IShellExtInit* init = InitFace(menu);
  void* unknown = nullptr;
  EXPECT_EQ(menu->QueryInterface(com::kIidIUnknown, &unknown), com::kOk);
  // IUnknown answers with the IShellExtInit face, the same pointer that init holds.
  EXPECT_EQ(unknown, init);
  void* backToMenu = nullptr;
  EXPECT_EQ(init->QueryInterface(com::kIidIContextMenu, &backToMenu), com::kOk);
  EXPECT_EQ(backToMenu, menu);
  void* none = &data_;
  EXPECT_EQ(init->QueryInterface(com::kIidIDataObject, &none), com::kNoInterface);
  EXPECT_EQ(none, nullptr);

  // Four references are held: menu, init, unknown and backToMenu. The releases count down 3, 2 and
  // 1, and the fourth, made through init on behalf of backToMenu, frees the object.
  EXPECT_EQ(menu->Release(), 3u);
  EXPECT_EQ(init->Release(), 2u);
  EXPECT_EQ(static_cast<com::IUnknown*>(unknown)->Release(), 1u);
  EXPECT_EQ(init->Release(), 0u);
  EXPECT_EQ(module_.ObjectCount, 0u);
}

TEST_F(ExtensionModuleTest, InitializeHoldsTheLatestDataObject) {
  com::IContextMenu* menu = NewContextMenu();
  com::IShellExtInit* init = InitFace(menu);
  FakeDataObject other;
  EXPECT_EQ(init->Initialize(nullptr, &data_, nullptr), com::kOk);
  // The first Initialize takes one reference, so 1 becomes 2.
  EXPECT_EQ(data_.References, 2u);
  EXPECT_EQ(init->Initialize(nullptr, &data_, nullptr), com::kOk);
  // Initializing again with the same object leaves its count at 2, not 3.
  EXPECT_EQ(data_.References, 2u);
  EXPECT_EQ(init->Initialize(nullptr, &other, nullptr), com::kOk);
  // Switching objects releases the old one and references the new one.
  EXPECT_EQ(data_.References, 1u);
  EXPECT_EQ(other.References, 2u);
  init->Release();
  menu->Release();
  // Freeing the extension releases the data object it held last.
  EXPECT_EQ(other.References, 1u);
}

TEST_F(ExtensionModuleTest, QueryContextMenuAddsOneItemWithItsBitmap) {
  com::IContextMenu* menu = NewContextMenu();
  // The default-only flag adds nothing and returns 0.
  EXPECT_EQ(menu->QueryContextMenu(kMenu, 3, 100, 200, com::kMenuDefaultOnly), 0);
  EXPECT_THAT(services_.MenuCalls, IsEmpty());

  // Otherwise one item goes in at the given position with the first command id, and 1 is returned.
  EXPECT_EQ(menu->QueryContextMenu(kMenu, 3, 100, 100, 0x10), 1);
  EXPECT_THAT(services_.MenuCalls, ElementsAre("Insert 3 100 Zentara", "Bitmaps 3 CTXMENU"));
  EXPECT_THAT(services_.Messages, IsEmpty());

  services_.MenuCalls.clear();
  services_.BitmapAvailable = false;
  // Without a bitmap the item is still inserted; only the information message reports the failed
  // load.
  EXPECT_EQ(menu->QueryContextMenu(kMenu, 0, 7, 7, 0), 1);
  EXPECT_THAT(services_.MenuCalls, ElementsAre("Insert 0 7 Zentara"));
  EXPECT_THAT(services_.Messages, ElementsAre(InformationError("Load Bitmap failed!")));
  menu->Release();
}

TEST_F(ExtensionModuleTest, GetCommandStringCopiesOnlyWhatFits) {
  com::IContextMenu* menu = NewContextMenu();
  struct Case {
    com::UInt kind;
    com::UInt size;
    com::HResult result;
    std::string copied;  // the bytes expected at the start of the buffer, NUL included
  };
  // The verb in UTF-16 little-endian with its NUL: 18 characters in 36 bytes.
  const std::string verbWide("O\0p\0e\0n\0 \0W\0i\0t\0h\0 \0Z\0e\0n\0t\0a\0r\0a\0\0\0", 36);
  std::string helpWide;
  for (const char c : std::string_view("View the binary information for this file")) {
    helpWide += c;
    helpWide += '\0';
  }
  helpWide += std::string(2, '\0');
  // Sizes count characters. Kinds 0 and 4 need 18 for the 17-character verb plus NUL, and kinds 1
  // and 5 need 42 for the 41-character help text plus NUL; one less is refused with nothing
  // written. Kinds 2 and 6 succeed without writing, and 3, 7 and any other kind are refused.
  const std::vector<Case> cases{
      {0, 18, com::kOk, std::string("Open With Zentara\0", 18)},
      {0, 17, com::kInvalidArgument, ""},
      {1, 42, com::kOk, std::string("View the binary information for this file\0", 42)},
      {1, 41, com::kInvalidArgument, ""},
      {2, 0, com::kOk, ""},
      {3, 100, com::kInvalidArgument, ""},
      {4, 18, com::kOk, verbWide},
      {4, 17, com::kInvalidArgument, ""},
      {5, 42, com::kOk, helpWide},
      {5, 41, com::kInvalidArgument, ""},
      {6, 0, com::kOk, ""},
      {7, 100, com::kInvalidArgument, ""},
      {0xFFFFFFFF, 100, com::kInvalidArgument, ""},
  };
  for (const Case& c : cases) {
    std::array<char, 128> buffer;
    // The filler shows exactly how many bytes were written.
    buffer.fill('#');
    EXPECT_EQ(menu->GetCommandString(0, c.kind, nullptr, buffer.data(), c.size), c.result)
        << c.kind << " " << c.size;
    EXPECT_EQ(std::string(buffer.data(), c.copied.size()), c.copied) << c.kind << " " << c.size;
    EXPECT_EQ(buffer[c.copied.size()], '#') << "nothing more is written";
  }
  menu->Release();
}

TEST_F(ExtensionModuleTest, InvokeCommandStartsTheProgramForEachFileLastFirst) {
  services_.Files = {u"C:\\a.dll", u"C:\\My Files\\b c.exe", u"D:\\\u00DCber\\d.sys"};
  com::IContextMenu* menu = SelectedContextMenu();
  EXPECT_EQ(InvokeOffset(menu, 5), com::kOk);  // any offset runs the one command

  EXPECT_EQ(data_.Asked.Format, com::kClipboardFormatFileDrop);
  EXPECT_EQ(data_.Asked.TargetDevice, nullptr);
  EXPECT_EQ(data_.Asked.Aspect, com::kAspectContent);
  EXPECT_EQ(data_.Asked.Index, -1);
  EXPECT_EQ(data_.Asked.Medium, com::kMediumGlobalMemory);
  const std::u16string program = u"C:\\Tools\\view.exe";
  // Files are started from last to first, each path quoted whole, spaces and non-ASCII characters
  // included.
  EXPECT_THAT(services_.Started,
              ElementsAre(StartedProgram{u"open", program, u"\"D:\\\u00DCber\\d.sys\""},
                          StartedProgram{u"open", program, u"\"C:\\My Files\\b c.exe\""},
                          StartedProgram{u"open", program, u"\"C:\\a.dll\""}));
  EXPECT_THAT(services_.Messages, IsEmpty());
  // The medium is released once, after all the starts.
  EXPECT_EQ(services_.ReleasedMedia, 1);
  menu->Release();
  // Freeing the extension gives back its reference on data_.
  EXPECT_EQ(data_.References, 1u);
}

// The registry holds the path as the program wrote it, wide; the start names that same file.
TEST_F(ExtensionModuleTest, AProgramPathInAnyScriptIsStartedWhole) {
  registry_.PutValue("HKLM\\Software\\Zentara", "",
                     std::string("C:\\Zent\xC3\xA4ra \xCE\xA9 \xD0\x9B\xD0\xB8\xD1\x81\xD1\x82 "
                                 "\xE8\xA1\xA8\\view.exe") +
                         '\0');
  services_.Files = {u"C:\\a.dll"};
  com::IContextMenu* menu = SelectedContextMenu();
  EXPECT_EQ(InvokeOffset(menu, 0), com::kOk);
  // The UTF-8 bytes stored in the registry must come out as exactly this UTF-16 path.
  EXPECT_THAT(services_.Started,
              ElementsAre(StartedProgram{
                  u"open", u"C:\\Zent\u00E4ra \u03A9 \u041B\u0438\u0441\u0442 \u8868\\view.exe",
                  u"\"C:\\a.dll\""}));
  menu->Release();
}

TEST_F(ExtensionModuleTest, InvokeCommandGoesOnAfterAFailedStart) {
  services_.Files = {u"a", u"b", u"c"};
  // The starts answer 42, 32 and 33; only the middle one yields a message, and the third file is
  // still started.
  services_.Results = {42, 32, 33};
  com::IContextMenu* menu = SelectedContextMenu();
  EXPECT_EQ(InvokeOffset(menu, 0), com::kOk);
  EXPECT_EQ(services_.Started.size(), 3u);
  EXPECT_THAT(services_.Messages, ElementsAre(InformationError("ShellExecute failed!")));
  menu->Release();
}

TEST_F(ExtensionModuleTest, InvokeCommandRefusals) {
  com::IContextMenu* menu = NewContextMenu();
  com::InvokeCommandInfo byName{};
  byName.Verb = "Open With Zentara";
  // A verb given as text rather than as an offset is refused.
  EXPECT_EQ(menu->InvokeCommand(&byName), com::kInvalidArgument);
  // 0x10000 is refused as well, while the offsets 0 and 5 used elsewhere are accepted.
  EXPECT_EQ(InvokeOffset(menu, 0x10000), com::kInvalidArgument);
  EXPECT_EQ(InvokeOffset(menu, 0), com::kFail);  // not initialised
  menu->Release();

  struct Case {
    const char* name;
    com::HResult dataResult;
    com::GlobalHandle handle;
    std::vector<std::u16string> files;
    com::HResult expected;
    int released;
    std::vector<UserMessage> messages;
  };
  // A failure from GetData is passed back unchanged, and nothing is released since no medium was
  // received. A null handle gives kUnexpected but still releases the medium.
  const std::vector<Case> cases{
      {"no file list",
       static_cast<com::HResult>(0x80040064u),
       kFileList,
       {u"x"},
       static_cast<com::HResult>(0x80040064u),
       0,
       {}},
      {"no global handle", com::kOk, nullptr, {u"x"}, com::kUnexpected, 1, {}},
      {"empty selection",
       com::kOk,
       kFileList,
       {},
       com::kOk,
       1,
       {InformationError("No files selected")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_.Result = c.dataResult;
    data_.Handle = c.handle;
    services_.Files = c.files;
    // Reset for each case, since the counts accumulate in the shared services_.
    services_.ReleasedMedia = 0;
    services_.Messages.clear();
    // Each case gets a fresh extension, initialised with data_ as set up for that case.
    com::IContextMenu* selected = SelectedContextMenu();
    EXPECT_EQ(InvokeOffset(selected, 0), c.expected);
    EXPECT_EQ(services_.ReleasedMedia, c.released);
    EXPECT_EQ(services_.Messages, c.messages);
    EXPECT_THAT(services_.Started, IsEmpty());
    selected->Release();
  }
}

TEST_F(ExtensionModuleTest, NoExceptionCrossesIntoTheFileManager) {
  struct Case {
    const char* name;
    std::exception_ptr thrown;
    com::HResult answer;
  };
  // bad_alloc maps to out of memory; any other exception, even a thrown int, maps to unexpected.
  const Case cases[] = {
      {"out of memory", std::make_exception_ptr(std::bad_alloc()), com::kOutOfMemory},
      {"any other exception", std::make_exception_ptr(std::runtime_error("lost")),
       com::kUnexpected},
      {"not even an exception class", std::make_exception_ptr(7), com::kUnexpected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_.Files = {u"a"};
    services_.ReleasedMedia = 0;
    com::IContextMenu* menu = SelectedContextMenu();
    // Set after initialising, so only the calls below throw.
    services_.Throws = c.thrown;
    EXPECT_EQ(menu->QueryContextMenu(kMenu, 0, 1, 1, 0), c.answer);
    // A throwing service ends the command, yet the medium it received is still released.
    EXPECT_EQ(InvokeOffset(menu, 0), c.answer);
    EXPECT_EQ(services_.ReleasedMedia, 1);  // released however the command ends

    MemoryRegistry withoutProgramPath;  // the class request has a message to show
    ExtensionModule module{withoutProgramPath, services_};
    void* object = &data_;
    // Refused with the same answer as the calls above, and the pointer is still cleared.
    EXPECT_EQ(DllGetClassObject(module, kExtensionClassId, com::kIidIClassFactory, &object),
              c.answer);
    EXPECT_EQ(object, nullptr);
    // Registering still answers kOk while every service throws.
    EXPECT_EQ(DllRegisterServer(module), com::kOk);

    // Cleared before the release, so freeing the extension runs without throwing.
    services_.Throws = nullptr;
    menu->Release();
  }
  EXPECT_THAT(services_.Started, IsEmpty());
  // Every extension made in the loop was freed.
  EXPECT_EQ(module_.ObjectCount, 0u);
}

TEST_F(ExtensionModuleTest, RegisterServerWritesTheClassLayoutWithItsOwnPath) {
  MemoryRegistry registry;
  ExtensionModule module{registry, services_};
  // Set after construction, so the path is read at registration time.
  services_.OwnPath = "C:\\Program Files (x86)\\Z\\ztv.dll";
  EXPECT_EQ(DllRegisterServer(module), com::kOk);
  const std::string classKey = "HKCR\\CLSID\\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}";
  EXPECT_THAT(registry.Dump(),
              ElementsAre("HKCR\\*", "HKCR\\*\\shellex", "HKCR\\*\\shellex\\ContextMenuHandlers",
                          "HKCR\\*\\shellex\\ContextMenuHandlers\\Zentara",
                          "HKCR\\*\\shellex\\ContextMenuHandlers\\Zentara @ = "
                          "{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}",
                          "HKCR\\CLSID", classKey, classKey + " @ = Zentara Shell Extension",
                          classKey + "\\InProcServer32",
                          classKey + "\\InProcServer32 @ = C:\\Program Files (x86)\\Z\\ztv.dll",
                          classKey + "\\InProcServer32 ThreadingModel = Apartment"));
  // Every key opened while registering has been closed again.
  EXPECT_EQ(registry.OpenKeyCount(), 0u);

  EXPECT_EQ(DllUnregisterServer(module), com::kOk);
  // Unregistering removes the handler key and the class key with their values, and keeps the
  // shared parent keys.
  EXPECT_THAT(registry.Dump(), ElementsAre("HKCR\\*", "HKCR\\*\\shellex",
                                           "HKCR\\*\\shellex\\ContextMenuHandlers", "HKCR\\CLSID"));
  // Nothing to delete is no failure either.
  EXPECT_EQ(DllUnregisterServer(module), com::kOk);

  registry.Fail(RegistryOperation::CreateKey, classKey);
  // A failed class key still reports success but leaves no handler entry behind.
  EXPECT_EQ(DllRegisterServer(module), com::kOk);
  EXPECT_FALSE(registry.HasKey("HKCR\\*\\shellex\\ContextMenuHandlers\\Zentara"));
}

TEST(ContextMenuBitmap, SixteenBySixteenAt24BitsBottomRowFirst) {
  const std::vector<std::uint8_t> file = ContextMenuBitmapFile();
  // A 14-byte file header, a 40-byte info header and 16 rows of 16 pixels at 3 bytes each make 822
  // bytes; rows of 48 bytes need no padding to a multiple of 4.
  ASSERT_EQ(file.size(), 14u + 40u + 16u * 16u * 3u);
  auto u32 = [&](std::size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24;
  };
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(u32(2), file.size());
  // Pixel data starts at 54, right after both headers.
  EXPECT_EQ(u32(10), 54);
  EXPECT_EQ(u32(14), 40);
  EXPECT_EQ(u32(18), 16);
  EXPECT_EQ(u32(22), 16);
  // 24 bits per pixel at offset 28, then compression 0 at offset 30.
  EXPECT_EQ(file[28], 24);
  EXPECT_EQ(u32(30), 0);
  // The top row comes last: its first pixel is background, the next row starts with the frame.
  const std::size_t topRow = 54 + 15 * 48;
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + topRow, file.begin() + topRow + 3),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
  const std::size_t secondRow = 54 + 14 * 48;
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + secondRow, file.begin() + secondRow + 3),
            (std::vector<std::uint8_t>{0x8F, 0x3F, 0x1F}));
}

}  // namespace
}  // namespace zentara
