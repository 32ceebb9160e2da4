/*
 * Reads the load configuration directory of a PE image and turns it into a report section.
 * ReadLoadConfig locates the structure through data directory 10, reads its Size, and decodes each
 * field of kFields that the Size covers and the file holds, in file order for the image's layout.
 * It then follows the tables those fields point at through ReadTable, which looks up addresses,
 * counts and GuardFlags with LoadConfig::Value, so the fields must be read before any table.
 * DescribeLoadConfig adds the security cookie's value, the named GuardFlags bits and one
 * subsection per table, and passes on each ReportStop that says where a walk ended early.
 */
#include "directories/load_config.h"

#include <algorithm>
#include <array>
#include <string>

#include "image/little_endian.h"

namespace zentara {
namespace {

// Index of the load configuration entry among the optional header's data directories.
constexpr std::size_t kLoadConfigDirectoryIndex = 10;
// Size is the first field and four bytes wide in both layouts, so it can be read before the
// layout's other offsets matter.
constexpr std::uint64_t kSizeFieldWidth = 4;
// Every table entry begins with a 4-byte RVA in PE32 and PE32+ alike; only the metadata bytes
// after it vary.
constexpr std::uint64_t kRvaWidth = 4;
// GuardFlags keeps the per-entry metadata size in its top four bits, so shifting right by this
// amount leaves a value from 0 to 15.
constexpr std::uint32_t kGuardMetadataShift = 28;  // IMAGE_GUARD_CF_FUNCTION_TABLE_SIZE_SHIFT

constexpr auto kHex = ReportValue::Base::Hexadecimal;
constexpr auto kDecimal = ReportValue::Base::Decimal;

// Offsets and widths as the published headers give them: PE32+ widens the addresses and sizes
// to eight bytes and puts ProcessAffinityMask before ProcessHeapFlags.
constexpr auto kFields = std::to_array<LoadConfigFieldLayout>({
    {"Size", "Size", 0, 4, 0, 4, kHex},
    {"TimeDateStamp", "Time Stamp", 4, 4, 4, 4, kHex},
    {"MajorVersion", "Major Version", 8, 2, 8, 2, kHex},
    {"MinorVersion", "Minor Version", 10, 2, 10, 2, kHex},
    {"GlobalFlagsClear", "Global Flags Clear", 12, 4, 12, 4, kHex},
    {"GlobalFlagsSet", "Global Flags Set", 16, 4, 16, 4, kHex},
    {"CriticalSectionDefaultTimeout", "Critical Section Timeout", 20, 4, 20, 4, kHex},
    {"DeCommitFreeBlockThreshold", "Decommit Block Threshold", 24, 4, 24, 8, kHex},
    {"DeCommitTotalFreeThreshold", "Decommit Total Threshold", 28, 4, 32, 8, kHex},
    {"LockPrefixTable", "Lock Prefix Table", 32, 4, 40, 8, kHex},
    {"MaximumAllocationSize", "Maximum Allocation Size", 36, 4, 48, 8, kHex},
    {"VirtualMemoryThreshold", "Virtual Memory Threshold", 40, 4, 56, 8, kHex},
    {"ProcessHeapFlags", "Process Heap Flags", 44, 4, 72, 4, kHex},
    {"ProcessAffinityMask", "Process Affinity Mask", 48, 4, 64, 8, kHex},
    {"CSDVersion", "CSD Version", 52, 2, 76, 2, kHex},
    {"DependentLoadFlags", "Dependent Load Flags", 54, 2, 78, 2, kHex},
    {"EditList", "Edit List", 56, 4, 80, 8, kHex},
    {"SecurityCookie", "Security Cookie", 60, 4, 88, 8, kHex},
    {"SEHandlerTable", "SE Handler Table", 64, 4, 96, 8, kHex},
    {"SEHandlerCount", "SE Handler Count", 68, 4, 104, 8, kDecimal},
    {"GuardCFCheckFunctionPointer", "CFG Check Function", 72, 4, 112, 8, kHex},
    {"GuardCFDispatchFunctionPointer", "CFG Dispatch Function", 76, 4, 120, 8, kHex},
    {"GuardCFFunctionTable", "CFG Function Table", 80, 4, 128, 8, kHex},
    {"GuardCFFunctionCount", "CFG Function Count", 84, 4, 136, 8, kDecimal},
    {"GuardFlags", "Guard Flags", 88, 4, 144, 4, kHex},
    {"CodeIntegrityFlags", "Code Integrity Flags", 92, 2, 148, 2, kHex},
    {"CodeIntegrityCatalog", "Code Integrity Catalog", 94, 2, 150, 2, kHex},
    {"CodeIntegrityCatalogOffset", "Code Integrity Offset", 96, 4, 152, 4, kHex},
    {"CodeIntegrityReserved", "Code Integrity Reserved", 100, 4, 156, 4, kHex},
    {"GuardAddressTakenIatEntryTable", "Address-Taken IAT Table", 104, 4, 160, 8, kHex},
    {"GuardAddressTakenIatEntryCount", "Address-Taken IAT Count", 108, 4, 168, 8, kDecimal},
    {"GuardLongJumpTargetTable", "Long-Jump Target Table", 112, 4, 176, 8, kHex},
    {"GuardLongJumpTargetCount", "Long-Jump Target Count", 116, 4, 184, 8, kDecimal},
    {"DynamicValueRelocTable", "Dynamic Reloc Table", 120, 4, 192, 8, kHex},
    {"CHPEMetadataPointer", "CHPE Metadata Pointer", 124, 4, 200, 8, kHex},
    {"GuardRFFailureRoutine", "RFG Failure Routine", 128, 4, 208, 8, kHex},
    {"GuardRFFailureRoutineFunctionPointer", "RFG Failure Pointer", 132, 4, 216, 8, kHex},
    {"DynamicValueRelocTableOffset", "Dynamic Reloc Offset", 136, 4, 224, 4, kHex},
    {"DynamicValueRelocTableSection", "Dynamic Reloc Section", 140, 2, 228, 2, kDecimal},
    {"Reserved2", "Reserved 2", 142, 2, 230, 2, kHex},
    {"GuardRFVerifyStackPointerFunctionPointer", "RFG Verify Stack Pointer", 144, 4, 232, 8, kHex},
    {"HotPatchTableOffset", "Hot Patch Table Offset", 148, 4, 240, 4, kHex},
    {"Reserved3", "Reserved 3", 152, 4, 244, 4, kHex},
    {"EnclaveConfigurationPointer", "Enclave Configuration", 156, 4, 248, 8, kHex},
    {"VolatileMetadataPointer", "Volatile Metadata Pointer", 160, 4, 256, 8, kHex},
    {"GuardEHContinuationTable", "EH Continuation Table", 164, 4, 264, 8, kHex},
    {"GuardEHContinuationCount", "EH Continuation Count", 168, 4, 272, 8, kDecimal},
    {"GuardXFGCheckFunctionPointer", "XFG Check Function", 172, 4, 280, 8, kHex},
    {"GuardXFGDispatchFunctionPointer", "XFG Dispatch Function", 176, 4, 288, 8, kHex},
    {"GuardXFGTableDispatchFunctionPointer", "XFG Table Dispatch", 180, 4, 296, 8, kHex},
    {"CastGuardOsDeterminedFailureMode", "CastGuard Failure Mode", 184, 4, 304, 8, kHex},
    {"GuardMemcpyFunctionPointer", "Guard Memcpy Function", 188, 4, 312, 8, kHex},
    {"UmaFunctionPointers", "UMA Function Pointers", 192, 4, 320, 8, kHex},
});

// Bit values of GuardFlags with their published names, for FlagNames; nothing at or above bit 28
// is listed, because those bits hold the metadata size rather than flags.
constexpr auto kGuardFlags = std::to_array<NamedValue>({
    {0x00000100, "IMAGE_GUARD_CF_INSTRUMENTED"},
    {0x00000200, "IMAGE_GUARD_CFW_INSTRUMENTED"},
    {0x00000400, "IMAGE_GUARD_CF_FUNCTION_TABLE_PRESENT"},
    {0x00000800, "IMAGE_GUARD_SECURITY_COOKIE_UNUSED"},
    {0x00001000, "IMAGE_GUARD_PROTECT_DELAYLOAD_IAT"},
    {0x00002000, "IMAGE_GUARD_DELAYLOAD_IAT_IN_ITS_OWN_SECTION"},
    {0x00004000, "IMAGE_GUARD_CF_EXPORT_SUPPRESSION_INFO_PRESENT"},
    {0x00008000, "IMAGE_GUARD_CF_ENABLE_EXPORT_SUPPRESSION"},
    {0x00010000, "IMAGE_GUARD_CF_LONGJUMP_TABLE_PRESENT"},
    {0x00020000, "IMAGE_GUARD_RF_INSTRUMENTED"},
    {0x00040000, "IMAGE_GUARD_RF_ENABLE"},
    {0x00080000, "IMAGE_GUARD_RF_STRICT"},
    {0x00100000, "IMAGE_GUARD_RETPOLINE_PRESENT"},
    {0x00400000, "IMAGE_GUARD_EH_CONTINUATION_TABLE_PRESENT"},
    {0x00800000, "IMAGE_GUARD_XFG_ENABLED"},
    {0x01000000, "IMAGE_GUARD_CASTGUARD_PRESENT"},
    {0x02000000, "IMAGE_GUARD_MEMCPY_PRESENT"},
});

// Bits of the metadata byte that follows an RVA in the guard tables; DescribeTable names them for
// each entry that has one.
constexpr auto kGuardEntryFlags = std::to_array<NamedValue>({
    {0x01, "IMAGE_GUARD_FLAG_FID_SUPPRESSED"},
    {0x02, "IMAGE_GUARD_FLAG_EXPORT_SUPPRESSED"},
    {0x04, "IMAGE_GUARD_FLAG_FID_LANGEXCPTHANDLER"},
    {0x08, "IMAGE_GUARD_FLAG_FID_XFG"},
});

// The tables the structure points at: the field with the table's VA and the one with its count.
struct TableLayout {
  // Becomes the key of the table's report subsection.
  const char* Key;
  const char* Title;
  // Key of the kFields entry holding the table's VA, found with LoadConfig::Value; a field the
  // Size does not cover reads as absent and the table is skipped.
  const char* AddressField;
  // Key of the field holding the entry count; absent reads as zero entries.
  const char* CountField;
  bool IsGuardTable;  // entries of the stride GuardFlags gives; else bare RVAs, in PE32 only
};
// SE handlers come first and are the only non-guard table; ReadLoadConfig skips them for PE32+
// images.
constexpr auto kTables = std::to_array<TableLayout>({
    {"se_handlers", "SE Handlers", "SEHandlerTable", "SEHandlerCount", false},
    {"guard_cf_functions", "CFG Functions", "GuardCFFunctionTable", "GuardCFFunctionCount", true},
    {"guard_address_taken_iat_entries", "Address-Taken IAT Entries",
     "GuardAddressTakenIatEntryTable", "GuardAddressTakenIatEntryCount", true},
    {"guard_long_jump_targets", "Long-Jump Targets", "GuardLongJumpTargetTable",
     "GuardLongJumpTargetCount", true},
    {"guard_eh_continuations", "EH Continuation Targets", "GuardEHContinuationTable",
     "GuardEHContinuationCount", true},
});

// Picks the field's offset for the image's layout; PE32+ moves most fields because its addresses
// and sizes are eight bytes.
std::uint64_t OffsetIn(const LoadedImage& image, const LoadConfigFieldLayout& field) {
  return image.IsPe32Plus ? field.Pe32PlusOffset : field.Pe32Offset;
}

std::uint64_t WidthIn(const LoadedImage& image, const LoadConfigFieldLayout& field) {
  return image.IsPe32Plus ? field.Pe32PlusWidth : field.Pe32Width;
}

// Walks one table of entries and records each RVA, its metadata flags byte and where the RVA
// leads, stopping at the entry cap or where the section's raw data or the file ends.
LoadConfigTable ReadTable(const LoadedImage& image, const ByteSource& file,
                          const LoadConfig& config, const TableLayout& layout, std::uint64_t va) {
  LoadConfigTable table{layout.Key, layout.Title, layout.IsGuardTable, {}, std::nullopt};
  // A count field that was not read gives zero, so the table is still resolved but lists no
  // entries.
  const std::uint64_t count = config.Value(layout.CountField).value_or(0);
  // Only guard tables use the metadata size from GuardFlags. With GuardFlags 0x10000500 the size
  // is 1 and the stride 5; with 0x00000500 it is 0 and the stride 4, as for the SE handler table.
  const std::uint32_t metadata =
      layout.IsGuardTable ? GuardEntryMetadataSize(
                                static_cast<std::uint32_t>(config.Value("GuardFlags").value_or(0)))
                          : 0;
  const std::uint64_t stride = kRvaWidth + metadata;
  // The table fields hold VAs, so the image base is taken off before the address can be mapped to
  // a section.
  const std::optional<std::uint32_t> rva = VaToRva(image, va);
  if (!rva) {
    table.Stopped = ReportStop{"The table's address lies outside the image", std::nullopt};
    return table;
  }
  const std::optional<std::uint64_t> start = RvaToFileOffset(image.SectionSpans, *rva);
  if (!start) {
    table.Stopped = ReportStop{"No section holds the table's address", std::nullopt};
    return table;
  }
  // Caps the walk at kMaxLoadConfigTableEntries, so a crafted count cannot ask for an unbounded
  // read.
  const std::uint64_t listed = std::min(count, kMaxLoadConfigTableEntries);
  // The extent is in bytes; dividing by the stride drops a partial last entry. With a stride of 5
  // and 47 bytes available, 9 whole entries are read and the table stops at start + 45.
  const std::uint64_t extent = ExtentInFile(image, *rva, listed * stride, *start);
  const std::uint64_t whole = extent / stride;
  const std::vector<std::uint8_t> bytes =
      ReadBytes(file, *start, static_cast<std::size_t>(whole * stride));
  for (std::uint64_t i = 0; i < whole; ++i) {
    // Entries are appended in table order; SlotOffset records where each one sits in the file.
    LoadConfigTableEntry& entry = table.Entries.emplace_back();
    entry.SlotOffset = *start + i * stride;
    entry.Rva = LoadU32(bytes, i * stride);
    // Only the first metadata byte is kept as flags; any further metadata bytes are stepped over
    // by the stride.
    if (metadata > 0) {
      entry.Flags = static_cast<std::uint8_t>(LoadLittleEndian(bytes, i * stride + kRvaWidth, 1));
    }
    // FileOffset and Section describe the RVA's target, not the slot, and stay empty when no
    // section holds that RVA.
    entry.FileOffset = RvaToFileOffset(image.SectionSpans, entry.Rva);
    entry.Section = SectionHolding(image.SectionSpans, entry.Rva);
  }
  const std::uint64_t end = *start + whole * stride;
  // A table cut short by the file takes precedence over one cut short by the cap; both report the
  // file offset just past the last whole entry.
  if (whole < listed) {
    table.Stopped =
        ReportStop{"The table runs past the raw data of its section or the end of the file", end};
  } else if (listed < count) {
    table.Stopped =
        ReportStop{"The table's count is more than the " +
                       std::to_string(kMaxLoadConfigTableEntries) + " entries that are listed",
                   end};
  }
  return table;
}

// Count fields print in decimal, as their layout asks; all others print in hexadecimal.
ReportValue FieldValue(const LoadConfigValue& value) {
  return value.Field->Base == kDecimal ? ReportValue::Decimal(value.Value)
                                       : ReportValue::Hex(value.Value);
}

// The cookie itself, as wide as the image's addresses, where SecurityCookie points.
std::optional<ReportField> CookieValue(const LoadedImage& image, const ByteSource& file,
                                       const LoadConfig& config) {
  // A missing SecurityCookie field or a zero one gives no cookie row at all.
  const std::optional<std::uint64_t> va = config.Value("SecurityCookie");
  if (!va || *va == 0) return std::nullopt;
  ReportField field{"security_cookie_value", "Security Cookie Value", ReportValue::Absent(),
                    std::nullopt};
  const std::optional<std::uint32_t> rva = VaToRva(image, *va);
  const std::optional<std::uint64_t> at =
      rva ? RvaToFileOffset(image.SectionSpans, *rva) : std::nullopt;
  // The cookie is as wide as an address: eight bytes in PE32+, four in PE32.
  const std::uint64_t width = image.IsPe32Plus ? 8 : 4;
  // An address that cannot be mapped, or fewer bytes than the cookie's width, still yields the
  // row, but with an absent value and no file offset.
  if (!at || ExtentInFile(image, *rva, width, *at) < width) return field;
  const std::vector<std::uint8_t> bytes = ReadBytes(file, *at, static_cast<std::size_t>(width));
  field.Value = ReportValue::Hex(LoadLittleEndian(bytes, 0, static_cast<std::size_t>(width)));
  field.FileOffset = at;
  return field;
}

// Builds a table subsection with one row per entry. The VA column is ImageBase plus the RVA, e.g.
// 0x140000000 + 0x1010 = 0x140001010.
ReportSection DescribeTable(const LoadedImage& image, const LoadConfigTable& table) {
  ReportSection section;
  section.Key = table.Key;
  section.Title = table.Title;
  ReportTable entries{"entries",
                      "Entries",
                      {{"rva", "RVA", true}, {"va", "VA", false}, {"section", "Section", false}},
                      {}};
  // Guard tables get two flag columns; within them, an entry without a flags byte (metadata size
  // 0) shows absent cells.
  if (table.HasMetadata) {
    entries.Columns.push_back({"flags", "Flags", false});
    entries.Columns.push_back({"flag_names", "Flag Names", false});
  }
  const std::uint64_t base = image.Value(HeaderField::ImageBase);
  for (const LoadConfigTableEntry& entry : table.Entries) {
    ReportRow row{{ReportValue::Hex(entry.Rva), ReportValue::Hex(base + entry.Rva),
                   entry.Section ? ReportValue::Bytes(image.Sections[*entry.Section].Name())
                                 : ReportValue::Absent()},
                  entry.FileOffset,
                  {}};
    if (table.HasMetadata) {
      row.Cells.push_back(entry.Flags ? ReportValue::Hex(*entry.Flags) : ReportValue::Absent());
      row.Cells.push_back(entry.Flags ? FlagNames(kGuardEntryFlags, *entry.Flags)
                                      : ReportValue::Absent());
    }
    entries.Rows.push_back(std::move(row));
  }
  section.Tables.push_back(std::move(entries));
  section.Stopped = table.Stopped;
  return section;
}

}  // namespace

// Exposes the constant tables as read-only views; they are constexpr and live for the whole
// program.
std::span<const LoadConfigFieldLayout> LoadConfigFields() { return kFields; }
std::span<const NamedValue> GuardFlagNames() { return kGuardFlags; }
std::span<const NamedValue> GuardEntryFlagNames() { return kGuardEntryFlags; }

// A right shift alone isolates the top four bits, so no mask is needed: 0x20000000 >> 28 gives 2.
std::uint32_t GuardEntryMetadataSize(std::uint32_t guardFlags) {
  return guardFlags >> kGuardMetadataShift;
}

// Linear search by the field's published key; a key not in kFields, or one whose field was not
// read because the Size or the file ended first, gives nothing.
std::optional<std::uint64_t> LoadConfig::Value(std::string_view key) const {
  const auto found = std::find_if(Fields.begin(), Fields.end(), [&](const LoadConfigValue& value) {
    return value.Field->Key == key;
  });
  if (found == Fields.end()) return std::nullopt;
  return found->Value;
}

std::optional<LoadConfig> ReadLoadConfig(const LoadedImage& image, const ByteSource& file) {
  // No load configuration entry gives nothing at all, not a stopped result.
  const std::optional<DirectoryPlace> place = FindDirectory(image, kLoadConfigDirectoryIndex);
  if (!place) return std::nullopt;
  LoadConfig config;
  config.Place = *place;
  // The directory entry exists, but its RVA maps to no file position; the place is kept so the
  // report can still show it.
  if (!place->FileOffset) {
    config.Stopped = ReportStop{"No section holds the load configuration's address", std::nullopt};
    return config;
  }
  const std::uint64_t start = *place->FileOffset;
  // Confirms the four Size bytes lie within the section's raw data and the file before they are
  // read.
  const std::uint64_t sizeExtent = ExtentInFile(image, place->Rva, kSizeFieldWidth, start);
  if (sizeExtent < kSizeFieldWidth) {
    config.Stopped = ReportStop{
        "The load configuration's Size runs past the raw data of its section or the end of the "
        "file",
        start};
    return config;
  }
  const std::uint64_t size = LoadU32(ReadBytes(file, start, kSizeFieldWidth), 0);
  std::vector<const LoadConfigFieldLayout*> inOrder;
  for (const LoadConfigFieldLayout& field : kFields) inOrder.push_back(&field);
  // Sorts by the layout's offsets into file order. In PE32+, ProcessAffinityMask (64) precedes
  // ProcessHeapFlags (72), so walking kFields as written would mis-order the two.
  std::stable_sort(inOrder.begin(), inOrder.end(), [&](const auto* a, const auto* b) {
    return OffsetIn(image, *a) < OffsetIn(image, *b);
  });
  // Bytes past the newest field mean nothing yet and are not read.
  const std::uint64_t known = OffsetIn(image, *inOrder.back()) + WidthIn(image, *inOrder.back());
  // The Size is raised to at least 4 and capped at the known end. For a PE32+ Size of 148,
  // GuardFlags (144 + 4) is read and CodeIntegrityFlags (148 + 2) is not; a Size of 0 reads only
  // Size itself.
  const std::uint64_t covered = std::min(std::max(size, kSizeFieldWidth), known);
  const std::uint64_t extent = ExtentInFile(image, place->Rva, covered, start);
  const std::vector<std::uint8_t> bytes = ReadBytes(file, start, static_cast<std::size_t>(extent));
  bool cut = false;
  for (const LoadConfigFieldLayout* field : inOrder) {
    const std::uint64_t end = OffsetIn(image, *field) + WidthIn(image, *field);
    // Fields in sorted order do not overlap, so their ends only grow, and the first field past the
    // Size ends the walk.
    if (end > covered) break;
    // A field the Size covers but the file does not hold ends the walk and is reported as a cut,
    // unlike a field the Size leaves out.
    if (end > extent) {
      cut = true;
      break;
    }
    const std::uint64_t at = OffsetIn(image, *field);
    config.Fields.push_back(
        {field, LoadLittleEndian(bytes, at, static_cast<std::size_t>(WidthIn(image, *field))),
         start + at});
  }
  if (cut) {
    config.Stopped = ReportStop{
        "The load configuration runs past the raw data of its section or the end of the file",
        start + extent};
  }
  // Runs after every field is decoded, because ReadTable reads the count and GuardFlags through
  // config.Value.
  for (const TableLayout& layout : kTables) {
    if (!layout.IsGuardTable && image.IsPe32Plus) continue;
    const std::optional<std::uint64_t> va = config.Value(layout.AddressField);
    if (!va || *va == 0) continue;
    config.Tables.push_back(ReadTable(image, file, config, layout, *va));
  }
  return config;
}

std::optional<ReportSection> DescribeLoadConfig(const LoadedImage& image, const ByteSource& file) {
  const std::optional<LoadConfig> config = ReadLoadConfig(image, file);
  if (!config) return std::nullopt;
  ReportSection section;
  section.Key = "load_config";
  section.Title = "Load Configuration";
  // The offset row stays in the report with an absent value when no section holds the structure.
  const std::optional<std::uint64_t> start = config->Place.FileOffset;
  section.Fields.push_back(
      {"offset", "Offset", start ? ReportValue::Hex(*start) : ReportValue::Absent(), start});
  for (const LoadConfigValue& value : config->Fields) {
    section.Fields.push_back(
        {value.Field->Key, value.Field->Label, FieldValue(value), value.FileOffset});
  }
  if (const std::optional<ReportField> cookie = CookieValue(image, file, *config)) {
    section.Fields.push_back(*cookie);
  }
  // The named bits and the metadata size appear only when GuardFlags was read; the top four bits
  // carry the size rather than flags.
  if (const std::optional<std::uint64_t> flags = config->Value("GuardFlags")) {
    const auto guardFlags = static_cast<std::uint32_t>(*flags);
    section.Fields.push_back(
        {"guard_flags", "Guard Flags Set", FlagNames(kGuardFlags, guardFlags), std::nullopt});
    section.Fields.push_back({"guard_entry_metadata_size", "Guard Metadata Bytes",
                              ReportValue::Decimal(GuardEntryMetadataSize(guardFlags)),
                              std::nullopt});
  }
  for (const LoadConfigTable& table : config->Tables) {
    section.Sections.push_back(DescribeTable(image, table));
  }
  section.Stopped = config->Stopped;
  return section;
}

}  // namespace zentara
