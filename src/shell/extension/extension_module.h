#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages/user_message.h"
#include "shell/extension/com_interfaces.h"
#include "shell/registry.h"

namespace zentara {

// The extension's class identifier, {4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}.
inline constexpr com::Guid kExtensionClassId{
    0x4c7e21b9, 0x8a30, 0x4f6d, {0xb2, 0x15, 0x93, 0xe0, 0xc5, 0xa7, 0xd6, 0xe2}};

// Texts of the module; the menu item's caption exists in ANSI only.
inline constexpr const char* kExtensionMenuText = "Zentara";
inline constexpr std::string_view kExtensionVerbAnsi = "Open With Zentara";
inline constexpr std::u16string_view kExtensionVerbWide = u"Open With Zentara";
inline constexpr std::string_view kExtensionHelpAnsi = "View the binary information for this file";
inline constexpr std::u16string_view kExtensionHelpWide =
    u"View the binary information for this file";
inline constexpr std::u16string_view kStartVerb = u"open";

// What the module needs from the system it runs in, beside the registry: the file manager's
// menu, the dropped-file list, message boxes and starting programs.
class ExtensionServices {
 public:
  virtual ~ExtensionServices() = default;

  // A message box without an owner window.
  virtual void ShowMessage(const UserMessage& message) = 0;
  // The module's own full path as UTF-8; nothing when it cannot be had.
  virtual std::optional<std::string> ModulePath() = 0;
  // Inserts a string item by position.
  virtual void InsertMenuString(com::MenuHandle menu, com::UInt position, com::UInt commandId,
                                const char* text) = 0;
  // The module's "CTXMENU" bitmap; none when it cannot be loaded.
  virtual com::BitmapHandle LoadMenuBitmap() = 0;
  // Shows the bitmap beside the item at position, checked or not.
  virtual void SetMenuItemBitmaps(com::MenuHandle menu, com::UInt position,
                                  com::BitmapHandle bitmap) = 0;
  virtual std::uint32_t DroppedFileCount(com::GlobalHandle fileList) = 0;
  virtual std::u16string DroppedFilePath(com::GlobalHandle fileList, std::uint32_t index) = 0;
  virtual void ReleaseMedium(com::StorageMedium& medium) = 0;
  // Starts file with parameters through the shell, no owner window, no working folder, shown
  // normally; the shell's result, where 32 and below mean failure.
  virtual std::intptr_t StartProgram(std::u16string_view verb, const std::u16string& file,
                                     const std::u16string& parameters) = 0;
};

// Module-wide state: one per loaded module.
struct ExtensionModule {
  ExtensionModule(Registry& registry, ExtensionServices& services)
      : RegistryLayer(registry), Services(services) {}

  Registry& RegistryLayer;
  ExtensionServices& Services;
  // Live class factories, live extension objects and server locks. Never below zero.
  std::uint32_t ObjectCount = 0;
  // The program to start (UTF-8), read from the registry by every class request.
  std::string ProgramPath;

  void AddObject() { ++ObjectCount; }
  void RemoveObject() {
    if (ObjectCount > 0) --ObjectCount;
  }
};

// The module's four exports.
com::HResult DllGetClassObject(ExtensionModule& module, const com::Guid& classId,
                               const com::Guid& interfaceId, void** object);
com::HResult DllCanUnloadNow(const ExtensionModule& module);
com::HResult DllRegisterServer(ExtensionModule& module);
com::HResult DllUnregisterServer(ExtensionModule& module);

// A message box of the module: the caption "Error" and an OK button.
UserMessage ExtensionMessage(std::string text, MessageIcon icon);

}  // namespace zentara
