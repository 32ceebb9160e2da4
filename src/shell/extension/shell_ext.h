/*
 * Declares the context-menu extension object, whose two faces share one reference count and one
 * held data object. It keeps a reference to its module, which must outlive it. Because the
 * destructor is private, the object can be destroyed only through Release.
 */
#pragma once

#include "shell/extension/com_interfaces.h"

namespace zentara {

struct ExtensionModule;

// The context-menu extension: one object per context menu, with an IShellExtInit face and an
// IContextMenu face that share one reference count.
class TShellExt final : public com::IShellExtInit, public com::IContextMenu {
 public:
  explicit TShellExt(ExtensionModule& module);
  TShellExt(const TShellExt&) = delete;
  TShellExt& operator=(const TShellExt&) = delete;

  com::HResult ZENTARA_COM_CALL QueryInterface(const com::Guid& interfaceId,
                                               void** object) override;
  com::ULong ZENTARA_COM_CALL AddRef() override;
  com::ULong ZENTARA_COM_CALL Release() override;

  com::HResult ZENTARA_COM_CALL Initialize(com::ItemIdList folder, com::IDataObject* data,
                                           com::RegistryKeyHandle fileTypeKey) override;

  com::HResult ZENTARA_COM_CALL QueryContextMenu(com::MenuHandle menu, com::UInt position,
                                                 com::UInt firstCommand, com::UInt lastCommand,
                                                 com::UInt flags) override;
  com::HResult ZENTARA_COM_CALL InvokeCommand(com::InvokeCommandInfo* info) override;
  com::HResult ZENTARA_COM_CALL GetCommandString(com::UIntPtr command, com::UInt kind,
                                                 com::UInt* reserved, char* buffer,
                                                 com::UInt bufferSize) override;

 private:
  ~TShellExt();

  com::HResult StartProgramForEachFile(com::GlobalHandle fileList);

  // Starts at 0 because the constructor takes no reference.
  com::ULong referenceCount_ = 0;
  // Holds its own reference, taken in Initialize, until Initialize replaces it or the object is
  // destroyed; null before the first Initialize.
  com::IDataObject* data_ = nullptr;
  ExtensionModule& module_;
};

}  // namespace zentara
