/*
 * Registers the extension's class in the registry, with its display name and an in-process server
 * subkey holding the module path and apartment threading. It then writes the handler key that
 * points the all-files context menu at the class.
 */
#include "shell/extension_keys.h"

namespace zentara {

bool WriteExtensionClassKeys(Registry& registry, std::string_view modulePath) {
  ScopedRegistryKey classKey(registry,
                             registry.CreateKey(RegistryKey::ClassesRoot, kExtensionClassKey));
  if (!classKey) return false;
  registry.SetDefaultValue(*classKey, kExtensionDisplayName);
  {
    ScopedRegistryKey serverKey(registry, registry.CreateKey(*classKey, kExtensionServerSubKey));
    if (serverKey) {
      registry.SetDefaultValue(*serverKey, modulePath);
      registry.SetStringValue(*serverKey, kThreadingModelValue, kApartmentThreading);
    }
  }
  // Closed here so that the class key is not held open while the handler key is written.
  classKey.Close();

  ScopedRegistryKey handlerKey(registry,
                               registry.CreateKey(RegistryKey::ClassesRoot, kExtensionHandlerKey));
  if (handlerKey) registry.SetDefaultValue(*handlerKey, kExtensionClassIdText);
  return true;
}

}  // namespace zentara
