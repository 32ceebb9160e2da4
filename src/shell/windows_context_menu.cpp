/*
 * Registers the program in the Windows context menu in one of two ways, chosen afresh on each
 * call. Native x64 gets a plain shell verb under the all-files key in the 64-bit registry view.
 * Every other system gets the extension module, written out from the program's own resources
 * beside the program and registered as a class with a context-menu handler. MnuContextMenuClick
 * checks whether the chosen way is registered and turns it off or on; both ways return the
 * messages to show and the new caption.
 */
#include "shell/windows_context_menu.h"

#include <string>

#include "shell/extension_keys.h"

namespace zentara {
namespace {

constexpr std::string_view kVerbKey = "*\\shell\\Zentara";
constexpr std::string_view kVerbCommandKey = "*\\shell\\Zentara\\command";
constexpr std::string_view kVerbCaption = "Open with &Zentara";

// The verb's keys are always reached in the 64-bit view, with read and write access.
constexpr RegistryOptions kVerbKeyOptions{RegistryAccess::ReadWrite, RegistryView::Wide64};

constexpr std::string_view kModuleResourceType = "VDLL";
constexpr std::string_view kModuleResourceName = "BINFILE";

UserMessage ErrorMessage(std::string text) {
  return UserMessage{std::move(text), "Error", MessageIcon::Error, MessageButtons::Ok};
}

// "program" "%1": the program with the clicked file as its one argument.
std::string VerbCommandText(const std::string& programPath) {
  // With C:\Tools\z.exe this gives "C:\Tools\z.exe" "%1".
  return "\"" + programPath + "\" \"%1\"";
}

// The module file lies in the program's folder.
std::string ModulePathBeside(const std::string& programPath) {
  // C:\Tools\z.exe gives C:\Tools\ztv.dll, and a path with no backslash gives \ztv.dll.
  const std::size_t lastBackslash = programPath.rfind('\\');
  const std::string folder =
      lastBackslash == std::string::npos ? std::string() : programPath.substr(0, lastBackslash);
  return folder + "\\" + std::string(kExtensionModuleName);
}

bool IsVerbRegistered(Registry& registry) {
  // The verb key is looked up with the same 64-bit view options it is created with.
  ScopedRegistryKey key(registry,
                        registry.OpenKey(RegistryKey::ClassesRoot, kVerbKey, kVerbKeyOptions));
  return static_cast<bool>(key);
}

bool IsExtensionRegistered(Registry& registry) {
  // Opened in the default view, which is where WriteExtensionClassKeys creates it.
  ScopedRegistryKey key(registry, registry.OpenKey(RegistryKey::ClassesRoot, kExtensionClassKey));
  return static_cast<bool>(key);
}

ContextMenuClickResult TurnVerbOn(const WindowsShellLayers& layers) {
  Registry& registry = layers.RegistryLayer;
  const std::optional<std::string> programPath = layers.System.ProgramPath();
  if (!programPath) return {};

  {
    ScopedRegistryKey verbKey(
        registry, registry.CreateKey(RegistryKey::ClassesRoot, kVerbKey, kVerbKeyOptions));
    if (!verbKey) {
      return {{ErrorMessage("Unable to create reg key *\\shell\\Zentara. You may need to run this "
                            "program as Administrator")},
              std::nullopt};
    }
    registry.SetDefaultValue(*verbKey, kVerbCaption);
  }
  {
    // A failure here goes unreported: the verb key alone already reads as registered.
    ScopedRegistryKey commandKey(
        registry, registry.CreateKey(RegistryKey::ClassesRoot, kVerbCommandKey, kVerbKeyOptions));
    if (commandKey) registry.SetDefaultValue(*commandKey, VerbCommandText(*programPath));
  }
  return {{}, kTurnOffContextMenuCaption};
}

ContextMenuClickResult TurnVerbOff(const WindowsShellLayers& layers) {
  // Deleting in the 64-bit view needs the extended delete, so its absence is reported before any
  // key is touched.
  if (!layers.System.HasFunction("advapi32", kExtendedKeyDelete)) {
    return {{ErrorMessage("Unable to get address of RegDeleteKeyEx")}, std::nullopt};
  }
  // The command subkey goes first because DeleteKey removes only keys without subkeys; both
  // results are ignored.
  layers.RegistryLayer.DeleteKey(RegistryKey::ClassesRoot, kVerbCommandKey, RegistryView::Wide64);
  layers.RegistryLayer.DeleteKey(RegistryKey::ClassesRoot, kVerbKey, RegistryView::Wide64);
  return {{}, kTurnOnContextMenuCaption};
}

ContextMenuClickResult TurnExtensionOn(const WindowsShellLayers& layers) {
  Registry& registry = layers.RegistryLayer;
  ContextMenuClickResult result;
  bool succeeded = false;
  const std::optional<std::string> programPath = layers.System.ProgramPath();
  if (programPath) {
    const std::optional<std::vector<std::uint8_t>> moduleBytes =
        layers.Resources.Find(kModuleResourceType, kModuleResourceName);
    if (moduleBytes) {
      {
        ScopedRegistryKey programKey(
            registry, registry.CreateKey(RegistryKey::LocalMachine, kProgramPathKey));
        if (programKey) registry.SetDefaultValue(*programKey, *programPath);
      }
      const std::string modulePath = ModulePathBeside(*programPath);
      // A module that cannot be written gives only a warning; the class keys are still written,
      // and the way can still count as on.
      if (!layers.Files.Write(modulePath, *moduleBytes)) {
        result.Messages.push_back(UserMessage{
            "Unable to create ztv.dll. There may be previous version already.\nPlease delete the "
            "old version before turning shell extension on.",
            "Warning", MessageIcon::None, MessageButtons::Ok});
      }
      if (WriteExtensionClassKeys(registry, modulePath)) {
        result.Caption = kTurnOffContextMenuCaption;
        succeeded = true;
      }
    }
  }
  // One message covers every failure here: no program path, no module resource, or a class key
  // that cannot be created.
  if (!succeeded) result.Messages.push_back(ErrorMessage("Resource Error"));
  return result;
}

ContextMenuClickResult TurnExtensionOff(const WindowsShellLayers& layers) {
  Registry& registry = layers.RegistryLayer;
  registry.DeleteKey(RegistryKey::ClassesRoot, kExtensionHandlerKey);
  // The module path is read from the server key before that key is deleted; when the reported size
  // is 0, no file delete is tried.
  const std::optional<RegistryText> modulePath =
      registry.QueryDefaultValue(RegistryKey::ClassesRoot, kExtensionServerKey, kPathBufferSize);
  if (modulePath && modulePath->Size != 0) layers.Files.Delete(modulePath->Text);
  // Deleted child before parent, since DeleteKey needs a key without subkeys.
  registry.DeleteKey(RegistryKey::ClassesRoot, kExtensionServerKey);
  registry.DeleteKey(RegistryKey::ClassesRoot, kExtensionClassKey);
  return {{}, kTurnOnContextMenuCaption};
}

}  // namespace

bool IsNative64BitSystem(SystemInfo& system) {
  // Without GetNativeSystemInfo the system counts as not x64; the architecture is asked for only
  // after this check, as SystemInfo requires.
  if (!system.HasFunction("kernel32", "GetNativeSystemInfo")) return false;
  return system.NativeProcessorArchitecture() == kProcessorArchitectureAmd64;
}

bool WindowsContextMenuRegistration::IsContextMenuRegistered() {
  return IsNative64BitSystem(layers_.System) ? IsVerbRegistered(layers_.RegistryLayer)
                                             : IsExtensionRegistered(layers_.RegistryLayer);
}

ContextMenuClickResult WindowsContextMenuRegistration::MnuContextMenuClick() {
  if (IsNative64BitSystem(layers_.System)) {
    return IsVerbRegistered(layers_.RegistryLayer) ? TurnVerbOff(layers_) : TurnVerbOn(layers_);
  }
  return IsExtensionRegistered(layers_.RegistryLayer) ? TurnExtensionOff(layers_)
                                                      : TurnExtensionOn(layers_);
}

}  // namespace zentara
