/*
 * Implements the module's four exports over one ExtensionModule. The class request checks the
 * class identifier, reads the program's path into the module and hands out a new factory.
 * Unloading is allowed only when the object count is zero, and registering or unregistering writes
 * or deletes the extension's keys, answering success either way.
 */
#include "shell/extension/extension_module.h"

#include <new>

#include "shell/extension/class_factory.h"
#include "shell/extension/com_boundary.h"
#include "shell/extension_keys.h"

namespace zentara {

UserMessage ExtensionMessage(std::string text, MessageIcon icon) {
  return UserMessage{std::move(text), "Error", icon, MessageButtons::Ok};
}

com::HResult DllGetClassObject(ExtensionModule& module, const com::Guid& classId,
                               const com::Guid& interfaceId, void** object) {
  return AnswerAtComBoundary([&] {
    if (object == nullptr) return com::kInvalidArgument;
    *object = nullptr;
    // Any other class is refused before the registry is read.
    if (!(classId == kExtensionClassId)) return com::kClassNotAvailable;
    const std::optional<RegistryText> programPath = module.RegistryLayer.QueryDefaultValue(
        RegistryKey::LocalMachine, kProgramPathKey, kPathBufferSize);
    // A missing value and an empty one both show an error box and refuse the class; ProgramPath
    // then keeps the text from an earlier request.
    if (!programPath || programPath->Size == 0) {
      module.Services.ShowMessage(
          ExtensionMessage("Can't find Zentara registry entry", MessageIcon::Error));
      return com::kClassNotAvailable;
    }
    module.ProgramPath = programPath->Text;
    // The factory starts at reference count zero; its QueryInterface raises it to one for the
    // caller, or destroys it when the interface is refused.
    auto* factory = new (std::nothrow) TClassFactory(module, classId);
    if (factory == nullptr) return com::kOutOfMemory;
    return factory->QueryInterface(interfaceId, object);
  });
}

com::HResult DllCanUnloadNow(const ExtensionModule& module) {
  return module.ObjectCount == 0 ? com::kOk : com::kFalse;
}

com::HResult DllRegisterServer(ExtensionModule& module) {
  try {
    // When the module's own path can't be had, nothing is written and the answer is still success.
    if (const std::optional<std::string> modulePath = module.Services.ModulePath()) {
      WriteExtensionClassKeys(module.RegistryLayer, *modulePath);
    }
  } catch (...) {
    // The keys are written as far as they could be; registering still answers success.
  }
  return com::kOk;
}

com::HResult DllUnregisterServer(ExtensionModule& module) {
  try {
    module.RegistryLayer.DeleteKey(RegistryKey::ClassesRoot, kExtensionHandlerKey);
    module.RegistryLayer.DeleteKey(RegistryKey::ClassesRoot, kExtensionServerKey);
    module.RegistryLayer.DeleteKey(RegistryKey::ClassesRoot, kExtensionClassKey);
  } catch (...) {
    // Results of the deletes are not looked at; neither is a failure on the way.
  }
  return com::kOk;
}

}  // namespace zentara
