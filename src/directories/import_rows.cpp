#include "directories/import_rows.h"

#include <algorithm>
#include <span>

#include "directories/windowed_reader.h"
#include "fields/field_text.h"
#include "image/directory_layout.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// A lookup or address table is walked for at most 65536 entries, so one without its closing
// zero still ends.
constexpr std::uint32_t kLookupEntryLimit = 65536;
// A table is listed only when one 4-byte entry could start before the end of the file.
constexpr std::uint32_t kLookupTableTail = 4;
// The smallest lookup entry: a file holds at most one function row per 4 of its bytes, unless
// its tables overlap, as only hostile files' do.
constexpr std::uint64_t kSmallestLookupEntry = 4;
// The dump lists at most this many modules. A descriptor costs a file only 20 bytes, and all of
// them may name one string and one empty table, so a file of 64 MiB names 3.3 million modules
// that no function row pays for; no real file imports from more than a few hundred.
constexpr std::size_t kListedModuleLimit = 65536;

constexpr const char* kIltStatus = "Functions Imported from ILT ( Import Lookup Table )";
constexpr const char* kIatStatus = "Functions Imported from IAT ( Import Address Table )";
constexpr const char* kOrdinalSuffix = " (Ordinal) ";

struct Descriptor {
  std::uint32_t OriginalFirstThunk = 0;
  std::uint32_t Name = 0;
  std::uint32_t FirstThunk = 0;
};

// Descriptor k, or nothing when the file ends inside it.
std::optional<Descriptor> ReadDescriptor(const LoadedImage& image, WindowedReader& file,
                                         std::uint64_t k) {
  std::array<std::uint8_t, kImportDescriptorSize> bytes{};
  const std::uint64_t offset =
      std::uint64_t{image.ImportRva - image.ImportDelta} + std::uint64_t{kImportDescriptorSize} * k;
  if (file.ReadAt(offset, bytes) < bytes.size()) return std::nullopt;
  return Descriptor{LoadU32(bytes, kImportOriginalFirstThunkOffset),
                    LoadU32(bytes, kImportNameOffset), LoadU32(bytes, kImportFirstThunkOffset)};
}

// Up to `limit` bytes at offset, ending at the first NUL; a string the file cuts off keeps the
// bytes that could be read.
std::string ReadString(WindowedReader& file, std::uint64_t offset, std::size_t limit) {
  std::array<std::uint8_t, kLongestImportName> buffer{};
  const std::size_t count =
      file.ReadAt(offset, std::span(buffer).first(std::min(limit, buffer.size())));
  const auto end = std::find(buffer.begin(), buffer.begin() + count, std::uint8_t{0});
  return std::string(buffer.begin(), end);
}

// The low 32 bits of the file size, which the table tests compare with.
std::uint32_t FileSize32(const WindowedReader& file) {
  return static_cast<std::uint32_t>(file.Size());
}

// Lookup entries of PE32 and PE32+: the one place their widths differ.
struct EntryFormat {
  std::uint32_t Size;
  std::uint64_t OrdinalFlag;
};
EntryFormat EntryFormatOf(const LoadedImage& image) {
  return image.IsPe32Plus ? EntryFormat{8, std::uint64_t{1} << 63}
                          : EntryFormat{4, std::uint64_t{1} << 31};
}

// The section delta of a hint/name RVA: VirtualAddress - RawPointer of the first section that
// holds it. Kept signed, so that a section whose raw data lies above its address still maps.
std::optional<std::int64_t> HintNameDelta(const std::vector<SectionSpan>& spans,
                                          std::uint64_t rva) {
  for (const SectionSpan& span : spans) {
    if (span.Holds(rva)) {
      return std::int64_t{span.VirtualAddress} - std::int64_t{span.RawPointer};
    }
  }
  return std::nullopt;
}

// rva - delta when that lies inside the file (its size taken by the low 32 bits).
std::optional<std::uint64_t> HintNameOffset(std::uint64_t rva, std::int64_t delta,
                                            std::uint32_t fileSize) {
  std::uint64_t offset = 0;
  if (delta >= 0) {
    if (rva < static_cast<std::uint64_t>(delta)) return std::nullopt;
    offset = rva - static_cast<std::uint64_t>(delta);
  } else {
    if (rva >= fileSize) return std::nullopt;
    offset = rva + static_cast<std::uint64_t>(-delta);
  }
  if (offset >= fileSize) return std::nullopt;
  return offset;
}

enum class WalkEnd { ZeroEntry, Unresolved, EntryLimit };

struct Walk {
  std::vector<ImportFunctionRow> Rows;
  WalkEnd End = WalkEnd::ZeroEntry;
};

// Walks a lookup or address table at file offset `table`: one row per entry until a zero or
// short entry, an entry that cannot be resolved, or the entry limit.
Walk WalkTable(const LoadedImage& image, WindowedReader& file, std::uint32_t table,
               std::size_t nameLimit) {
  const EntryFormat format = EntryFormatOf(image);
  const std::uint32_t fileSize = FileSize32(file);
  Walk walk;
  std::int64_t delta = 0;  // carried over while no section holds a hint/name entry
  for (std::uint32_t n = 0; n < kLookupEntryLimit; ++n) {
    std::array<std::uint8_t, 8> bytes{};
    const auto entryBytes = std::span(bytes).first(format.Size);
    if (file.ReadAt(std::uint64_t{table} + std::uint64_t{format.Size} * n, entryBytes) <
        format.Size) {
      return walk;
    }
    const std::uint64_t entry = LoadLittleEndian(entryBytes, 0, format.Size);
    if (entry == 0) return walk;
    if ((entry & format.OrdinalFlag) != 0) {
      walk.Rows.push_back({static_cast<std::uint16_t>(entry & 0xFFFF), 0, {}});
      continue;
    }
    delta = HintNameDelta(image.SectionSpans, entry).value_or(delta);
    const auto offset = HintNameOffset(entry, delta, fileSize);
    if (!offset) {
      walk.End = WalkEnd::Unresolved;
      return walk;
    }
    std::array<std::uint8_t, kImportHintSize> hint{};
    file.ReadAt(*offset, hint);
    walk.Rows.push_back({std::nullopt, LoadU16(hint, 0),
                         ReadString(file, *offset + kImportHintSize, nameLimit)});
  }
  walk.End = WalkEnd::EntryLimit;
  return walk;
}

// The file offset of a table RVA, when at least one entry's worth of file lies after it.
std::optional<std::uint32_t> TableOffset(const LoadedImage& image, const WindowedReader& file,
                                         std::uint32_t rva) {
  const std::uint32_t offset = rva - SectionDelta(image.SectionSpans, rva);
  if (offset >= std::uint32_t{FileSize32(file) - kLookupTableTail}) return std::nullopt;
  return offset;
}

ImportFunctionList FromIat(const LoadedImage& image, WindowedReader& file, std::size_t k,
                           std::size_t nameLimit) {
  const auto descriptor = ReadDescriptor(image, file, k);
  if (!descriptor || descriptor->FirstThunk == 0) return {};
  const auto table = TableOffset(image, file, descriptor->FirstThunk);
  if (!table) return {};
  return {WalkTable(image, file, *table, nameLimit).Rows, ImportSource::Iat};
}

// Descriptor k when it names a module; nothing from the descriptor that ends the table on.
std::optional<Descriptor> ModuleDescriptor(const LoadedImage& image, WindowedReader& file,
                                           std::uint64_t k) {
  const auto descriptor = ReadDescriptor(image, file, k);
  if (!descriptor || descriptor->Name == 0 || descriptor->FirstThunk == 0) return std::nullopt;
  return descriptor;
}

std::string ModuleName(const LoadedImage& image, WindowedReader& file, const Descriptor& descriptor,
                       std::size_t limit = ImportNameLimits{}.Module) {
  const std::uint32_t nameOffset =
      descriptor.Name - SectionDelta(image.SectionSpans, descriptor.Name);
  return ReadString(file, nameOffset, limit);
}

// The modules from descriptor `first` on; the walk ends with the file at the latest.
std::size_t ModulesFrom(const LoadedImage& image, WindowedReader& file, std::size_t first) {
  std::size_t k = first;
  while (ModuleDescriptor(image, file, k)) ++k;
  return k - first;
}

ImportFunctionList FunctionsOf(const LoadedImage& image, WindowedReader& file, std::size_t k,
                               std::size_t nameLimit = ImportNameLimits{}.Function) {
  const auto descriptor = ReadDescriptor(image, file, k);
  if (!descriptor || descriptor->OriginalFirstThunk == 0) return FromIat(image, file, k, nameLimit);
  const auto table = TableOffset(image, file, descriptor->OriginalFirstThunk);
  if (!table) return FromIat(image, file, k, nameLimit);
  Walk walk = WalkTable(image, file, *table, nameLimit);
  // A table that yields no row at all is no table: the address table stands in for it.
  if (walk.Rows.empty()) return FromIat(image, file, k, nameLimit);
  // A walk cut short by an entry that cannot be resolved keeps its rows but is no listing.
  const ImportSource listedFrom =
      walk.End == WalkEnd::Unresolved ? ImportSource::None : ImportSource::Ilt;
  return {std::move(walk.Rows), listedFrom};
}

}  // namespace

ImportModuleCatalog::ImportModuleCatalog(const LoadedImage& image, const ByteSource& file)
    : image_(image), file_(file), complete_(image.ImportUnavailable) {}

std::size_t ImportModuleCatalog::CountFurther(std::size_t most) {
  const std::size_t before = counted_;
  // Every descriptor is read from a later offset, so the walk ends with the file at the latest.
  while (!complete_ && counted_ - before < most) {
    if (ModuleDescriptor(image_, file_, counted_)) {
      ++counted_;
    } else {
      complete_ = true;
    }
  }
  return counted_ - before;
}

ImportModuleRow ImportModuleCatalog::Row(std::size_t k) const {
  const auto descriptor = ModuleDescriptor(image_, file_, k);
  return {descriptor ? ModuleName(image_, file_, *descriptor) : std::string(), std::nullopt};
}

std::optional<ImportModuleCatalog> TakeImportModules(LoadedImage& image, const ByteSource& file) {
  if (image.ImportUnavailable) return std::nullopt;
  ImportModuleCatalog catalog(image, file);
  image.ImportUnavailable = true;
  return catalog;
}

ImportFunctionList ListImportFunctions(const LoadedImage& image, const ByteSource& source,
                                       std::size_t k) {
  WindowedReader file(source);
  return FunctionsOf(image, file, k);
}

std::uint64_t ImportRowBudget(std::uint64_t fileSize) { return fileSize / kSmallestLookupEntry; }

std::optional<ImportListingStop> VisitImportListings(const LoadedImage& image,
                                                     const ByteSource& source,
                                                     const ImportListingVisitor& visit) {
  if (image.ImportUnavailable) return std::nullopt;
  // One reader for the whole listing: a module's tables and names are often near the last one's.
  // The modules are read one at a time, so that the listing holds one module's rows at most.
  WindowedReader file(source);
  const std::uint64_t budget = ImportRowBudget(file.Size());
  std::uint64_t rows = 0;
  for (std::size_t k = 0;; ++k) {
    const auto descriptor = ModuleDescriptor(image, file, k);
    if (!descriptor) return std::nullopt;
    if (rows >= budget || k >= kListedModuleLimit) {
      return ImportListingStop{rows, budget, k, kListedModuleLimit, ModulesFrom(image, file, k)};
    }
    ImportModuleRow module{ModuleName(image, file, *descriptor), std::nullopt};
    const ImportFunctionList listing = FunctionsOf(image, file, k);
    NoteListing(module, listing);
    rows += listing.Rows.size();
    visit(module, listing);
  }
}

void WalkImportModules(const LoadedImage& image, const ByteSource& source, ImportNameLimits limits,
                       const ImportModuleWalker& visit) {
  if (image.ImportRva == 0) return;
  WindowedReader file(source);
  // Every descriptor is read from a later offset, so the walk ends with the file at the latest.
  for (std::size_t k = 0;; ++k) {
    const auto descriptor = ModuleDescriptor(image, file, k);
    if (!descriptor) return;
    const std::string name = ModuleName(image, file, *descriptor, limits.Module);
    if (!visit(name, FunctionsOf(image, file, k, limits.Function))) return;
  }
}

const char* ImportSourceName(ImportSource source) {
  switch (source) {
    case ImportSource::Ilt:
      return "ILT";
    case ImportSource::Iat:
      return "IAT";
    case ImportSource::None:
      break;
  }
  return nullptr;
}

const char* ImportStatusText(ImportSource source) {
  switch (source) {
    case ImportSource::Ilt:
      return kIltStatus;
    case ImportSource::Iat:
      return kIatStatus;
    case ImportSource::None:
      break;
  }
  return nullptr;
}

void NoteListing(ImportModuleRow& module, const ImportFunctionList& listing) {
  if (listing.Source != ImportSource::None && !module.Count) module.Count = listing.Rows.size();
}

std::string ImportModuleCellText(const ImportModuleRow& row, ImportModuleColumn column) {
  switch (column) {
    case ImportModuleColumn::ImportedDll:
      return row.Name;
    case ImportModuleColumn::Count:
      return row.Count ? HexDigits(*row.Count, 4) : std::string();
  }
  return {};
}

std::string ImportFunctionCellText(const ImportFunctionRow& row, ImportFunctionColumn column) {
  switch (column) {
    case ImportFunctionColumn::ImportedFunction:
      return row.Ordinal ? HexDigits(*row.Ordinal, 2) + kOrdinalSuffix : row.Name;
    case ImportFunctionColumn::Index:
      return row.Ordinal ? std::string() : HexDigits(row.Hint, 4);
  }
  return {};
}

std::string ImportListingStopText(const ImportListingStop& stop, std::uint64_t fileSize) {
  std::string text = stop.AtModuleLimit()
                         ? "Listing stopped after " + std::to_string(stop.ModulesListed) +
                               " modules, the most it lists"
                         : "Listing stopped after " + std::to_string(stop.RowsListed) +
                               " function rows, the budget of a file of " +
                               std::to_string(fileSize) + " bytes";
  return text + "; " + std::to_string(stop.ModulesLeft) + " more modules not listed";
}

}  // namespace zentara
