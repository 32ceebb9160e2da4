/*
 * Implements the context-menu extension object that puts one item in the menu and starts the
 * program for each selected file when that item is invoked. Initialize hands it the selection as a
 * data object, QueryContextMenu and GetCommandString describe its one item, and InvokeCommand
 * reads the selection as a file-drop list and starts the program once per file. The held data
 * object is the only state these calls share, so InvokeCommand fails until Initialize has supplied
 * one. The reference count governs the object's lifetime, and the module counts the object from
 * construction to destruction.
 */
#include "shell/extension/shell_ext.h"

#include <cstring>
#include <string>

#include "shell/extension/com_boundary.h"
#include "shell/extension/extension_module.h"
#include "text/utf8.h"

namespace zentara {
namespace {

// A successful QueryContextMenu result carries the number of command identifiers used.
constexpr com::HResult CommandsUsed(com::UInt count) { return static_cast<com::HResult>(count); }

// Copies text and its terminating NUL when both fit in bufferSize characters.
template <typename Char>
com::HResult CopyText(std::basic_string_view<Char> text, char* buffer, com::UInt bufferSize) {
  // The size check counts Char units, so for wide text bufferSize counts wide characters, not
  // bytes: text of 5 characters needs a bufferSize of at least 6.
  if (buffer == nullptr || text.size() + 1 > bufferSize) return com::kInvalidArgument;
  const Char terminator{};
  std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
  // The offset is in bytes because buffer is a char pointer, so the terminator lands right after
  // the copied characters.
  std::memcpy(buffer + text.size() * sizeof(Char), &terminator, sizeof(Char));
  return com::kOk;
}

// Verbs are accepted only as command offsets, which have nothing above their low 16 bits.
bool IsVerbText(const char* verb) { return (reinterpret_cast<std::uintptr_t>(verb) >> 16) != 0; }

// Releases the storage medium however the command ends.
class MediumRelease {
 public:
  MediumRelease(ExtensionServices& services, com::StorageMedium& medium)
      : services_(services), medium_(medium) {}
  ~MediumRelease() { services_.ReleaseMedium(medium_); }
  MediumRelease(const MediumRelease&) = delete;
  MediumRelease& operator=(const MediumRelease&) = delete;

 private:
  ExtensionServices& services_;
  com::StorageMedium& medium_;
};

}  // namespace

// The module counts the object from here until the matching RemoveObject in the destructor. The
// reference count starts at 0, so the creator must take the first reference through AddRef or
// QueryInterface.
TShellExt::TShellExt(ExtensionModule& module) : module_(module) { module_.AddObject(); }

TShellExt::~TShellExt() {
  if (data_ != nullptr) data_->Release();
  module_.RemoveObject();
}

com::HResult TShellExt::QueryInterface(const com::Guid& interfaceId, void** object) {
  if (object == nullptr) return com::kInvalidArgument;
  *object = nullptr;
  // IUnknown always gets the IShellExtInit face, so both faces report the same identity.
  if (interfaceId == com::kIidIShellExtInit || interfaceId == com::kIidIUnknown) {
    *object = static_cast<com::IShellExtInit*>(this);
  } else if (interfaceId == com::kIidIContextMenu) {
    *object = static_cast<com::IContextMenu*>(this);
  } else {
    return com::kNoInterface;
  }
  AddRef();
  return com::kOk;
}

com::ULong TShellExt::AddRef() { return ++referenceCount_; }

com::ULong TShellExt::Release() {
  if (referenceCount_ > 0) --referenceCount_;
  // The Release that brings the count to zero deletes the object, so no member may be touched
  // after that call.
  if (referenceCount_ == 0) {
    delete this;
    return 0;
  }
  return referenceCount_;
}

com::HResult TShellExt::Initialize(com::ItemIdList, com::IDataObject* data,
                                   com::RegistryKeyHandle) {
  // The new one is held first, so that initialising twice with the same object keeps it alive.
  if (data != nullptr) data->AddRef();
  if (data_ != nullptr) data_->Release();
  data_ = data;
  return com::kOk;
}

com::HResult TShellExt::QueryContextMenu(com::MenuHandle menu, com::UInt position,
                                         com::UInt firstCommand, com::UInt, com::UInt flags) {
  return AnswerAtComBoundary([&] {
    // When only the default item is asked for, nothing is inserted and zero commands are reported.
    if ((flags & com::kMenuDefaultOnly) != 0) return CommandsUsed(0);
    module_.Services.InsertMenuString(menu, position, firstCommand, kExtensionMenuText);
    const com::BitmapHandle bitmap = module_.Services.LoadMenuBitmap();
    // A missing bitmap is only reported; the item is already inserted, so one command is still
    // reported as used.
    if (bitmap == nullptr) {
      module_.Services.ShowMessage(
          ExtensionMessage("Load Bitmap failed!", MessageIcon::Information));
      return CommandsUsed(1);
    }
    module_.Services.SetMenuItemBitmaps(menu, position, bitmap);
    return CommandsUsed(1);
  });
}

com::HResult TShellExt::GetCommandString(com::UIntPtr, com::UInt kind, com::UInt*, char* buffer,
                                         com::UInt bufferSize) {
  // The command argument is not read because there is only one item; either kind of validation
  // succeeds, and any other kind is an invalid argument.
  switch (kind) {
    case com::kVerbAnsi:
      return CopyText(kExtensionVerbAnsi, buffer, bufferSize);
    case com::kHelpTextAnsi:
      return CopyText(kExtensionHelpAnsi, buffer, bufferSize);
    case com::kVerbWide:
      return CopyText(kExtensionVerbWide, buffer, bufferSize);
    case com::kHelpTextWide:
      return CopyText(kExtensionHelpWide, buffer, bufferSize);
    case com::kValidateAnsi:
    case com::kValidateWide:
      return com::kOk;
    default:
      return com::kInvalidArgument;
  }
}

com::HResult TShellExt::InvokeCommand(com::InvokeCommandInfo* info) {
  return AnswerAtComBoundary([&] {
    // A verb given as text is refused, and any numeric offset is taken as this extension's one
    // command.
    if (info == nullptr || IsVerbText(info->Verb)) return com::kInvalidArgument;
    if (data_ == nullptr) return com::kFail;

    com::FormatEtc format{com::kClipboardFormatFileDrop, nullptr, com::kAspectContent, -1,
                          com::kMediumGlobalMemory};
    com::StorageMedium medium{};
    const com::HResult obtained = data_->GetData(&format, &medium);
    if (com::Failed(obtained)) return obtained;
    // Made only after GetData succeeded, so only a filled medium is released, and placed before
    // the checks so the early return below releases it too.
    const MediumRelease release(module_.Services, medium);
    // Any other kind of medium would be read as a file list it is not.
    if (medium.Medium != com::kMediumGlobalMemory || medium.Handle == nullptr) {
      return com::kUnexpected;
    }
    return StartProgramForEachFile(medium.Handle);
  });
}

com::HResult TShellExt::StartProgramForEachFile(com::GlobalHandle fileList) {
  ExtensionServices& services = module_.Services;
  const std::uint32_t count = services.DroppedFileCount(fileList);
  if (count == 0) {
    services.ShowMessage(ExtensionMessage("No files selected", MessageIcon::Information));
    return com::kOk;
  }
  // Walks from the last index down to 0; decrementing in the condition keeps the unsigned index
  // from wrapping, e.g. count 3 gives 2, 1, 0.
  for (std::uint32_t index = count; index-- > 0;) {
    // The path in double quotation marks, so that one with spaces reaches the program whole.
    std::u16string parameters(1, u'"');
    parameters += services.DroppedFilePath(fileList, index);
    parameters += u'"';
    const std::u16string program = Utf16FromUtf8(module_.ProgramPath);
    // A result of 32 or less counts as failure, as with ShellExecute; each failed file gets its
    // own message and the loop goes on.
    if (services.StartProgram(kStartVerb, program, parameters) <= 32) {
      services.ShowMessage(ExtensionMessage("ShellExecute failed!", MessageIcon::Information));
    }
  }
  return com::kOk;
}

}  // namespace zentara
