/*
 * Holds the fixed sizes, offsets and magic numbers of the PE header structures, and a table that
 * gives each numeric header field its structure, offset and width in the PE32 and PE32+ layouts.
 * LayoutOf indexes that table directly by the enum value, so the table's order must match
 * HeaderField exactly, and a compile-time check makes sure it does. PlacementOf picks the PE32 or
 * PE32+ column. DataDirectoryOffset computes where a data-directory entry lies inside the optional
 * header of either kind.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zentara {

// Sizes and limits of the structures the reader takes from a file.
inline constexpr std::size_t kDosHeaderSize = 64;
// The place in the DOS header of the 4-byte offset of the PE signature.
inline constexpr std::uint64_t kPeHeaderOffsetPosition = 60;  // e_lfanew
// The PE signature that comes before the file header.
inline constexpr std::size_t kSignatureSize = 4;
// The file header follows the 4-byte signature directly.
inline constexpr std::size_t kFileHeaderSize = 20;
// 96 bytes of fixed fields plus 16 data-directory entries of 8 bytes: 96 + 128 = 224.
inline constexpr std::size_t kOptionalHeader32Size = 224;
// 16 bytes more than PE32. ImageBase and the four stack and heap sizes grow to 8 bytes while
// BaseOfData goes, so the fixed fields end at 112, and 112 + 128 = 240.
inline constexpr std::size_t kOptionalHeader64Size = 240;
// Each section header is an 8-byte name followed by fields up to Characteristics at offset 36.
inline constexpr std::size_t kSectionHeaderSize = 40;
// A name that fills all eight bytes has no terminating NUL.
inline constexpr std::size_t kSectionNameSize = 8;
inline constexpr std::size_t kDataDirectoryCount = 16;
// Each entry is a 4-byte VirtualAddress followed by a 4-byte Size.
inline constexpr std::size_t kDataDirectoryEntrySize = 8;
// The optional header begins after the signature and the file header.
inline constexpr std::uint32_t kOptionalHeaderPosition = kSignatureSize + kFileHeaderSize;
// Up to 96 sections are accepted; more is taken as a corrupted file. It bounds every
// per-section array and the pages built for them.
inline constexpr std::uint16_t kMaxSections = 96;
// A file shorter than this is taken as a DOS executable, wherever its e_lfanew points.
inline constexpr std::uint64_t kMinPeFileSize = 97;

// Values of the optional header's Magic field: the first two tell PE32 from PE32+, and the third
// marks a ROM image.
inline constexpr std::uint16_t kMagicPe32 = 0x10B;
inline constexpr std::uint16_t kMagicPe32Plus = 0x20B;
inline constexpr std::uint16_t kMagicRom = 0x107;

// The structures a header field lives in.
enum class HeaderPart : std::uint8_t { DosHeader, FileHeader, OptionalHeader, SectionHeader };

// Where a field lies inside its structure. Width 0: the field does not exist in that layout.
struct FieldPlacement {
  // Byte offset of the field from the start of its own structure: the DOS header, file header,
  // optional header or one section header.
  std::uint16_t Offset;
  // Width in bytes, 1, 2, 4 or 8 in the table below, or 0 where the layout has no such field, as
  // with BaseOfData in PE32+.
  std::uint8_t Width;
};

// Every numeric header field that is shown in a box, by its published name.
enum class HeaderField : std::uint8_t {
  // The enumerators' values index kHeaderFieldLayouts, so adding or moving one means putting its
  // table row at the same place.
  e_cblp, e_cp, e_cparhdr, e_minalloc, e_maxalloc, e_ss, e_sp, e_ip, e_cs,
  Machine, NumberOfSections, TimeDateStamp, PointerToSymbolTable, NumberOfSymbols,
  SizeOfOptionalHeader, Characteristics,
  Magic, MajorLinkerVersion, MinorLinkerVersion, SizeOfCode, SizeOfInitializedData,
  SizeOfUninitializedData, AddressOfEntryPoint, BaseOfCode, BaseOfData, ImageBase,
  SectionAlignment, FileAlignment, MajorOperatingSystemVersion, MinorOperatingSystemVersion,
  MajorImageVersion, MinorImageVersion, MajorSubsystemVersion, MinorSubsystemVersion,
  Win32VersionValue, SizeOfImage, SizeOfHeaders, CheckSum, Subsystem, DllCharacteristics,
  SizeOfStackReserve, SizeOfStackCommit, SizeOfHeapReserve, SizeOfHeapCommit, LoaderFlags,
  NumberOfRvaAndSizes,
  // Section-header fields. The section's Characteristics has its own enumerator, so it stays
  // distinct from the file header's.
  VirtualSize, VirtualAddress, SizeOfRawData, PointerToRawData, PointerToRelocations,
  PointerToLinenumbers, NumberOfRelocations, NumberOfLinenumbers, SectionCharacteristics,
};

// One row of the layout table: the field, the name shown for it, the structure it lives in, and
// its placement in each layout.
struct HeaderFieldLayout {
  HeaderField Field;
  // Two rows share a name: the file header's Characteristics and the section header's.
  const char* PublishedName;
  HeaderPart Part;
  FieldPlacement Pe32;
  FieldPlacement Pe32Plus;  // same as Pe32 outside the optional header
};

// The published layouts of IMAGE_DOS_HEADER (the words with a box), IMAGE_FILE_HEADER,
// IMAGE_OPTIONAL_HEADER32/64 and IMAGE_SECTION_HEADER, in HeaderField order.
inline constexpr std::array kHeaderFieldLayouts = std::to_array<HeaderFieldLayout>({
    {HeaderField::e_cblp, "e_cblp", HeaderPart::DosHeader, {2, 2}, {2, 2}},
    {HeaderField::e_cp, "e_cp", HeaderPart::DosHeader, {4, 2}, {4, 2}},
    {HeaderField::e_cparhdr, "e_cparhdr", HeaderPart::DosHeader, {8, 2}, {8, 2}},
    {HeaderField::e_minalloc, "e_minalloc", HeaderPart::DosHeader, {10, 2}, {10, 2}},
    {HeaderField::e_maxalloc, "e_maxalloc", HeaderPart::DosHeader, {12, 2}, {12, 2}},
    {HeaderField::e_ss, "e_ss", HeaderPart::DosHeader, {14, 2}, {14, 2}},
    {HeaderField::e_sp, "e_sp", HeaderPart::DosHeader, {16, 2}, {16, 2}},
    {HeaderField::e_ip, "e_ip", HeaderPart::DosHeader, {20, 2}, {20, 2}},
    {HeaderField::e_cs, "e_cs", HeaderPart::DosHeader, {22, 2}, {22, 2}},

    {HeaderField::Machine, "Machine", HeaderPart::FileHeader, {0, 2}, {0, 2}},
    {HeaderField::NumberOfSections, "NumberOfSections", HeaderPart::FileHeader, {2, 2}, {2, 2}},
    {HeaderField::TimeDateStamp, "TimeDateStamp", HeaderPart::FileHeader, {4, 4}, {4, 4}},
    {HeaderField::PointerToSymbolTable, "PointerToSymbolTable", HeaderPart::FileHeader, {8, 4}, {8, 4}},
    {HeaderField::NumberOfSymbols, "NumberOfSymbols", HeaderPart::FileHeader, {12, 4}, {12, 4}},
    {HeaderField::SizeOfOptionalHeader, "SizeOfOptionalHeader", HeaderPart::FileHeader, {16, 2}, {16, 2}},
    {HeaderField::Characteristics, "Characteristics", HeaderPart::FileHeader, {18, 2}, {18, 2}},

    {HeaderField::Magic, "Magic", HeaderPart::OptionalHeader, {0, 2}, {0, 2}},
    {HeaderField::MajorLinkerVersion, "MajorLinkerVersion", HeaderPart::OptionalHeader, {2, 1}, {2, 1}},
    {HeaderField::MinorLinkerVersion, "MinorLinkerVersion", HeaderPart::OptionalHeader, {3, 1}, {3, 1}},
    {HeaderField::SizeOfCode, "SizeOfCode", HeaderPart::OptionalHeader, {4, 4}, {4, 4}},
    {HeaderField::SizeOfInitializedData, "SizeOfInitializedData", HeaderPart::OptionalHeader, {8, 4}, {8, 4}},
    {HeaderField::SizeOfUninitializedData, "SizeOfUninitializedData", HeaderPart::OptionalHeader, {12, 4}, {12, 4}},
    {HeaderField::AddressOfEntryPoint, "AddressOfEntryPoint", HeaderPart::OptionalHeader, {16, 4}, {16, 4}},
    {HeaderField::BaseOfCode, "BaseOfCode", HeaderPart::OptionalHeader, {20, 4}, {20, 4}},
    {HeaderField::BaseOfData, "BaseOfData", HeaderPart::OptionalHeader, {24, 4}, {0, 0}},
    {HeaderField::ImageBase, "ImageBase", HeaderPart::OptionalHeader, {28, 4}, {24, 8}},
    {HeaderField::SectionAlignment, "SectionAlignment", HeaderPart::OptionalHeader, {32, 4}, {32, 4}},
    {HeaderField::FileAlignment, "FileAlignment", HeaderPart::OptionalHeader, {36, 4}, {36, 4}},
    {HeaderField::MajorOperatingSystemVersion, "MajorOperatingSystemVersion", HeaderPart::OptionalHeader, {40, 2}, {40, 2}},
    {HeaderField::MinorOperatingSystemVersion, "MinorOperatingSystemVersion", HeaderPart::OptionalHeader, {42, 2}, {42, 2}},
    {HeaderField::MajorImageVersion, "MajorImageVersion", HeaderPart::OptionalHeader, {44, 2}, {44, 2}},
    {HeaderField::MinorImageVersion, "MinorImageVersion", HeaderPart::OptionalHeader, {46, 2}, {46, 2}},
    {HeaderField::MajorSubsystemVersion, "MajorSubsystemVersion", HeaderPart::OptionalHeader, {48, 2}, {48, 2}},
    {HeaderField::MinorSubsystemVersion, "MinorSubsystemVersion", HeaderPart::OptionalHeader, {50, 2}, {50, 2}},
    {HeaderField::Win32VersionValue, "Win32VersionValue", HeaderPart::OptionalHeader, {52, 4}, {52, 4}},
    {HeaderField::SizeOfImage, "SizeOfImage", HeaderPart::OptionalHeader, {56, 4}, {56, 4}},
    {HeaderField::SizeOfHeaders, "SizeOfHeaders", HeaderPart::OptionalHeader, {60, 4}, {60, 4}},
    {HeaderField::CheckSum, "CheckSum", HeaderPart::OptionalHeader, {64, 4}, {64, 4}},
    {HeaderField::Subsystem, "Subsystem", HeaderPart::OptionalHeader, {68, 2}, {68, 2}},
    {HeaderField::DllCharacteristics, "DllCharacteristics", HeaderPart::OptionalHeader, {70, 2}, {70, 2}},
    {HeaderField::SizeOfStackReserve, "SizeOfStackReserve", HeaderPart::OptionalHeader, {72, 4}, {72, 8}},
    {HeaderField::SizeOfStackCommit, "SizeOfStackCommit", HeaderPart::OptionalHeader, {76, 4}, {80, 8}},
    {HeaderField::SizeOfHeapReserve, "SizeOfHeapReserve", HeaderPart::OptionalHeader, {80, 4}, {88, 8}},
    {HeaderField::SizeOfHeapCommit, "SizeOfHeapCommit", HeaderPart::OptionalHeader, {84, 4}, {96, 8}},
    {HeaderField::LoaderFlags, "LoaderFlags", HeaderPart::OptionalHeader, {88, 4}, {104, 4}},
    {HeaderField::NumberOfRvaAndSizes, "NumberOfRvaAndSizes", HeaderPart::OptionalHeader, {92, 4}, {108, 4}},

    {HeaderField::VirtualSize, "VirtualSize", HeaderPart::SectionHeader, {8, 4}, {8, 4}},
    {HeaderField::VirtualAddress, "VirtualAddress", HeaderPart::SectionHeader, {12, 4}, {12, 4}},
    {HeaderField::SizeOfRawData, "SizeOfRawData", HeaderPart::SectionHeader, {16, 4}, {16, 4}},
    {HeaderField::PointerToRawData, "PointerToRawData", HeaderPart::SectionHeader, {20, 4}, {20, 4}},
    {HeaderField::PointerToRelocations, "PointerToRelocations", HeaderPart::SectionHeader, {24, 4}, {24, 4}},
    {HeaderField::PointerToLinenumbers, "PointerToLinenumbers", HeaderPart::SectionHeader, {28, 4}, {28, 4}},
    {HeaderField::NumberOfRelocations, "NumberOfRelocations", HeaderPart::SectionHeader, {32, 2}, {32, 2}},
    {HeaderField::NumberOfLinenumbers, "NumberOfLinenumbers", HeaderPart::SectionHeader, {34, 2}, {34, 2}},
    {HeaderField::SectionCharacteristics, "Characteristics", HeaderPart::SectionHeader, {36, 4}, {36, 4}},
});

// Indexes the table by the enum's value. This is correct only because the static_assert below
// checks that the rows follow HeaderField order.
constexpr const HeaderFieldLayout& LayoutOf(HeaderField field) {
  return kHeaderFieldLayouts[static_cast<std::size_t>(field)];
}

// Picks the placement for the image's kind. Outside the optional header both columns agree, so
// either answer serves.
constexpr FieldPlacement PlacementOf(HeaderField field, bool isPe32Plus) {
  const HeaderFieldLayout& layout = LayoutOf(field);
  return isPe32Plus ? layout.Pe32Plus : layout.Pe32;
}

// Data-directory entry `index` (VirtualAddress, then Size) inside the optional header.
inline constexpr std::uint16_t kDataDirectorySizeOffset = 4;
// The data directory begins after the fixed fields, at 96 in PE32 and 112 in PE32+. Entry 1 of a
// PE32+ header lies at 112 + 8 = 120, and its Size at 124.
constexpr std::uint16_t DataDirectoryOffset(std::size_t index, bool isPe32Plus) {
  return static_cast<std::uint16_t>((isPe32Plus ? 112 : 96) + index * kDataDirectoryEntrySize);
}

namespace detail {
// Checks at compile time that row i holds enumerator i, which LayoutOf relies on.
constexpr bool LayoutTableIsInEnumOrder() {
  for (std::size_t i = 0; i < kHeaderFieldLayouts.size(); ++i) {
    if (static_cast<std::size_t>(kHeaderFieldLayouts[i].Field) != i) return false;
  }
  return true;
}
}  // namespace detail
// A row that is added, dropped or moved out of order stops the build here, instead of letting
// LayoutOf return another field's placement.
static_assert(detail::LayoutTableIsInEnumOrder(), "kHeaderFieldLayouts must follow HeaderField");

}  // namespace zentara
