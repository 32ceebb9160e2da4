#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/header_layout.h"

namespace zentara {

// Where one section lies, after the reader's alignment adjustments. Every address conversion and
// the validity rules use these; the section pages show the raw header values instead.
struct SectionSpan {
  std::uint32_t VirtualAddress = 0;
  std::uint32_t VirtualSize = 0;
  std::uint32_t RawPointer = 0;
  std::uint32_t RawSize = 0;

  // VirtualAddress <= rva < VirtualAddress + VirtualSize, the sum taken in 32 bits.
  bool Holds(std::uint64_t rva) const {
    return VirtualAddress <= rva && rva < std::uint32_t{VirtualAddress + VirtualSize};
  }

  friend bool operator==(const SectionSpan&, const SectionSpan&) = default;
};

struct SectionHeader {
  std::array<std::uint8_t, kSectionHeaderSize> Bytes{};

  // The name bytes up to the first NUL, at most eight.
  std::string Name() const;
  std::uint32_t Value(HeaderField field) const;
};

struct DataDirectoryEntry {
  std::uint32_t VirtualAddress = 0;
  std::uint32_t Size = 0;
};

// The reader's copy of the export directory. It is Size bytes long; the part the file could
// supply is held, and whatever lies past the end of the file reads as zero, so a huge Size in a
// hostile file costs no more memory than the file itself.
struct ExportDirectoryCopy {
  std::uint32_t Size = 0;
  std::vector<std::uint8_t> Bytes;  // at most Size bytes

  std::uint32_t U32At(std::uint32_t offset) const;
};

// Everything the reader took from the open file. Header structures are kept as the bytes read
// (zero where the file ended), and read through the published layouts.
struct LoadedImage {
  // The whole size, compared in 64 bits everywhere: a file above 4 GiB is judged by its true
  // size, never by its size modulo 4 GiB.
  std::uint64_t FileSize = 0;
  std::array<std::uint8_t, kDosHeaderSize> DosHeader{};
  std::uint32_t PeHeaderOffset = 0;
  bool PeHeaderOverlapsMz = false;
  std::array<std::uint8_t, kFileHeaderSize> FileHeader{};
  std::uint16_t SectionCount = 0;
  bool IsPe32Plus = false;
  std::array<std::uint8_t, kOptionalHeader64Size> OptionalHeader{};
  std::uint16_t OptionalHeaderReadSize = 0;
  std::vector<SectionHeader> Sections;
  std::vector<SectionSpan> SectionSpans;

  std::uint32_t ExportRva = 0;
  std::uint32_t ExportSize = 0;
  std::uint32_t ExportEnd = 0;
  std::uint32_t ExportDelta = 0;
  // Set by the reader when there is no directory to list, and by TakeExportList once the list is
  // built: either way the export page builds no list.
  bool ExportUnavailable = false;
  std::optional<ExportDirectoryCopy> ExportDirectory;

  std::uint32_t ImportRva = 0;
  std::uint32_t ImportSize = 0;
  std::uint32_t ImportDelta = 0;
  // Set by the reader when there is no directory to list, and by TakeImportModules once the list
  // is built: either way the import page builds no list.
  bool ImportUnavailable = false;

  std::uint32_t EntryPointFileOffset = 0;
  // The first section in table order that holds the entry point, when the spans allow the test.
  std::optional<std::size_t> EntryPointSection;

  // The file offset that each data-directory entry's RVA maps to; 0 when the RVA is 0 or no
  // section holds it.
  std::array<std::uint64_t, kDataDirectoryCount> DirectoryFileOffsets{};

  // A field of the MZ header, the file header or the optional header of the image's kind.
  std::uint64_t Value(HeaderField field) const;
  // Where section `index`'s header starts: the table follows the optional header as long as the
  // file header's SizeOfOptionalHeader says (32-bit offsets, wrapping).
  std::uint32_t SectionHeaderOffset(std::size_t index) const;
  // Data-directory entry `index` exactly as the optional header holds it.
  DataDirectoryEntry Directory(std::size_t index) const;
  // The address and size the pages show for an entry: entries 0 and 1 only as far as
  // NumberOfRvaAndSizes reaches, all others as read.
  DataDirectoryEntry ShownDirectory(std::size_t index) const;
};

// The index of the first span in table order with VirtualAddress <= rva < VirtualAddress +
// VirtualSize (32-bit compares, the sum wraps): the section that holds rva.
std::optional<std::size_t> SectionHolding(const std::vector<SectionSpan>& spans, std::uint64_t rva);

// Through the section that holds rva, as SectionHolding finds it: the offset is
// rva - VirtualAddress + RawPointer, without wrap.
std::optional<std::uint64_t> RvaToFileOffset(const std::vector<SectionSpan>& spans,
                                             std::uint32_t rva);

// VirtualAddress - RawPointer of the span that holds rva, 0 when none does: a file offset is the
// RVA minus this delta.
std::uint32_t SectionDelta(const std::vector<SectionSpan>& spans, std::uint32_t rva);

}  // namespace zentara
