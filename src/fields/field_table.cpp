/*
 * Builds, once, the table of every box the header pages show: its page, numeric class, length
 * limit, flags and where its value comes from. It also answers questions about a row: its hex
 * digits, its parse width, its dump name, whether it holds an unsigned 64-bit value, and its
 * loaded value. Builder helpers set only the designated members that differ from FieldDefinition's
 * defaults. The rows are the fixed header boxes and derived labels, then the export and import
 * directory boxes, then the dump page's forty-eight boxes made in loops.
 */
#include "fields/field_table.h"

#include <array>

#include "image/directory_layout.h"

namespace zentara {
namespace {

// The longest decimal text of each width: 255 has three digits, 65,535 has five, 4,294,967,295 has
// ten, and 18,446,744,073,709,551,615 has twenty.
constexpr int kWord16MaxLength = 5;
constexpr int kByte8MaxLength = 3;
constexpr int kWideMaxLength = 10;
constexpr int kWide64MaxLength = 20;

// Indexed by data-directory number. The second column is the Prefix used in the dump box names, so
// entry 9 gives names such as EditDDTTLS_RVA.
constexpr std::array kDirectoryNames = std::to_array<DataDirectoryName>({
    {"EXPORT", "EXP"},
    {"IMPORT", "IMP"},
    {"RESOURCE", "RES"},
    {"EXCEPTION", "EXC"},
    {"SECURITY", "SEC"},
    {"BASE RELOC", "BAS"},
    {"DEBUG", "DEB"},
    {"COPYRIGHT", "COP"},
    {"GLOBAL PTR", "GLO"},
    {"TLS", "TLS"},
    {"LOAD CONFIG", "LOA"},
    {"BOUND IMPORT", "BOU"},
    {"IAT", "IAT"},
    {"DLID", "DLI"},
    {"CLR HEADER", "CLR"},
    {"NOT USED", "NOT"},
});
// The dump loops index this array by every number below kDataDirectoryCount, so the two counts
// must agree or a lookup would run past the end.
static_assert(kDirectoryNames.size() == kDataDirectoryCount);

// The longest text a box of the class accepts. FileSize shares the ten-digit limit of Wide, and
// 64-bit boxes widen their own limit after this.
int MaxLengthOf(FieldClass fieldClass) {
  switch (fieldClass) {
    case FieldClass::Byte8:
      return kByte8MaxLength;
    case FieldClass::Word16:
      return kWord16MaxLength;
    case FieldClass::FileSize:
    case FieldClass::Wide:
      return kWideMaxLength;
  }
  // Reached only for a value outside the listed enumerators, which then gets the Wide limit.
  return kWideMaxLength;
}

// An editable box that shows a header field and is saved back to it.
FieldDefinition HeaderBox(const char* name, const char* caption, FieldPage page,
                          FieldClass fieldClass, HeaderField field) {
  // Sets both Validated and Saved: a header box is checked before conversion and written back to
  // its header field on save. It stays editable unless it is wrapped in ReadOnly.
  return {.ControlName = name,
          .Caption = caption,
          .Page = page,
          .Class = fieldClass,
          .Validated = true,
          .MaxLength = MaxLengthOf(fieldClass),
          .Source = ValueSource::Header,
          .Field = field,
          .Saved = true};
}

// Takes the row by value and returns the changed copy, so it can wrap any builder inline in the
// table.
FieldDefinition ReadOnly(FieldDefinition fieldDefinition) {
  fieldDefinition.ReadOnly = true;
  return fieldDefinition;
}

// A box for one of the 64-bit values of a PE32+ image (32-bit in PE32), typed up to 20 digits.
FieldDefinition WideHeaderBox(const char* name, const char* caption, HeaderField field) {
  FieldDefinition fieldDefinition =
      HeaderBox(name, caption, FieldPage::AdditionalFields, FieldClass::Wide, field);
  // Starts as an ordinary Wide header box on the additional-fields page and only raises the length
  // to twenty digits. Validation and saving are as for any other header box.
  fieldDefinition.MaxLength = kWide64MaxLength;
  return fieldDefinition;
}

// A value only the program writes: shown, never validated or saved.
FieldDefinition DerivedLabel(const char* name, const char* caption, FieldPage page,
                             FieldClass fieldClass, ValueSource source, const char* dumpKey) {
  // Sets only IsLabel and ReadOnly among the flags, with no MaxLength. DumpKey names the value in
  // a dump, since no header field describes it.
  return {.ControlName = name,
          .Caption = caption,
          .Page = page,
          .Class = fieldClass,
          .IsLabel = true,
          .ReadOnly = true,
          .Source = source,
          .DumpKey = dumpKey};
}

// A box of the export or import header rows, bound to data-directory entry 0 or 1.
FieldDefinition DirectoryBox(const char* name, const char* caption, FieldPage page,
                             ValueSource source, std::uint8_t directory, const char* dumpKey) {
  // Uses the Wide class with the ten-digit limit, since a directory's address and size are 32-bit.
  // Directory selects the data-directory entry that LoadedFieldValue reads.
  return {.ControlName = name,
          .Caption = caption,
          .Page = page,
          .Class = FieldClass::Wide,
          .Validated = true,
          .MaxLength = kWideMaxLength,
          .Source = source,
          .Directory = directory,
          .Saved = true,
          .DumpKey = dumpKey};
}

// The export counts are shown and checked, but they belong to the directory, not to the header,
// and are never saved.
FieldDefinition ExportCountBox(const char* name, const char* caption, ValueSource source,
                               const char* dumpKey) {
  // ReadOnly alone would leave Saved as DirectoryBox set it, so Saved is cleared here as well. The
  // count stays Validated.
  FieldDefinition fieldDefinition =
      ReadOnly(DirectoryBox(name, caption, FieldPage::Export, source, 0, dumpKey));
  fieldDefinition.Saved = false;
  return fieldDefinition;
}

// A box of the data-directory dump page: shown for reading, never validated or saved.
FieldDefinition DirectoryDumpBox(std::uint8_t directory, const char* suffix, ValueSource source) {
  // The name joins EditDDT, the directory's Prefix and the suffix, as in EditDDTIMP_SIZE for entry
  // 1. No DumpKey is given, so DumpName yields the row's default.
  return {.ControlName = std::string("EditDDT") + kDirectoryNames[directory].Prefix + suffix,
          .Caption = "",
          .Page = FieldPage::DirectoryDump,
          .Class = FieldClass::Wide,
          .ReadOnly = true,
          .MaxLength = kWideMaxLength,
          .Source = source,
          .Directory = directory};
}

// A row's position in this table is its index for FieldKey::Header and HeaderFieldTable, so
// inserting a row shifts every later index, including those held by recorded edit steps.
std::vector<FieldDefinition> BuildHeaderFieldTable() {
  using enum FieldPage;
  using enum FieldClass;
  using HF = HeaderField;
  // Grouped by page: the MZ rows closed by the file-size label, then the file header, the standard
  // fields, the additional fields, and finally the export and import rows.
  std::vector<FieldDefinition> table = {
      HeaderBox("EdLastPage", "Bytes On Last Page:", Mz, Word16, HF::e_cblp),
      HeaderBox("EdPages", "Pages In File:", Mz, Word16, HF::e_cp),
      HeaderBox("EdSizeHd", "Size Of Header:", Mz, Word16, HF::e_cparhdr),
      HeaderBox("EdMinRam", "Minimum Ram Needed:", Mz, Word16, HF::e_minalloc),
      HeaderBox("EdMaxRam", "Maximum Ram Needed:", Mz, Word16, HF::e_maxalloc),
      HeaderBox("Ed_SS", "Stack Segment:", Mz, Word16, HF::e_ss),
      HeaderBox("Ed_SP", "Stack Pointer:", Mz, Word16, HF::e_sp),
      HeaderBox("Ed_IP", "Instruction Pointer:", Mz, Word16, HF::e_ip),
      HeaderBox("Ed_CS", "Code Segment:", Mz, Word16, HF::e_cs),
      DerivedLabel("LabelFileSize", "File Size In Bytes:", Mz, FileSize, ValueSource::FileSize,
                   "file_size"),

      HeaderBox("EdMachine", "Machine:", FileHeader, Word16, HF::Machine),
      HeaderBox("EdSections", "Number Of Sections:", FileHeader, Word16, HF::NumberOfSections),
      HeaderBox("EdDateStamp", "Time Date Stamp:", FileHeader, Wide, HF::TimeDateStamp),
      HeaderBox("EdSymbolTable", "Pointer To Symbol Table:", FileHeader, Wide,
                HF::PointerToSymbolTable),
      HeaderBox("EdSymbols", "Number Of Symbols:", FileHeader, Wide, HF::NumberOfSymbols),
      ReadOnly(HeaderBox("EdSizeOptHd", "Size Of Optional Header:", FileHeader, Word16,
                         HF::SizeOfOptionalHeader)),
      HeaderBox("EdChar", "Characteristics:", FileHeader, Word16, HF::Characteristics),

      HeaderBox("EdMagic", "Magic:", StandardFields, Word16, HF::Magic),
      HeaderBox("EdMajorLinker", "Major Linker Version:", StandardFields, Byte8,
                HF::MajorLinkerVersion),
      HeaderBox("EdMinorLinker", "Minor Linker Version:", StandardFields, Byte8,
                HF::MinorLinkerVersion),
      HeaderBox("EdCode", "Size Of Code:", StandardFields, Wide, HF::SizeOfCode),
      HeaderBox("EdInitData", "Size Of Initialized Data:", StandardFields, Wide,
                HF::SizeOfInitializedData),
      HeaderBox("EdUnInitData", "Size Of Uninitialized Data:", StandardFields, Wide,
                HF::SizeOfUninitializedData),
      HeaderBox("EdEntryPoint", "Address Of Entry Point:", StandardFields, Wide,
                HF::AddressOfEntryPoint),
      DerivedLabel("LabelFileoffset", "File Offset Of Entry Point:", StandardFields, Wide,
                   ValueSource::EntryPointFileOffset, "entry_point_file_offset"),

      HeaderBox("EdBaseCode", "Base Of Code:", StandardFields, Wide, HF::BaseOfCode),
      HeaderBox("EdBaseData", "Base Of Data:", StandardFields, Wide, HF::BaseOfData),
      WideHeaderBox("EdImageBase", "Image Base:", HF::ImageBase),
      HeaderBox("EdSectionAlign", "Section Alignment:", AdditionalFields, Wide,
                HF::SectionAlignment),
      HeaderBox("EdFileAlign", "File Alignment:", AdditionalFields, Wide, HF::FileAlignment),
      HeaderBox("EdMajorOS", "Major Operating Version:", AdditionalFields, Word16,
                HF::MajorOperatingSystemVersion),
      HeaderBox("EdMinorOS", "Minor Operating Version:", AdditionalFields, Word16,
                HF::MinorOperatingSystemVersion),
      HeaderBox("EdMajorImage", "Major Image Version:", AdditionalFields, Word16,
                HF::MajorImageVersion),
      HeaderBox("EdMinorImage", "Minor Image Version:", AdditionalFields, Word16,
                HF::MinorImageVersion),
      HeaderBox("EdMajorSubsystem", "Major Subsystem Version:", AdditionalFields, Word16,
                HF::MajorSubsystemVersion),
      HeaderBox("EdMinorSubsystem", "Minor Subsystem Version:", AdditionalFields, Word16,
                HF::MinorSubsystemVersion),
      HeaderBox("EdWin32Version", "Win32 Version Value:", AdditionalFields, Wide,
                HF::Win32VersionValue),
      HeaderBox("EdSizeImage", "Size Of Image:", AdditionalFields, Wide, HF::SizeOfImage),
      HeaderBox("EdWin32SizeHd", "Size Of Headers:", AdditionalFields, Wide, HF::SizeOfHeaders),
      HeaderBox("EdCheckSum", "CheckSum:", AdditionalFields, Wide, HF::CheckSum),
      HeaderBox("EdSubsystem", "Subsystem:", AdditionalFields, Word16, HF::Subsystem),
      HeaderBox("EdDLLChar", "DLL Characteristics:", AdditionalFields, Word16,
                HF::DllCharacteristics),
      WideHeaderBox("EdStackRes", "Size Of Stack Reserve:", HF::SizeOfStackReserve),
      WideHeaderBox("EdStackCom", "Size Of Stack Commit:", HF::SizeOfStackCommit),
      WideHeaderBox("EdHeapRes", "Size Of Heap Reserve:", HF::SizeOfHeapReserve),
      WideHeaderBox("EdHeapCom", "Size Of Heap Commit:", HF::SizeOfHeapCommit),
      HeaderBox("EdLoaderFlags", "Loader Flags:", AdditionalFields, Wide, HF::LoaderFlags),
      HeaderBox("EdRva", "Number Of Rva And Sizes:", AdditionalFields, Wide,
                HF::NumberOfRvaAndSizes),

      DirectoryBox("EditExpVA", "Virtual Address:", Export, ValueSource::DirectoryRva, 0,
                   "VirtualAddress"),
      DirectoryBox("EditExpSize", "Export Size:", Export, ValueSource::DirectorySize, 0, "Size"),
      ExportCountBox("EditNumFunc", "Number Of Functions:", ValueSource::NumberOfFunctions,
                     "NumberOfFunctions"),
      ExportCountBox("EditNumNames", "Number Of Names:", ValueSource::NumberOfNames,
                     "NumberOfNames"),
      DerivedLabel("LabelExpFileOffset", "File Offset:", Export, Wide,
                   ValueSource::ExportFileOffset, "file_offset"),
      DirectoryBox("EditImpVA", "Virtual Address:", Import, ValueSource::DirectoryRva, 1,
                   "VirtualAddress"),
      DirectoryBox("EditImpSize", "Import Size:", Import, ValueSource::DirectorySize, 1, "Size"),
      DerivedLabel("LabelImpFileOffset", "File Offset:", Import, Wide,
                   ValueSource::ImportFileOffset, "file_offset"),
  };

  // The dump page: all sixteen addresses, then all sizes, then all file offsets.
  for (auto [suffix, source] : {std::pair{"_RVA", ValueSource::DirectoryRva},
                                std::pair{"_SIZE", ValueSource::DirectorySize},
                                std::pair{"_FO", ValueSource::DirectoryFileOffset}}) {
    // Adds sixteen boxes per pass, and the outer loop runs three passes. Because all RVAs come
    // before all sizes, the size box of entry 2 lies 18 rows after the RVA box of entry 0.
    for (std::uint8_t index = 0; index < kDataDirectoryCount; ++index) {
      table.push_back(DirectoryDumpBox(index, suffix, source));
    }
  }
  // The table ends with the dump boxes, which are the last 48 rows.
  return table;
}

}  // namespace

// The fewest hex digits a class is shown with: 2 for Byte8, 4 for Word16, 8 for Wide, and 1 for
// the file size. A Wide box that holds a PE32+ 64-bit value is given the same 8 as a 32-bit one.
int MinimumHexDigits(FieldClass fieldClass) {
  switch (fieldClass) {
    case FieldClass::Byte8:
      return 2;
    case FieldClass::Word16:
      return 4;
    case FieldClass::FileSize:
      return 1;
    case FieldClass::Wide:
      return 8;
  }
  return 8;
}

// Byte and word classes parse within 32 bits. Wide parses within 64 bits, so a PE32+ Image Base
// such as 0x140000000 parses as well.
ParseWidth ConversionParseWidth(FieldClass fieldClass) {
  // The file size is converted as a 64-bit value so that a file of 2 GiB or more converts too.
  return (fieldClass == FieldClass::Byte8 || fieldClass == FieldClass::Word16) ? ParseWidth::Bits32
                                                                               : ParseWidth::Bits64;
}

std::span<const FieldDefinition> HeaderFieldTable() {
  // A function-local static, built on the first call and shared by every later caller. Its
  // initialisation is thread-safe by the language, and the returned span stays valid for the rest
  // of the program.
  static const std::vector<FieldDefinition> table = BuildHeaderFieldTable();
  return table;
}

// A header row takes the published name from its field's layout. Every other row takes the DumpKey
// its builder gave, which the dump boxes do not set.
const char* DumpName(const FieldDefinition& fieldDefinition) {
  return fieldDefinition.Source == ValueSource::Header
             ? LayoutOf(fieldDefinition.Field).PublishedName
             : fieldDefinition.DumpKey;
}

// Every row off the MZ page counts as a PE field. The file-size label sits on the MZ page, so it
// does not.
bool IsPeField(const FieldDefinition& fieldDefinition) {
  return fieldDefinition.Page != FieldPage::Mz;
}

// Only header rows qualify, and only where the image's format places the field in 8 bytes. Image
// Base qualifies in PE32+ but not in PE32.
bool IsUnsigned64Field(const FieldDefinition& fieldDefinition, bool isPe32Plus) {
  return fieldDefinition.Source == ValueSource::Header &&
         PlacementOf(fieldDefinition.Field, isPe32Plus).Width == 8;
}

// A field that the image's format places with width 0 belongs to no part. By the PE format, Base
// Of Data is such a field in PE32+.
bool IsHeaderFieldOfPart(const FieldDefinition& fieldDefinition, const LoadedImage& image,
                         HeaderPart part) {
  return fieldDefinition.Source == ValueSource::Header &&
         LayoutOf(fieldDefinition.Field).Part == part &&
         PlacementOf(fieldDefinition.Field, image.IsPe32Plus).Width != 0;
}

std::uint64_t LoadedFieldValue(const LoadedImage& image, const FieldDefinition& fieldDefinition) {
  // The export counts are 32-bit words at fixed offsets in the loaded export directory. Both read
  // 0 when the image has no export directory.
  const auto exportCount = [&](std::uint32_t offset) -> std::uint64_t {
    return image.ExportDirectory ? image.ExportDirectory->U32At(offset) : 0;
  };
  switch (fieldDefinition.Source) {
    case ValueSource::Header:
      return image.Value(fieldDefinition.Field);
    case ValueSource::FileSize:
      return image.FileSize;
    case ValueSource::EntryPointFileOffset:
      return image.EntryPointFileOffset;
    case ValueSource::DirectoryRva:
      return image.ShownDirectory(fieldDefinition.Directory).VirtualAddress;
    case ValueSource::DirectorySize:
      return image.ShownDirectory(fieldDefinition.Directory).Size;
    case ValueSource::DirectoryFileOffset:
      // Indexed directly by Directory, which the builders here only set to 0 or 1, or to a dump
      // index below kDataDirectoryCount.
      return image.DirectoryFileOffsets[fieldDefinition.Directory];
    case ValueSource::ExportFileOffset:
      // The file offset is the RVA less the stored delta, kept to 32 bits; an RVA of 0x3000 with a
      // delta of 0x2C00 gives 0x400. An RVA of 0 shows 0 instead of the wrapped difference.
      return image.ExportRva == 0 ? 0 : std::uint32_t{image.ExportRva - image.ExportDelta};
    case ValueSource::ImportFileOffset:
      return image.ImportRva == 0 ? 0 : std::uint32_t{image.ImportRva - image.ImportDelta};
    case ValueSource::NumberOfFunctions:
      return exportCount(kExportNumberOfFunctionsOffset);
    case ValueSource::NumberOfNames:
      return exportCount(kExportNumberOfNamesOffset);
  }
  // Reached only for a Source outside the listed enumerators.
  return 0;
}

// The same array the dump box names come from, so index i here is data-directory entry i, and
// there are kDataDirectoryCount of them.
std::span<const DataDirectoryName> DataDirectoryNames() { return kDirectoryNames; }

}  // namespace zentara
