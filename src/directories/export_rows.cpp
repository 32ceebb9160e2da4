#include "directories/export_rows.h"

#include <algorithm>
#include <limits>
#include <span>

#include "fields/field_text.h"
#include "image/directory_layout.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// Only entries below index 65535 get a name: the ordinal table holds 16-bit indexes, and 0xFFFF
// is never taken as one.
constexpr std::uint32_t kNamedIndexLimit = 0xFFFF;
constexpr std::uint32_t kNoName = std::numeric_limits<std::uint32_t>::max();

// The directory copy as the list reads it: Size bytes starting at the directory's RVA, of which
// the bytes the file supplied are held and the rest read as zero. Nothing outside is ever read.
class DirectoryCopy {
 public:
  DirectoryCopy(std::span<const std::uint8_t> bytes, std::uint32_t size, std::uint32_t rva)
      : bytes_(bytes), size_(size), rva_(rva) {}

  // Where [address, address + width) lies inside the copy, if it does. The address is a 64-bit
  // RVA so that table slots past 4 GiB are outside, not wrapped round.
  std::optional<std::uint64_t> Position(std::uint64_t address, std::uint32_t width) const {
    if (address < rva_) return std::nullopt;
    const std::uint64_t position = address - rva_;
    if (position > size_ || width > size_ - position) return std::nullopt;
    return position;
  }

  std::uint32_t U32(std::uint64_t position) const { return LoadU32(bytes_, position); }
  std::uint16_t U16(std::uint64_t position) const { return LoadU16(bytes_, position); }

  // The string at a position up to its NUL; a string the file cut off ends where the bytes end.
  std::string_view StringAt(std::uint64_t position) const {
    if (position >= bytes_.size()) return {};
    const auto* begin = bytes_.data() + position;
    const auto* end = std::find(begin, bytes_.data() + bytes_.size(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
  }

  // The string an RVA points at; empty when it lies outside the copy.
  std::string_view StringAtRva(std::uint32_t address) const {
    const auto position = Position(address, 1);
    return position ? StringAt(*position) : std::string_view{};
  }

  // Counts the slots of a table at `table` (slot k at table + width * k) that start below
  // `limit`.
  static std::uint64_t SlotsStartingBelow(std::uint64_t table, std::uint32_t width,
                                          std::uint64_t limit) {
    return limit > table ? (limit - table + width - 1) / width : 0;
  }

  // Where the slots of a table fall: those in [First, WithData) start inside the bytes the file
  // supplied, those in [WithData, Inside) lie in the part that reads as zero, all others lie
  // outside the copy.
  struct SlotRange {
    std::uint64_t First;
    std::uint64_t WithData;
    std::uint64_t Inside;
  };
  SlotRange Slots(std::uint64_t table, std::uint32_t width) const {
    const std::uint64_t first = SlotsStartingBelow(table, width, rva_);
    const std::uint64_t withData =
        SlotsStartingBelow(table, width, std::uint64_t{rva_} + bytes_.size());
    const std::uint64_t inside =
        size_ < width ? 0
                      : SlotsStartingBelow(table, width, std::uint64_t{rva_} + size_ - width + 1);
    return {first, std::max(first, withData), std::max(first, inside)};
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint32_t size_;
  std::uint32_t rva_;
};

// For each export index below the name limit, the last name slot k whose ordinal-table entry
// names it: one pass over the ordinal table instead of one scan per entry, with the same result.
// The pass touches only the slots that hold data, so its length is bounded by the file.
std::vector<std::uint32_t> LastNameSlots(const DirectoryCopy& copy, std::uint32_t functionCount,
                                         std::uint32_t nameCount, std::uint32_t ordinalTable) {
  std::vector<std::uint32_t> slots(std::min(functionCount, kNamedIndexLimit), kNoName);
  if (slots.empty()) return slots;
  const DirectoryCopy::SlotRange range = copy.Slots(ordinalTable, kExportOrdinalSlotSize);
  const std::uint64_t withData = std::min<std::uint64_t>(range.WithData, nameCount);
  for (std::uint64_t k = range.First; k < withData; ++k) {
    const auto position =
        copy.Position(ordinalTable + kExportOrdinalSlotSize * k, kExportOrdinalSlotSize);
    if (!position) continue;
    const std::uint16_t index = copy.U16(*position);
    if (index < slots.size()) slots[index] = static_cast<std::uint32_t>(k);
  }
  // Slots past the file's bytes all read as index 0, so the last of them names entry 0.
  const std::uint64_t inside = std::min<std::uint64_t>(range.Inside, nameCount);
  if (inside > withData) slots[0] = static_cast<std::uint32_t>(inside - 1);
  return slots;
}

// The name that name slot k points at; empty when the slot or the string lies outside the copy.
std::string_view NameOfSlot(const DirectoryCopy& copy, std::uint32_t nameTable, std::uint32_t k) {
  const auto position =
      copy.Position(nameTable + std::uint64_t{kExportNameSlotSize} * k, kExportNameSlotSize);
  return position ? copy.StringAtRva(copy.U32(*position)) : std::string_view{};
}

// The delta of the last section in table order that holds rva, if any holds it.
std::optional<std::uint32_t> LastSectionDelta(const std::vector<SectionSpan>& spans,
                                              std::uint32_t rva) {
  std::optional<std::uint32_t> delta;
  for (const SectionSpan& span : spans) {
    if (span.Holds(rva)) {
      delta = span.VirtualAddress - span.RawPointer;
    }
  }
  return delta;
}

void VisitRows(const LoadedImage& image, const DirectoryCopy& copy,
               const std::function<void(const ExportRow&)>& visit) {
  const std::uint32_t functionTable = copy.U32(kExportAddressOfFunctionsOffset);
  const std::uint32_t functionCount = copy.U32(kExportNumberOfFunctionsOffset);
  // The export address table must lie inside the directory, or nothing is listed.
  if (image.ExportRva > functionTable ||
      std::uint64_t{functionTable} + std::uint64_t{kExportFunctionSlotSize} * functionCount >
          image.ExportEnd) {
    return;
  }
  const std::uint32_t base = copy.U32(kExportBaseOffset);
  const std::uint32_t nameTable = copy.U32(kExportAddressOfNamesOffset);
  const std::vector<std::uint32_t> nameSlots =
      LastNameSlots(copy, functionCount, copy.U32(kExportNumberOfNamesOffset),
                    copy.U32(kExportAddressOfNameOrdinalsOffset));

  // Entries past the file's bytes read as zero, and empty slots make no row.
  const std::uint64_t withData = std::min<std::uint64_t>(
      functionCount, copy.Slots(functionTable, kExportFunctionSlotSize).WithData);
  std::uint32_t delta = 0;  // carried over from the previous row when no section holds an entry
  for (std::uint32_t i = 0; i < withData; ++i) {
    const std::uint32_t rva =
        copy.U32(std::uint64_t{functionTable - image.ExportRva} + kExportFunctionSlotSize * i);
    if (rva == 0) continue;
    delta = LastSectionDelta(image.SectionSpans, rva).value_or(delta);
    ExportRow row;
    row.Ordinal = base + i;
    row.Rva = rva;
    row.FileOffset = rva - delta;
    if (image.ExportRva <= rva && rva < image.ExportEnd) row.Forwarder = copy.StringAtRva(rva);
    if (i < nameSlots.size() && nameSlots[i] != kNoName) {
      row.Name = NameOfSlot(copy, nameTable, nameSlots[i]);
    }
    visit(row);
  }
}

// The rows over `bytes`, which hold the contents of the image's directory copy.
void VisitRowsOver(const LoadedImage& image, std::span<const std::uint8_t> bytes,
                   const std::function<void(const ExportRow&)>& visit) {
  VisitRows(image, DirectoryCopy(bytes, image.ExportDirectory->Size, image.ExportRva), visit);
}

std::vector<ExportRow> CollectRows(const LoadedImage& image, std::span<const std::uint8_t> bytes) {
  std::vector<ExportRow> rows;
  VisitRowsOver(image, bytes, [&](const ExportRow& row) { rows.push_back(row); });
  return rows;
}

}  // namespace

void VisitExportRows(const LoadedImage& image, const std::function<void(const ExportRow&)>& visit) {
  if (image.ExportDirectory) VisitRowsOver(image, image.ExportDirectory->Bytes, visit);
}

std::optional<ExportList> TakeExportList(LoadedImage& image) {
  if (image.ExportUnavailable) return std::nullopt;
  ExportList list;
  if (image.ExportDirectory) {
    list.DirectoryBytes = std::move(image.ExportDirectory->Bytes);
    list.Rows = CollectRows(image, list.DirectoryBytes);
  }
  image.ExportUnavailable = true;
  image.ExportDirectory.reset();
  return list;
}

std::string ExportCellText(const ExportRow& row, ExportColumn column) {
  switch (column) {
    case ExportColumn::FunctionName:
      return std::string(row.Name.value_or(std::string_view{}));
    case ExportColumn::EntryPointRva:
      return HexDigits(row.Rva, 8);
    case ExportColumn::EntryPointFileOffset: {
      std::string text = HexDigits(row.FileOffset, 8);
      if (row.Forwarder) text += ForwarderText(*row.Forwarder);
      return text;
    }
    case ExportColumn::Ordinal:
      return HexDigits(row.Ordinal, 4);
  }
  return {};
}

std::string ForwarderText(std::string_view forwarder) {
  return "  Forwarder -> " + std::string(forwarder);
}

}  // namespace zentara
