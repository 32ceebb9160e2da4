/*
 * Walks the base relocation directory block by block and turns it into a report.
 * ReadBaseRelocations finds the directory, reads at most kMostRead bytes of it in a single read,
 * checks each block's header against the directory's Size and its Extent in the file, and passes
 * the block to ReadEntries, which keeps an entry count running across blocks. A failed check sets
 * Stopped with a reason and an offset and ends the walk, keeping what was read.
 * DescribeBaseRelocations then counts entries by type and names each type for the image's machine.
 */
#include "directories/base_relocations.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "image/little_endian.h"

namespace zentara {
namespace {

constexpr std::size_t kBaseRelocationDirectoryIndex = 5;
constexpr std::uint64_t kBlockHeaderSize = 8;
constexpr std::uint64_t kEntrySize = 2;
constexpr unsigned kTypeShift = 12;
constexpr std::uint16_t kOffsetMask = 0x0FFF;

// The machines whose relocation types 5 to 9 have names of their own.
enum class Family : std::uint8_t { Any, Arm, Mips, RiscV, LoongArch32, LoongArch64, Ia64 };

// Maps a machine value to the family whose type names it uses; a machine missing from kFamilies
// belongs to no family and gets only the names shared by all machines.
struct MachineFamily {
  std::uint16_t Machine;
  Family Of;
};
constexpr auto kFamilies = std::to_array<MachineFamily>({
    {0x01C0, Family::Arm},
    {0x01C2, Family::Arm},
    {0x01C4, Family::Arm},
    {0x0162, Family::Mips},
    {0x0166, Family::Mips},
    {0x0168, Family::Mips},
    {0x0169, Family::Mips},
    {0x0266, Family::Mips},
    {0x0366, Family::Mips},
    {0x0466, Family::Mips},
    {0x5032, Family::RiscV},
    {0x5064, Family::RiscV},
    {0x5128, Family::RiscV},
    {0x6232, Family::LoongArch32},
    {0x6264, Family::LoongArch64},
    {0x0200, Family::Ia64},
});

struct TypeName {
  std::uint8_t Type;
  Family On;  // Any: on every machine
  const char* Name;
};
// No type has both an Any row and a family row, so the first match is the only match; types 11 to
// 15 have no row and so no name.
constexpr auto kTypeNames = std::to_array<TypeName>({
    {0, Family::Any, "ABSOLUTE"},
    {1, Family::Any, "HIGH"},
    {2, Family::Any, "LOW"},
    {3, Family::Any, "HIGHLOW"},
    {4, Family::Any, "HIGHADJ"},
    {5, Family::Mips, "MIPS_JMPADDR"},
    {5, Family::Arm, "ARM_MOV32"},
    {5, Family::RiscV, "RISCV_HIGH20"},
    {6, Family::Any, "RESERVED"},
    {7, Family::Arm, "THUMB_MOV32"},
    {7, Family::RiscV, "RISCV_LOW12I"},
    {8, Family::RiscV, "RISCV_LOW12S"},
    {8, Family::LoongArch32, "LOONGARCH32_MARK_LA"},
    {8, Family::LoongArch64, "LOONGARCH64_MARK_LA"},
    {9, Family::Mips, "MIPS_JMPADDR16"},
    {9, Family::Ia64, "IA64_IMM64"},
    {10, Family::Any, "DIR64"},
});

// Searches the sixteen rows in turn; an unlisted machine maps to Any, which matches only the Any
// rows in RelocationTypeName.
Family FamilyOf(std::uint16_t machine) {
  const auto* found =
      std::find_if(kFamilies.begin(), kFamilies.end(),
                   [&](const MachineFamily& row) { return row.Machine == machine; });
  return found == kFamilies.end() ? Family::Any : found->Of;
}

// A type without a name on this machine shows as Absent, as type 7 does on a machine outside the
// Arm and RiscV families.
ReportValue TypeNameValue(std::uint8_t type, std::uint16_t machine) {
  const std::optional<const char*> name = RelocationTypeName(type, machine);
  return name ? ReportValue::Text(*name) : ReportValue::Absent();
}

// The bytes a walk reaches before one of its limits, however large a crafted directory says it
// is: every block header, and two slots (an entry and a HIGHADJ parameter) per entry listed.
constexpr std::uint64_t kMostRead =
    kMaxRelocationBlocks * kBlockHeaderSize + 2 * (kMaxRelocationEntries + 1) * kEntrySize;

std::string TooManyEntries() {
  return "The directory holds more entries than the " + std::to_string(kMaxRelocationEntries) +
         " that are listed";
}

// Reads the entries of the block whose header lies at `at` from the directory's start, appending
// them to block.Entries and raising `listed`, which counts entries over every block of the walk.
// The caller has already checked that the block lies within Size and Extent.
void ReadEntries(const LoadedImage& image, std::span<const std::uint8_t> bytes, std::uint64_t at,
                 std::uint64_t start, std::uint64_t& listed, RelocationBlock& block,
                 std::optional<ReportStop>& stopped) {
  const std::uint64_t end = at + block.BlockSize;
  // Slots begin past the 8-byte header and go on while a whole 2-byte slot fits before the block's
  // end: a block of size 8 has none, one of size 12 has two, at +8 and +10.
  for (std::uint64_t slot = at + kBlockHeaderSize; slot + kEntrySize <= end; slot += kEntrySize) {
    // The bytes held may be shorter than the block, since kMostRead caps the read, so each slot is
    // checked against them before it is loaded.
    if (listed == kMaxRelocationEntries || slot + kEntrySize > bytes.size()) {
      stopped = ReportStop{TooManyEntries(), start + slot};
      return;
    }
    const std::uint16_t word = LoadU16(bytes, slot);
    RelocationEntry& entry = block.Entries.emplace_back();
    // For the word 0xA123 the type is 0xA (10, DIR64) and the offset 0x123; with a page RVA of
    // 0x1000 the patched RVA is 0x1123.
    entry.Type = static_cast<std::uint8_t>(word >> kTypeShift);
    entry.Offset = word & kOffsetMask;
    entry.Rva = block.PageRva + entry.Offset;
    entry.SlotOffset = start + slot;
    entry.FileOffset = RvaToFileOffset(image.SectionSpans, entry.Rva);
    ++listed;
    // A HIGHADJ entry in the block's last slot gets no parameter; otherwise it takes the next
    // slot, and the loop's own step then moves past that slot, which is never counted as an entry.
    if (entry.Type == kRelocationHighAdjust && slot + 2 * kEntrySize <= end) {
      slot += kEntrySize;
      entry.Parameter = LoadU16(bytes, slot);
    }
  }
}

}  // namespace

// Returns the first row that matches the type, either for all machines or for the machine's
// family: type 5 gives ARM_MOV32 on an Arm-family machine, and nothing on a machine with no
// family.
std::optional<const char*> RelocationTypeName(std::uint8_t type, std::uint16_t machine) {
  const Family family = FamilyOf(machine);
  for (const TypeName& row : kTypeNames) {
    if (row.Type == type && (row.On == Family::Any || row.On == family)) return row.Name;
  }
  return std::nullopt;
}

std::optional<BaseRelocations> ReadBaseRelocations(const LoadedImage& image,
                                                   const ByteSource& file) {
  const std::optional<DirectoryPlace> place = FindDirectory(image, kBaseRelocationDirectoryIndex);
  if (!place) return std::nullopt;
  BaseRelocations relocations;
  relocations.Place = *place;
  // When no section maps the directory's RVA, the report keeps the directory's place and a reason,
  // with no blocks.
  if (!place->FileOffset) {
    relocations.Stopped =
        ReportStop{"No section holds the base relocation directory's address", std::nullopt};
    return relocations;
  }
  const std::uint64_t start = *place->FileOffset;
  // One read serves the whole walk: the directory's Extent, capped at kMostRead, so a crafted Size
  // cannot make it read more than the block and entry limits can ever use.
  const std::vector<std::uint8_t> bytes =
      ReadBytes(file, start, static_cast<std::size_t>(std::min(place->Extent, kMostRead)));
  const auto stop = [&](std::string reason, std::uint64_t at) {
    relocations.Stopped = ReportStop{std::move(reason), start + at};
  };
  std::uint64_t listed = 0;
  // `at` counts from the directory's start and moves by each whole block size, so every block
  // header is read where the previous block ends.
  for (std::uint64_t at = 0; at < place->Size;) {
    if (relocations.Blocks.size() == kMaxRelocationBlocks) {
      stop("The directory holds more blocks than the " + std::to_string(kMaxRelocationBlocks) +
               " that are listed",
           at);
      break;
    }
    // The Size checks come before the Extent checks, so a directory cut short by its own Size is
    // told apart from one cut short by its section or the file.
    if (at + kBlockHeaderSize > place->Size) {
      stop("The directory's size leaves part of a block's header", at);
      break;
    }
    if (at + kBlockHeaderSize > place->Extent) {
      stop("The directory runs past the raw data of its section or the end of the file",
           place->Extent);
      break;
    }
    const std::uint32_t pageRva = LoadU32(bytes, at);
    const std::uint32_t blockSize = LoadU32(bytes, at + 4);
    // A size below 8 is refused because the walk moves by the block size, and a size of 0 would
    // read the same header forever.
    if (blockSize < kBlockHeaderSize) {
      stop("A block's size is below 8, the size of its header", at);
      break;
    }
    // Entries are 2 bytes, so an odd size would leave half an entry at the end.
    if (blockSize % kEntrySize != 0) {
      stop("A block's size is odd", at);
      break;
    }
    if (at + blockSize > place->Size) {
      stop("A block runs past the end of the directory", at);
      break;
    }
    if (at + blockSize > place->Extent) {
      stop("A block runs past the raw data of its section or the end of the file", at);
      break;
    }
    RelocationBlock& block = relocations.Blocks.emplace_back();
    block.PageRva = pageRva;
    block.BlockSize = blockSize;
    block.FileOffset = start + at;
    ReadEntries(image, bytes, at, start, listed, block, relocations.Stopped);
    // A stop inside ReadEntries keeps the block with the entries read so far and ends the walk.
    if (relocations.Stopped) break;
    at += blockSize;
  }
  return relocations;
}

std::optional<ReportSection> DescribeBaseRelocations(const LoadedImage& image,
                                                     const ByteSource& file) {
  const std::optional<BaseRelocations> relocations = ReadBaseRelocations(image, file);
  if (!relocations) return std::nullopt;
  const auto machine = static_cast<std::uint16_t>(image.Value(HeaderField::Machine));
  ReportSection section;
  section.Key = "base_relocations";
  section.Title = "Base Relocations";
  const std::optional<std::uint64_t> offset = relocations->Place.FileOffset;
  std::uint64_t entryCount = 0;
  // std::map keeps the types in ascending order, so the summary lists type 0 before type 3 before
  // type 10, whatever order the entries come in.
  std::map<std::uint8_t, std::uint64_t> byType;
  ReportTable blocks{"blocks",
                     "Blocks",
                     {{"page_rva", "Page RVA", true},
                      {"block_size", "Block Size", false},
                      {"count", "Entries", false}},
                     {}};
  for (const RelocationBlock& block : relocations->Blocks) {
    ReportTable entries{"entries",
                        "Entries",
                        {{"type", "Type", false},
                         {"type_name", "Type Name", false},
                         {"offset", "Offset", false},
                         {"rva", "RVA", false},
                         {"parameter", "Parameter", false}},
                        {}};
    for (const RelocationEntry& entry : block.Entries) {
      // ABSOLUTE entries count like any other, while a HIGHADJ parameter was never an entry and is
      // not counted.
      ++byType[entry.Type];
      entries.Rows.push_back(
          {{ReportValue::Decimal(entry.Type), TypeNameValue(entry.Type, machine),
            ReportValue::Hex(entry.Offset), ReportValue::Hex(entry.Rva),
            entry.Parameter ? ReportValue::Hex(*entry.Parameter) : ReportValue::Absent()},
           entry.FileOffset,
           {}});
    }
    entryCount += block.Entries.size();
    ReportSection details;
    details.Key = "relocations";
    details.Title = "Relocations";
    details.Tables.push_back(std::move(entries));
    // Each block row nests its entries as a "relocations" report in Details and points at the file
    // offset of the block's header.
    blocks.Rows.push_back({{ReportValue::Hex(block.PageRva), ReportValue::Hex(block.BlockSize),
                            ReportValue::Decimal(block.Entries.size())},
                           block.FileOffset,
                           {std::move(details)}});
  }
  // The directory's file offset is both the field's value and its place; when no section holds the
  // directory, both are absent.
  section.Fields = {
      {"offset", "Offset", offset ? ReportValue::Hex(*offset) : ReportValue::Absent(), offset},
      {"block_count", "Blocks", ReportValue::Decimal(relocations->Blocks.size()), std::nullopt},
      {"entry_count", "Entries", ReportValue::Decimal(entryCount), std::nullopt},
  };
  ReportTable summary{
      "summary",
      "Entries by Type",
      {{"type", "Type", true}, {"type_name", "Type Name", false}, {"count", "Count", false}},
      {}};
  for (const auto& [type, count] : byType) {
    summary.Rows.push_back(
        {{ReportValue::Decimal(type), TypeNameValue(type, machine), ReportValue::Decimal(count)},
         std::nullopt,
         {}});
  }
  section.Tables.push_back(std::move(summary));
  section.Tables.push_back(std::move(blocks));
  // The reason and offset at which the walk stopped pass through unchanged.
  section.Stopped = relocations->Stopped;
  return section;
}

}  // namespace zentara
