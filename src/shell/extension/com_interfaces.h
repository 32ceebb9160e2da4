/*
 * Declares the COM types the extension module uses: base types, result codes, interface
 * identifiers, the data-transfer structs and four interfaces. The structs mirror the system
 * layouts member by member, because pointers to them pass to and from the file manager. Each
 * interface adds its functions after its base's, so the order of declaration fixes every slot.
 * Callers can't delete through an interface pointer; an object's life ends only through Release.
 */
#pragma once

// The COM and shell interfaces that the extension module implements and calls, declared here from
// their published binary contract so that the module's logic builds and is tested everywhere:
// interfaces are classes of pure virtual functions in slot order with no virtual destructor, and
// on 32-bit Windows their functions use the standard call convention.

#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
// Only 32-bit x86 Windows gets the attribute; on every other target the macro expands to nothing.
#define ZENTARA_COM_CALL __attribute__((stdcall))
#else
#define ZENTARA_COM_CALL
#endif

namespace zentara::com {

using HResult = std::int32_t;
using ULong = std::uint32_t;
using UInt = std::uint32_t;
using UIntPtr = std::uintptr_t;
using Bool = std::int32_t;
using Dword = std::uint32_t;

using MenuHandle = void*;
using BitmapHandle = void*;
using GlobalHandle = void*;
using WindowHandle = void*;
using RegistryKeyHandle = void*;
using ItemIdList = const void*;

// Declared ahead so that StorageMedium can point to it before the class is defined.
class IUnknown;

// Widths of 4, 2, 2 and 8 bytes make the 16-byte GUID layout.
struct Guid {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  // The defaulted comparison checks all four members, including every Data4 byte.
  friend bool operator==(const Guid&, const Guid&) = default;
};

inline constexpr HResult kOk = 0;
// A success code, since it is not negative; DllCanUnloadNow uses it to say "not now".
inline constexpr HResult kFalse = 1;
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057u);
inline constexpr HResult kFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kUnexpected = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult kClassNoAggregation = static_cast<HResult>(0x80040110u);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111u);

// A result with the high bit set is negative and so a failure: kOk and kFalse pass, and every
// 0x8... constant fails.
inline constexpr bool Failed(HResult result) { return result < 0; }

// These identifiers differ only in Data1; they are compared as whole GUIDs through operator==.
inline constexpr Guid kIidIUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidIClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidIDataObject{
    0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidIContextMenu{
    0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidIShellExtInit{
    0x000214E8, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Clipboard format, aspect and medium of a dropped-file list.
inline constexpr std::uint16_t kClipboardFormatFileDrop = 15;
inline constexpr Dword kAspectContent = 1;
inline constexpr Dword kMediumGlobalMemory = 1;

// QueryContextMenu flag: only the default item is wanted.
inline constexpr UInt kMenuDefaultOnly = 0x1;

// GetCommandString kinds.
inline constexpr UInt kVerbAnsi = 0;
inline constexpr UInt kHelpTextAnsi = 1;
inline constexpr UInt kValidateAnsi = 2;
// Each wide kind is its ANSI kind plus 4: verb 0 becomes 4, help text 1 becomes 5, and validate 2
// becomes 6.
inline constexpr UInt kVerbWide = 4;
inline constexpr UInt kHelpTextWide = 5;
inline constexpr UInt kValidateWide = 6;

// Passed to IDataObject::GetData; member order and widths must match the system struct, padding
// included.
struct FormatEtc {
  std::uint16_t Format;
  void* TargetDevice;
  Dword Aspect;
  std::int32_t Index;
  Dword Medium;
};

// Filled by GetData and given back through ReleaseMedium. Handle stands where the system struct
// has a union, so only its first, pointer-sized member is named.
struct StorageMedium {
  Dword Medium;
  GlobalHandle Handle;  // the first member of the medium's handle union
  IUnknown* ReleaseOwner;
};

// Received by InvokeCommand. Size tells how large a struct the caller actually passed, since
// larger versions begin with these same members.
struct InvokeCommandInfo {
  Dword Size;
  Dword Mask;
  WindowHandle Window;
  const char* Verb;  // a string, or a command offset in the low 16 bits
  const char* Parameters;
  const char* Directory;
  std::int32_t Show;
  Dword HotKey;
  void* Icon;
};

// Its three functions take slots zero to two, so every derived interface's own functions start at
// slot three.
class IUnknown {
 public:
  virtual HResult ZENTARA_COM_CALL QueryInterface(const Guid& interfaceId, void** object) = 0;
  virtual ULong ZENTARA_COM_CALL AddRef() = 0;
  virtual ULong ZENTARA_COM_CALL Release() = 0;

 protected:
  // Protected and non-virtual: no destructor slot enters the table, and objects end only in
  // Release.
  ~IUnknown() = default;
};

// CreateInstance and LockServer follow IUnknown's three slots, in this order.
class IClassFactory : public IUnknown {
 public:
  virtual HResult ZENTARA_COM_CALL CreateInstance(IUnknown* outer, const Guid& interfaceId,
                                                  void** object) = 0;
  virtual HResult ZENTARA_COM_CALL LockServer(Bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// All nine functions stay declared so that each keeps its slot; removing one would shift every
// later slot.
class IDataObject : public IUnknown {
 public:
  virtual HResult ZENTARA_COM_CALL GetData(FormatEtc* format, StorageMedium* medium) = 0;
  virtual HResult ZENTARA_COM_CALL GetDataHere(FormatEtc* format, StorageMedium* medium) = 0;
  virtual HResult ZENTARA_COM_CALL QueryGetData(FormatEtc* format) = 0;
  virtual HResult ZENTARA_COM_CALL GetCanonicalFormatEtc(FormatEtc* in, FormatEtc* out) = 0;
  virtual HResult ZENTARA_COM_CALL SetData(FormatEtc* format, StorageMedium* medium,
                                           Bool release) = 0;
  virtual HResult ZENTARA_COM_CALL EnumFormatEtc(Dword direction, void** enumerator) = 0;
  virtual HResult ZENTARA_COM_CALL DAdvise(FormatEtc* format, Dword flags, void* sink,
                                           Dword* connection) = 0;
  virtual HResult ZENTARA_COM_CALL DUnadvise(Dword connection) = 0;
  virtual HResult ZENTARA_COM_CALL EnumDAdvise(void** enumerator) = 0;

 protected:
  ~IDataObject() = default;
};

// The shell calls Initialize with the folder, the selection's data object and the file type's key
// before it asks for the menu.
class IShellExtInit : public IUnknown {
 public:
  virtual HResult ZENTARA_COM_CALL Initialize(ItemIdList folder, IDataObject* data,
                                              RegistryKeyHandle fileTypeKey) = 0;

 protected:
  ~IShellExtInit() = default;
};

// QueryContextMenu may use command identifiers from firstCommand to lastCommand; InvokeCommand and
// GetCommandString later receive an item's offset from firstCommand.
class IContextMenu : public IUnknown {
 public:
  virtual HResult ZENTARA_COM_CALL QueryContextMenu(MenuHandle menu, UInt position,
                                                    UInt firstCommand, UInt lastCommand,
                                                    UInt flags) = 0;
  virtual HResult ZENTARA_COM_CALL InvokeCommand(InvokeCommandInfo* info) = 0;
  virtual HResult ZENTARA_COM_CALL GetCommandString(UIntPtr command, UInt kind, UInt* reserved,
                                                    char* buffer, UInt bufferSize) = 0;

 protected:
  ~IContextMenu() = default;
};

}  // namespace zentara::com
