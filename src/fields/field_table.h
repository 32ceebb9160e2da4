#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/header_layout.h"
#include "image/loaded_image.h"

namespace zentara {

// The class of a field fixes its minimum count of hexadecimal digits and its parse width.
enum class FieldClass : std::uint8_t { Byte8, Word16, FileSize, Wide };

enum class ParseWidth : std::uint8_t { Bits32, Bits64 };

int MinimumHexDigits(FieldClass fieldClass);
ParseWidth ConversionParseWidth(FieldClass fieldClass);

enum class FieldPage : std::uint8_t {
  Mz,
  FileHeader,
  StandardFields,
  AdditionalFields,
  Export,
  Import,
  DirectoryDump,
};

// Where a field's value comes from. Header fields are also where Save writes them back.
enum class ValueSource : std::uint8_t {
  Header,  // the header field of the row
  FileSize,
  EntryPointFileOffset,
  DirectoryRva,         // the address shown for the row's data-directory entry
  DirectorySize,        // the size shown for the row's data-directory entry
  DirectoryFileOffset,  // the file offset the entry's address maps to
  ExportFileOffset,
  ImportFileOffset,
  NumberOfFunctions,
  NumberOfNames,
};

// One header value shown in a box (or, for the derived offsets and the file size, a label).
// Rows are written with designated initialisers; a member a row leaves out has the value below.
struct FieldDefinition {
  std::string ControlName;
  std::string Caption;  // the caption of its label on the page; empty on the dump page
  FieldPage Page = FieldPage::Mz;
  FieldClass Class = FieldClass::Wide;
  bool Validated =
      false;  // checked before a conversion or a save; only the program writes the rest
  bool IsLabel = false;
  bool ReadOnly = false;
  int MaxLength = 0;  // limits typing only
  ValueSource Source = ValueSource::Header;
  HeaderField Field = HeaderField::e_cblp;  // with ValueSource::Header
  std::uint8_t Directory = 0;               // with the Directory* sources
  bool Saved = false;                       // Save writes it back
  // The key under which the dump tool writes a value that is not a header field of its own.
  const char* DumpKey = "";
};

// The name under which the dump tool writes a field: the published name of a header field.
const char* DumpName(const FieldDefinition& fieldDefinition);

// Every field of the header pages in conversion order: the conversion pass, the page builders,
// Save and the dump all walk this one table.
std::span<const FieldDefinition> HeaderFieldTable();

// The nine numeric boxes of a section page, in box order.
struct SectionFieldDefinition {
  const char* Caption;
  HeaderField Field;
  ParseWidth SaveParse;  // the two counts are read in the 32-bit parse when saved
};

namespace detail {
inline constexpr std::array kSectionFields = std::to_array<SectionFieldDefinition>({
    {"Virtual Size:", HeaderField::VirtualSize, ParseWidth::Bits64},
    {"Virtual Address:", HeaderField::VirtualAddress, ParseWidth::Bits64},
    {"Size Of Raw Data:", HeaderField::SizeOfRawData, ParseWidth::Bits64},
    {"Pointer To Raw Data:", HeaderField::PointerToRawData, ParseWidth::Bits64},
    {"Pointer To Relocations:", HeaderField::PointerToRelocations, ParseWidth::Bits64},
    {"Pointer To Line Numbers:", HeaderField::PointerToLinenumbers, ParseWidth::Bits64},
    {"Number Of Relocations:", HeaderField::NumberOfRelocations, ParseWidth::Bits32},
    {"Number Of Line Numbers:", HeaderField::NumberOfLinenumbers, ParseWidth::Bits32},
    {"Characteristics:", HeaderField::SectionCharacteristics, ParseWidth::Bits64},
});
}  // namespace detail

constexpr std::span<const SectionFieldDefinition> SectionFieldTable() {
  return detail::kSectionFields;
}

// The box of a section page that shows the field. A field without a box does not compile.
consteval std::size_t SectionBoxOf(HeaderField field) {
  for (std::size_t box = 0; box < detail::kSectionFields.size(); ++box) {
    if (detail::kSectionFields[box].Field == field) return box;
  }
  throw "no box of a section page shows this field";
}

inline constexpr FieldClass kSectionFieldClass = FieldClass::Wide;
inline constexpr int kSectionFieldMaxLength = 10;

// Rows 3 onwards of the conversion list belong to the PE pages.
bool IsPeField(const FieldDefinition& fieldDefinition);

// The image base and the stack and heap sizes of a PE32+ image: unsigned 64-bit values, which the
// decimal display shows without a sign in every direction.
bool IsUnsigned64Field(const FieldDefinition& fieldDefinition, bool isPe32Plus);

// Whether a header field belongs to the given header and has a width in this image's layout.
bool IsHeaderFieldOfPart(const FieldDefinition& fieldDefinition, const LoadedImage& image,
                         HeaderPart part);

// The value the reader puts into a field at load.
std::uint64_t LoadedFieldValue(const LoadedImage& image, const FieldDefinition& fieldDefinition);

struct DataDirectoryName {
  const char* RowLabel;  // as on the dump page
  const char* Prefix;    // in the control names: EditDDT<prefix>_RVA
};
std::span<const DataDirectoryName> DataDirectoryNames();

}  // namespace zentara
