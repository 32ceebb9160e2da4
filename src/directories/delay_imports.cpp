/*
 * Reads the delay-load directory: a list of 32-byte descriptors ended by an all-zero one, each
 * naming a DLL and an import name table that is walked to its zero entry. ReadDelayImports bounds
 * the descriptors with FindDirectory and ExtentInFile and fills each DelayImportModule through the
 * kDescriptorFields member pointers. It then reads each module's name with NameAt and its
 * functions with ReadFunctions. DescribeDelayImports turns the result into a report with one row
 * per module and a nested functions table. Every stored address passes through RvaOf first,
 * because a descriptor may hold VAs.
 */
#include "directories/delay_imports.h"

#include <algorithm>
#include <array>
#include <string>

#include "image/directory_layout.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// The data-directory slot that FindDirectory is asked for.
constexpr std::size_t kDelayImportDirectoryIndex = 13;

// The fields of the descriptor in order, with their published names.
struct DescriptorField {
  const char* Key;
  const char* Label;
  // A pointer to the matching member, so one table drives both the reading loop and the report's
  // columns; field i sits at byte 4 * i of the descriptor.
  std::uint32_t DelayImportModule::*Value;
};
constexpr auto kDescriptorFields = std::to_array<DescriptorField>({
    {"Attributes", "Attributes", &DelayImportModule::Attributes},
    {"DllNameRVA", "Name", &DelayImportModule::DllName},
    {"ModuleHandleRVA", "Module Handle", &DelayImportModule::ModuleHandle},
    {"ImportAddressTableRVA", "IAT", &DelayImportModule::ImportAddressTable},
    {"ImportNameTableRVA", "INT", &DelayImportModule::ImportNameTable},
    {"BoundImportAddressTableRVA", "Bound IAT", &DelayImportModule::BoundImportAddressTable},
    {"UnloadInformationTableRVA", "Unload IAT", &DelayImportModule::UnloadInformationTable},
    {"TimeDateStamp", "Time Stamp", &DelayImportModule::TimeDateStamp},
});

// An address field as an RVA: as stored in the RVA form, less the image base in the old one.
std::optional<std::uint32_t> RvaOf(const LoadedImage& image, const DelayImportModule& module,
                                   std::uint64_t value) {
  // In the VA form VaToRva subtracts ImageBase and gives nothing for a value below it or more than
  // 32 bits above it; in the RVA form a 64-bit name-table entry keeps only its low 32 bits.
  return module.UsesRvas() ? std::optional(static_cast<std::uint32_t>(value))
                           : VaToRva(image, value);
}

// The bytes at rva up to their NUL, within the raw data of the section that holds them, the
// file and kMaxDelayImportNameLength; nothing, with the reason, when they do not end in time.
std::optional<std::string> NameAt(const LoadedImage& image, const ByteSource& file,
                                  std::uint32_t rva, std::string& whyNot) {
  const std::optional<std::uint64_t> at = RvaToFileOffset(image.SectionSpans, rva);
  if (!at) {
    whyNot = "No section holds the name's address";
    return std::nullopt;
  }
  // One byte more than the name limit is asked for, so a name of exactly kMaxDelayImportNameLength
  // bytes still finds its NUL; the extent is further clipped to the section's raw data and the
  // file.
  const std::uint64_t extent = ExtentInFile(image, rva, kMaxDelayImportNameLength + 1, *at);
  const std::vector<std::uint8_t> bytes = ReadBytes(file, *at, static_cast<std::size_t>(extent));
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (end == bytes.end()) {
    // The extent tells the two cases apart: with the full limit plus one available, the name ran
    // too long; with less, the section or file ended first. E.g. with the limit 4096, an extent of
    // 4097 without a NUL is too long, while an extent of 100 is cut short.
    whyNot = extent > kMaxDelayImportNameLength
                 ? "A name runs longer than the " + std::to_string(kMaxDelayImportNameLength) +
                       " bytes that are read"
                 : "A name runs past the raw data of its section or the end of the file";
    return std::nullopt;
  }
  return std::string(bytes.begin(), end);
}

// Walks the module's import name table, one pointer-sized entry per function, appending to
// module.Functions until the zero entry; any early end sets module.Stopped and keeps the functions
// read so far.
void ReadFunctions(const LoadedImage& image, const ByteSource& file, DelayImportModule& module) {
  const std::optional<std::uint32_t> table = RvaOf(image, module, module.ImportNameTable);
  const std::optional<std::uint32_t> iat = RvaOf(image, module, module.ImportAddressTable);
  const std::optional<std::uint64_t> start =
      table ? RvaToFileOffset(image.SectionSpans, *table) : std::nullopt;
  // The stored value is tested for zero by itself, so a zero table is reported as missing whatever
  // RvaOf and RvaToFileOffset make of it.
  if (module.ImportNameTable == 0 || !start) {
    module.Stopped = ReportStop{"No section holds the import name table", std::nullopt};
    return;
  }
  const std::uint64_t width = image.IsPe32Plus ? 8 : 4;
  // The top bit of an entry marks an import by ordinal: bit 63 in PE32+ and bit 31 in PE32, e.g.
  // 0x80000000 for a 4-byte entry.
  const std::uint64_t ordinalFlag = std::uint64_t{1} << (8 * width - 1);
  // One entry beyond the limit is asked for, so the walk can see whether a zero entry or more
  // functions follow the last listed one.
  const std::uint64_t extent =
      ExtentInFile(image, *table, (kMaxDelayImportFunctions + 1) * width, *start);
  const std::vector<std::uint8_t> bytes = ReadBytes(file, *start, static_cast<std::size_t>(extent));
  for (std::uint64_t at = 0;; at += width) {
    // Checked before each load, so the zero terminator itself must lie within the extent; a table
    // that fills its section without one stops here.
    if (at + width > extent) {
      module.Stopped = ReportStop{
          "The import name table runs past the raw data of its section or the end of the file",
          *start + at};
      return;
    }
    const std::uint64_t entry = LoadLittleEndian(bytes, at, static_cast<std::size_t>(width));
    if (entry == 0) return;
    // Reached only with a nonzero entry, so a table of exactly the limit followed by its zero
    // entry ends without a stop.
    if (module.Functions.size() == kMaxDelayImportFunctions) {
      module.Stopped = ReportStop{"The import name table holds more entries than the " +
                                      std::to_string(kMaxDelayImportFunctions) + " that are listed",
                                  *start + at};
      return;
    }
    DelayImportFunction& function = module.Functions.emplace_back();
    function.SlotOffset = *start + at;
    // The IAT slot is the name-table slot's offset added to the IAT's RVA; with no IAT RVA only
    // the offset is kept.
    function.IatRva = iat.value_or(0) + static_cast<std::uint32_t>(at);
    if ((entry & ordinalFlag) != 0) {
      // Only the low 16 bits are kept as the ordinal.
      function.Ordinal = static_cast<std::uint16_t>(entry);
      continue;
    }
    // A name entry points at a hint-and-name record, a 2-byte hint followed by the name, hence the
    // name read at kImportHintSize past it.
    const std::optional<std::uint32_t> hintName = RvaOf(image, module, entry);
    const std::optional<std::uint64_t> hintAt =
        hintName ? RvaToFileOffset(image.SectionSpans, *hintName) : std::nullopt;
    // The reason used when the hint's address maps nowhere; NameAt overwrites it when its own read
    // fails.
    std::string whyNot = "No section holds a function's hint and name";
    const std::optional<std::string> name =
        hintAt ? NameAt(image, file, *hintName + kImportHintSize, whyNot) : std::nullopt;
    if (!name) {
      module.Stopped = ReportStop{whyNot, *start + at};
      return;
    }
    // The hint is read from the record's start only after the name succeeded.
    function.Hint = LoadU16(ReadBytes(file, *hintAt, kImportHintSize), 0);
    function.Name = *name;
  }
}

// An absent cell for a missing value, else the value in decimal or hex.
ReportValue Cell(const std::optional<std::uint16_t>& value, bool decimal) {
  if (!value) return ReportValue::Absent();
  return decimal ? ReportValue::Decimal(*value) : ReportValue::Hex(*value);
}

}  // namespace

std::optional<DelayImports> ReadDelayImports(const LoadedImage& image, const ByteSource& file) {
  const std::optional<DirectoryPlace> place = FindDirectory(image, kDelayImportDirectoryIndex);
  if (!place) return std::nullopt;
  DelayImports imports;
  imports.Place = *place;
  if (!place->FileOffset) {
    imports.Stopped =
        ReportStop{"No section holds the delay-load directory's address", std::nullopt};
    return imports;
  }
  const std::uint64_t start = *place->FileOffset;
  // The loader walks to the zero descriptor, whatever the entry's Size says.
  const std::uint64_t extent =
      ExtentInFile(image, place->Rva, (kMaxDelayImportModules + 1) * kDelayDescriptorSize, start);
  // The extent allows kMaxDelayImportModules + 1 descriptors, room for the zero descriptor after a
  // full list, clipped to the section's raw data and the file; the read takes just that many
  // bytes.
  const std::vector<std::uint8_t> bytes = ReadBytes(file, start, static_cast<std::size_t>(extent));
  for (std::uint64_t at = 0;; at += kDelayDescriptorSize) {
    if (at + kDelayDescriptorSize > extent) {
      imports.Stopped = ReportStop{
          "The descriptors run past the raw data of their section or the end of the file before "
          "their zero descriptor",
          start + at};
      break;
    }
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    // Only 32 zero bytes end the list; a descriptor with just some zero fields is still read as a
    // module.
    if (std::all_of(first, first + kDelayDescriptorSize, [](std::uint8_t b) { return b == 0; })) {
      break;
    }
    // Reached only with a nonzero descriptor, so exactly the limit followed by its zero descriptor
    // ends without a stop.
    if (imports.Modules.size() == kMaxDelayImportModules) {
      imports.Stopped = ReportStop{"The directory holds more descriptors than the " +
                                       std::to_string(kMaxDelayImportModules) + " that are listed",
                                   start + at};
      break;
    }
    DelayImportModule& module = imports.Modules.emplace_back();
    module.FileOffset = start + at;
    for (std::size_t i = 0; i < kDescriptorFields.size(); ++i) {
      // Field i is the little-endian 32-bit word at 4 * i, in kDescriptorFields order.
      module.*kDescriptorFields[i].Value = LoadU32(bytes, at + 4 * i);
    }
    const std::optional<std::uint32_t> nameRva = RvaOf(image, module, module.DllName);
    std::string whyNot = "The DLL name's address lies outside the image";
    // whyNot keeps its default when RvaOf fails and NameAt is never called; otherwise NameAt sets
    // it on failure.
    if (nameRva) module.Name = NameAt(image, file, *nameRva, whyNot);
    // A module without a name keeps its descriptor fields and stop but gets no functions, and the
    // walk goes on to the next descriptor.
    if (!module.Name) {
      module.Stopped = ReportStop{whyNot, std::nullopt};
      continue;
    }
    ReadFunctions(image, file, module);
  }
  return imports;
}

// Builds one Modules row per descriptor, the name and form followed by the eight stored descriptor
// values in hex; each row carries a Functions detail section holding the module's stop.
std::optional<ReportSection> DescribeDelayImports(const LoadedImage& image,
                                                  const ByteSource& file) {
  const std::optional<DelayImports> imports = ReadDelayImports(image, file);
  if (!imports) return std::nullopt;
  ReportSection section;
  section.Key = "delay_imports";
  section.Title = "Delay Imports";
  const std::optional<std::uint64_t> offset = imports->Place.FileOffset;
  section.Fields.push_back(
      {"offset", "Offset", offset ? ReportValue::Hex(*offset) : ReportValue::Absent(), offset});
  ReportTable modules{"modules", "Modules", {{"name", "DLL", true}, {"form", "Form", false}}, {}};
  // Columns come from the same kDescriptorFields as the cells below, so the two stay in step.
  for (const DescriptorField& field : kDescriptorFields) {
    modules.Columns.push_back({field.Key, field.Label, false});
  }
  for (const DelayImportModule& module : imports->Modules) {
    ReportRow row;
    row.Cells = {module.Name ? ReportValue::Bytes(*module.Name) : ReportValue::Absent(),
                 ReportValue::Text(module.UsesRvas() ? "RVA" : "VA")};
    for (const DescriptorField& field : kDescriptorFields) {
      row.Cells.push_back(ReportValue::Hex(module.*field.Value));
    }
    row.FileOffset = module.FileOffset;
    ReportSection functions;
    functions.Key = "functions";
    functions.Title = "Functions";
    ReportTable rows{"functions",
                     "Functions",
                     {{"name", "Name", true},
                      {"hint", "Hint", false},
                      {"ordinal", "Ordinal", true},
                      {"iat_rva", "IAT RVA", false}},
                     {}};
    for (const DelayImportFunction& function : module.Functions) {
      // Ordinal imports show only the ordinal; name imports show their name and hint with the
      // ordinal absent.
      rows.Rows.push_back(
          {{function.Ordinal ? ReportValue::Absent() : ReportValue::Bytes(function.Name),
            function.Ordinal ? ReportValue::Absent() : Cell(function.Hint, true),
            Cell(function.Ordinal, true), ReportValue::Hex(function.IatRva)},
           function.SlotOffset,
           {}});
    }
    functions.Tables.push_back(std::move(rows));
    functions.Stopped = module.Stopped;
    row.Details.push_back(std::move(functions));
    modules.Rows.push_back(std::move(row));
  }
  section.Tables.push_back(std::move(modules));
  section.Stopped = imports->Stopped;
  return section;
}

}  // namespace zentara
