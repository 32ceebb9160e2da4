/*
 * Implements the class object. While it is alive, each factory adds one to the module's object
 * count, and it deletes itself when its reference count reaches zero. CreateInstance makes a
 * TShellExt inside the exception guard and hands out the interface that was asked for.
 */
#include "shell/extension/class_factory.h"

#include <new>

#include "shell/extension/com_boundary.h"
#include "shell/extension/extension_module.h"
#include "shell/extension/shell_ext.h"

namespace zentara {

TClassFactory::TClassFactory(ExtensionModule& module, const com::Guid& classId)
    : classId_(classId), module_(module) {
  module_.AddObject();
}

TClassFactory::~TClassFactory() { module_.RemoveObject(); }

com::HResult TClassFactory::QueryInterface(const com::Guid& interfaceId, void** object) {
  if (object == nullptr) return com::kInvalidArgument;
  *object = nullptr;
  // On success this reference is the caller's: a factory created at count zero is handed out at
  // one.
  AddRef();
  if (interfaceId == com::kIidIUnknown || interfaceId == com::kIidIClassFactory) {
    *object = static_cast<com::IClassFactory*>(this);
    return com::kOk;
  }
  Release();  // a factory fresh from the class request goes with it
  return com::kNoInterface;
}

com::ULong TClassFactory::AddRef() { return ++referenceCount_; }

com::ULong TClassFactory::Release() {
  // The guard keeps the unsigned count from wrapping below zero.
  if (referenceCount_ > 0) --referenceCount_;
  if (referenceCount_ == 0) {
    delete this;
    return 0;
  }
  return referenceCount_;
}

com::HResult TClassFactory::CreateInstance(com::IUnknown* outer, const com::Guid& interfaceId,
                                           void** object) {
  return AnswerAtComBoundary([&] {
    if (object == nullptr) return com::kInvalidArgument;
    *object = nullptr;
    // Aggregation is refused before any object is made.
    if (outer != nullptr) return com::kClassNoAggregation;
    auto* extension = new (std::nothrow) TShellExt(module_);
    if (extension == nullptr) return com::kOutOfMemory;
    // Held for the duration of the question, so that a refused interface destroys it at once.
    extension->AddRef();
    const com::HResult result = extension->QueryInterface(interfaceId, object);
    extension->Release();
    return result;
  });
}

com::HResult TClassFactory::LockServer(com::Bool lock) {
  // Each lock counts as one module object, so DllCanUnloadNow answers kFalse until a matching
  // unlock.
  if (lock != 0) {
    module_.AddObject();
  } else {
    module_.RemoveObject();
  }
  return com::kOk;
}

}  // namespace zentara
