#pragma once

#include "shell/extension/com_interfaces.h"

namespace zentara {

struct ExtensionModule;

// The class object that DllGetClassObject hands out; it makes TShellExt objects. Lives while
// referenced and counts as one of the module's objects.
class TClassFactory final : public com::IClassFactory {
 public:
  TClassFactory(ExtensionModule& module, const com::Guid& classId);
  TClassFactory(const TClassFactory&) = delete;
  TClassFactory& operator=(const TClassFactory&) = delete;

  com::HResult ZENTARA_COM_CALL QueryInterface(const com::Guid& interfaceId,
                                               void** object) override;
  com::ULong ZENTARA_COM_CALL AddRef() override;
  com::ULong ZENTARA_COM_CALL Release() override;
  com::HResult ZENTARA_COM_CALL CreateInstance(com::IUnknown* outer, const com::Guid& interfaceId,
                                               void** object) override;
  com::HResult ZENTARA_COM_CALL LockServer(com::Bool lock) override;

 private:
  ~TClassFactory();

  com::ULong referenceCount_ = 0;
  com::Guid classId_;
  ExtensionModule& module_;
};

}  // namespace zentara
