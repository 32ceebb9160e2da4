#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentara::testing {

// One section header, with the body written at PointerToRawData when Data is not empty.
struct SectionContent {
  std::string Name;
  std::uint32_t VirtualSize = 0;
  std::uint32_t VirtualAddress = 0;
  std::uint32_t SizeOfRawData = 0;
  std::uint32_t PointerToRawData = 0;
  std::uint32_t Characteristics = 0x60000020;
  std::uint32_t PointerToRelocations = 0;
  std::uint32_t PointerToLinenumbers = 0;
  std::uint16_t NumberOfRelocations = 0;
  std::uint16_t NumberOfLinenumbers = 0;
  std::vector<std::uint8_t> Data{};
};

// An export directory: the 40-byte table followed by the export address table, the name-pointer
// table, the ordinal table, the names and the forwarder strings, in that order.
struct ExportContent {
  std::uint32_t Base = 1;
  std::vector<std::uint32_t> Functions;  // export address table
  struct Name {
    std::string Text;
    std::uint16_t Index;  // the ordinal-table entry: an index into Functions
  };
  std::vector<Name> Names;  // in table order
  // Entries of Functions replaced by the RVA of a forwarder string inside the directory.
  std::vector<std::pair<std::size_t, std::string>> Forwarders;
};

// Where Exports put the parts of the directory, as RVAs.
struct ExportLayout {
  std::uint32_t Rva = 0;
  std::uint32_t Size = 0;
  std::uint32_t AddressOfFunctions = 0;
  std::uint32_t AddressOfNames = 0;
  std::uint32_t AddressOfNameOrdinals = 0;
  std::vector<std::uint32_t> NameRvas;
  std::vector<std::uint32_t> ForwarderRvas;
};

// One imported function: by ordinal when Ordinal is set, else by hint and name.
struct ImportFunctionContent {
  std::optional<std::uint16_t> Ordinal;
  std::uint16_t Hint = 0;
  std::string Name;
};

struct ImportModuleContent {
  std::string Name;
  std::vector<ImportFunctionContent> Functions;
  bool WithLookupTable = true;  // false: OriginalFirstThunk 0
};

// Where Imports put the parts of the directory, as RVAs. The descriptors come first, closed by
// a zero descriptor; then per module its lookup table, address table, name and hint/name entries.
struct ImportLayout {
  std::uint32_t Rva = 0;
  std::uint32_t Size = 0;
  struct Module {
    std::uint32_t Descriptor = 0;
    std::uint32_t LookupTable = 0;  // 0 without one
    std::uint32_t AddressTable = 0;
    std::uint32_t Name = 0;
    std::vector<std::uint32_t> HintNames;  // 0 for imports by ordinal
  };
  std::vector<Module> Modules;
};

// One record of a rich header: the tool's product ID and build, and its use count.
struct RichEntryContent {
  std::uint16_t ProductId = 0;
  std::uint16_t Build = 0;
  std::uint32_t Count = 0;
};

// A resource type or name: a number, or a string when Name is not empty.
struct ResourceIdContent {
  std::uint32_t Id = 0;
  std::u16string Name{};
};

// One leaf of a resource tree: its type, name and language, and its data.
struct ResourceContent {
  ResourceIdContent Type;
  ResourceIdContent Name;
  std::uint16_t Language = 0x0409;
  std::vector<std::uint8_t> Data{};
  std::uint32_t CodePage = 0;
};

// Where Resources put the tree, as RVAs.
struct ResourceLayout {
  std::uint32_t Rva = 0;
  std::uint32_t Size = 0;
  std::vector<std::uint32_t> DataEntries;  // each leaf's IMAGE_RESOURCE_DATA_ENTRY, in order
  std::vector<std::uint32_t> Data;         // each leaf's data, in order
};

// One IMAGE_DEBUG_DIRECTORY entry and its data.
struct DebugEntryContent {
  std::uint32_t Type = 0;
  std::vector<std::uint8_t> Data{};
  std::uint32_t Characteristics = 0;
  std::uint32_t TimeDateStamp = 0;
  std::uint16_t MajorVersion = 0;
  std::uint16_t MinorVersion = 0;
};

// Where DebugDirectory put the entries and their data, as RVAs.
struct DebugLayout {
  std::uint32_t Rva = 0;
  std::uint32_t Size = 0;
  std::vector<std::uint32_t> Data;  // each entry's data, in order
};

// A TLS directory: the callbacks are written as a zero-terminated array of VAs.
struct TlsContent {
  std::uint64_t StartAddressOfRawData = 0;
  std::uint64_t EndAddressOfRawData = 0;
  std::uint64_t AddressOfIndex = 0;
  std::uint32_t SizeOfZeroFill = 0;
  std::uint32_t Characteristics = 0;
  std::vector<std::uint64_t> Callbacks{};
};

// Where Tls put the directory and the callback array, as RVAs.
struct TlsLayout {
  std::uint32_t Rva = 0;
  std::uint32_t Size = 0;  // 24 bytes in PE32, 40 in PE32+
  std::uint32_t Callbacks = 0;
};

// A load configuration structure: its own Size and the fields set by their published names (the
// CodeIntegrity members as CodeIntegrityFlags...), the others zero. Only Size bytes are written.
struct LoadConfigContent {
  std::uint32_t Size = 0;
  std::vector<std::pair<std::string, std::uint64_t>> Fields{};
};

// One WIN_CERTIFICATE: dwLength is the header and the data unless Length says otherwise.
struct CertificateContent {
  std::vector<std::uint8_t> Data{};
  std::uint16_t Type = 2;  // WIN_CERT_TYPE_PKCS_SIGNED_DATA
  std::uint16_t Revision = 0x0200;
  std::optional<std::uint32_t> Length{};
};

// Where DelayImports put each module's parts, as RVAs.
struct DelayImportLayout {
  struct Module {
    std::uint32_t Descriptor = 0;
    std::uint32_t Name = 0;
    std::uint32_t ModuleHandle = 0;
    std::uint32_t AddressTable = 0;
    std::uint32_t NameTable = 0;
    std::vector<std::uint32_t> HintNames;  // 0 for imports by ordinal
  };
  std::vector<Module> Modules;
};

// A block of base relocations: its page and its 16-bit entries (type << 12 | offset). SizeField
// replaces the header's SizeOfBlock; the entries are written whatever it says.
struct RelocationBlockContent {
  std::uint32_t PageRva = 0;
  std::vector<std::uint16_t> Entries{};
  std::optional<std::uint32_t> SizeField{};
};

// An x64 RUNTIME_FUNCTION, as the function table and a chained unwind info hold it.
struct RuntimeFunctionContent {
  std::uint32_t BeginAddress = 0;
  std::uint32_t EndAddress = 0;
  std::uint32_t UnwindInfoAddress = 0;
};

// An x64 UNWIND_INFO: the header, the code slots as stored, then the handler's RVA when Flags has
// EHANDLER or UHANDLER, else the chained entry when Flags has CHAININFO. CountOfCodes is the
// number of slots unless set; the slots are written whatever it says.
struct UnwindInfoContent {
  std::uint8_t Version = 1;
  std::uint8_t Flags = 0;
  std::uint8_t SizeOfProlog = 0;
  std::uint8_t FrameRegister = 0;
  std::uint8_t FrameOffset = 0;
  std::vector<std::uint16_t> Slots{};
  std::optional<std::uint8_t> CountOfCodes{};
  std::uint32_t Handler = 0;
  RuntimeFunctionContent Chained{};
};

// One slot of an unwind code: where in the prologue, the operation and its info.
constexpr std::uint16_t UnwindCodeSlot(std::uint8_t prologueOffset, std::uint8_t operation,
                                       std::uint8_t info) {
  return static_cast<std::uint16_t>(prologueOffset | operation << 8 | info << 12);
}

// An IMAGE_ARM64_RUNTIME_FUNCTION_ENTRY: the function's start and its unwind data word.
struct Arm64FunctionContent {
  std::uint32_t BeginAddress = 0;
  std::uint32_t UnwindData = 0;
};

// A bound import descriptor and the forwarder references after it: DLL names and time stamps.
struct BoundImportContent {
  std::string Name;
  std::uint32_t TimeDateStamp = 0;
  std::vector<std::pair<std::string, std::uint32_t>> Forwarders{};
};

// A .NET header and the metadata root after it: the streams' headers as given (name, Offset from
// the root, Size), the root's fields as the format wants them unless set.
struct DotNetContent {
  std::uint16_t MajorRuntimeVersion = 2;
  std::uint16_t MinorRuntimeVersion = 5;
  std::uint32_t Flags = 0x1;  // COMIMAGE_FLAGS_ILONLY
  std::uint32_t EntryPoint = 0x06000001;
  // Resources, StrongNameSignature, CodeManagerTable, VTableFixups, ExportAddressTableJumps and
  // ManagedNativeHeader: RVA and Size.
  std::array<std::pair<std::uint32_t, std::uint32_t>, 6> Directories{};
  std::string Version = "v4.0.30319";
  std::optional<std::uint32_t> VersionLength{};  // default: the version and its NUL, padded to 4
  std::optional<std::uint16_t> StreamCount{};    // default: the streams given
  struct Stream {
    std::string Name;
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
  };
  std::vector<Stream> Streams{};
};

// Where DotNet put the metadata root, and the size the MetaData entry gives it.
struct DotNetLayout {
  std::uint32_t Metadata = 0;
  std::uint32_t MetadataSize = 0;
};

// A block of a version resource: wLength, wValueLength, wType, the key, the value and the
// children, each part aligned to 4 bytes. A text value is UTF-16 with its NUL, counted in
// characters.
std::vector<std::uint8_t> VersionBlock(const std::u16string& key,
                                       const std::vector<std::uint8_t>& value, bool text,
                                       const std::vector<std::vector<std::uint8_t>>& children);
std::vector<std::uint8_t> Utf16Bytes(const std::u16string& text);  // no NUL added

// Crafts PE32 and PE32+ files in memory. The defaults make a small image that passes every
// validity rule once its sections are laid out with AddLaidOutSection; every value can be
// overridden, including with values that break the format. The builder writes the published
// layouts with offsets of its own, independent of the code under test.
class PeBuilder {
 public:
  static PeBuilder Pe32();
  static PeBuilder Pe32Plus();

  // Raw writes, relative to a structure's start or to the file's start.
  PeBuilder& SetDos(std::uint32_t offset, int width, std::uint64_t value);
  PeBuilder& SetFileHeader(std::uint32_t offset, int width, std::uint64_t value);
  PeBuilder& SetOptional(std::uint32_t offset, int width, std::uint64_t value);
  PeBuilder& SetBytes(std::uint64_t fileOffset, std::vector<std::uint8_t> bytes);
  PeBuilder& SetText(std::uint64_t fileOffset, const std::string& text);  // no NUL added
  PeBuilder& SetU16(std::uint64_t fileOffset, std::uint16_t value);
  PeBuilder& SetU32(std::uint64_t fileOffset, std::uint32_t value);
  PeBuilder& SetU64(std::uint64_t fileOffset, std::uint64_t value);

  PeBuilder& PeHeaderOffset(std::uint32_t offset);
  // Writes a rich header at 0x80 as the linker does ("DanS", three words of padding, the
  // entries, "Rich", the key; every word but the marker and the key XOR-ed with the key) and
  // moves the PE header to the next 8-byte boundary after it.
  PeBuilder& RichHeader(std::uint32_t key, const std::vector<RichEntryContent>& entries);
  PeBuilder& Machine(std::uint16_t value);
  PeBuilder& NumberOfSections(std::uint16_t value);  // default: the sections added
  PeBuilder& TimeDateStamp(std::uint32_t value);
  PeBuilder& SizeOfOptionalHeader(std::uint16_t value);  // default: 224 or 240
  PeBuilder& Characteristics(std::uint16_t value);
  PeBuilder& Magic(std::uint16_t value);
  PeBuilder& EntryPoint(std::uint32_t rva);
  PeBuilder& ImageBase(std::uint64_t value);
  PeBuilder& SectionAlignment(std::uint32_t value);
  PeBuilder& FileAlignment(std::uint32_t value);
  PeBuilder& SizeOfImage(std::uint32_t value);  // default: the laid-out end of the sections
  PeBuilder& SizeOfHeaders(std::uint32_t value);
  PeBuilder& Subsystem(std::uint16_t value);
  PeBuilder& DllCharacteristics(std::uint16_t value);
  PeBuilder& NumberOfRvaAndSizes(std::uint32_t value);
  PeBuilder& Directory(int index, std::uint32_t rva, std::uint32_t size);

  PeBuilder& AddSection(SectionContent section);
  // Adds a section right after the previous one (or the headers), in memory and in the file,
  // aligned as the image says, with SizeOfRawData rounded up to FileAlignment.
  PeBuilder& AddLaidOutSection(const std::string& name, std::uint32_t virtualSize,
                               std::uint32_t rawSize, std::uint32_t characteristics = 0x60000020);

  // Lays out an export or import directory at `rva` and points data-directory entry 0 or 1 at
  // it. Add the sections first: the bytes go to the file offset that the sections map rva to.
  PeBuilder& Exports(std::uint32_t rva, const ExportContent& exportContent,
                     ExportLayout* layout = nullptr);
  PeBuilder& Imports(std::uint32_t rva, const std::vector<ImportModuleContent>& modules,
                     ImportLayout* layout = nullptr);
  // Lays out a resource tree at `rva` (tables, then data entries, then name strings, then the
  // data) and points data-directory entry 2 at it. Leaves are grouped by type and by name, in
  // the order they first appear.
  PeBuilder& Resources(std::uint32_t rva, const std::vector<ResourceContent>& leaves,
                       ResourceLayout* layout = nullptr);
  // Lays out a debug directory at `rva` (the entries, then each entry's data at a 4-byte
  // boundary, AddressOfRawData and PointerToRawData pointing at it) and points data-directory
  // entry 6 at it.
  PeBuilder& DebugDirectory(std::uint32_t rva, const std::vector<DebugEntryContent>& entries,
                            DebugLayout* layout = nullptr);
  // Lays out a TLS directory at `rva` (the directory, then the callback array and its zero entry,
  // AddressOfCallBacks as a VA over the image base, which is set before) and points
  // data-directory entry 9 at it.
  PeBuilder& Tls(std::uint32_t rva, const TlsContent& tls, TlsLayout* layout = nullptr);
  // Writes a load configuration at `rva` and points data-directory entry 10 at it, its Size
  // bytes long.
  PeBuilder& LoadConfig(std::uint32_t rva, const LoadConfigContent& config);
  // Lays out a certificate table at fileOffset (each entry at an 8-byte boundary from the
  // table's start) and points data-directory entry 4 at it, with the entries' padded size
  // unless size says otherwise.
  PeBuilder& CertificateTable(std::uint64_t fileOffset,
                              const std::vector<CertificateContent>& entries,
                              std::optional<std::uint32_t> size = std::nullopt);
  // Lays out delay-load descriptors at `rva`, closed by a zero descriptor, then per module its
  // name, module handle slot, name table, address table and hint/name entries, and points
  // data-directory entry 13 at the descriptors. Attributes 1 and RVAs in every field, or, with
  // vaForm, attributes 0 and VAs (the image base set before) in the descriptor and name table.
  PeBuilder& DelayImports(std::uint32_t rva, const std::vector<ImportModuleContent>& modules,
                          bool vaForm = false, DelayImportLayout* layout = nullptr);
  // Writes the blocks one after the other at `rva` and points data-directory entry 5 at them.
  PeBuilder& BaseRelocations(std::uint32_t rva, const std::vector<RelocationBlockContent>& blocks);
  // Lays out bound import descriptors at `rva` (each followed by its forwarder references, the
  // zero descriptor, then the names, each offset from the first descriptor) and points
  // data-directory entry 11 at them. An RVA that no section holds is written at the same file
  // offset, in the headers.
  PeBuilder& BoundImports(std::uint32_t rva, const std::vector<BoundImportContent>& modules);
  // Writes a .NET header at `rva` and the metadata root at the next 4-byte boundary after it
  // (MetaData's Size reaching to the end of the furthest stream or of the root), and points
  // data-directory entry 14 at the header.
  PeBuilder& DotNet(std::uint32_t rva, const DotNetContent& content, DotNetLayout* layout = nullptr);
  // Writes a function table at `rva` and points data-directory entry 3 at it.
  PeBuilder& X64FunctionTable(std::uint32_t rva,
                              const std::vector<RuntimeFunctionContent>& functions);
  PeBuilder& Arm64FunctionTable(std::uint32_t rva,
                                const std::vector<Arm64FunctionContent>& functions);
  // Writes an unwind info at `rva`.
  PeBuilder& X64UnwindInfo(std::uint32_t rva, const UnwindInfoContent& info);
  // The file offset of an RVA through the first section added that holds it; the RVA itself
  // when none does.
  std::uint64_t FileOffsetOf(std::uint32_t rva) const;
  // Raw writes at the file offset of an RVA.
  PeBuilder& SetU16AtRva(std::uint32_t rva, std::uint16_t value);
  PeBuilder& SetU32AtRva(std::uint32_t rva, std::uint32_t value);
  PeBuilder& SetU64AtRva(std::uint32_t rva, std::uint64_t value);
  PeBuilder& SetBytesAtRva(std::uint32_t rva, std::vector<std::uint8_t> bytes);

  // The file is cut or zero-padded to this size; without it, it ends after its last content.
  PeBuilder& FileSize(std::uint64_t size);

  bool IsPe32Plus() const { return pe32Plus_; }
  std::uint32_t PeOffset() const { return peOffset_; }
  // Where the optional header starts and where section i's header starts.
  std::uint64_t OptionalHeaderPosition() const { return std::uint64_t{peOffset_} + 24; }
  std::uint64_t SectionHeaderPosition(std::size_t index) const;
  const std::vector<SectionContent>& Sections() const { return sections_; }

  std::vector<std::uint8_t> Build() const;

 private:
  struct Blob {
    std::uint64_t Offset;
    std::vector<std::uint8_t> Bytes;
  };

  explicit PeBuilder(bool pe32Plus);
  std::uint16_t OptionalHeaderSize() const;
  std::uint32_t OptionalU32(std::uint32_t offset) const;
  std::uint32_t LaidOutImageEnd() const;

  bool pe32Plus_;
  std::uint32_t peOffset_ = 0x80;
  std::array<std::uint8_t, 64> dos_{};
  std::array<std::uint8_t, 20> fileHeader_{};
  std::array<std::uint8_t, 240> optional_{};
  std::optional<std::uint16_t> numberOfSections_;
  std::optional<std::uint16_t> sizeOfOptionalHeader_;
  std::optional<std::uint32_t> sizeOfImage_;
  std::optional<std::uint64_t> fileSize_;
  std::vector<SectionContent> sections_;
  std::vector<Blob> blobs_;  // raw bytes written last, over everything else
};

}  // namespace zentara::testing
