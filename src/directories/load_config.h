#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "directories/directory_extent.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"
#include "report/value_names.h"

namespace zentara {

// A control-flow guard table of a large program holds some tens of thousands of entries; 65,536
// per table bounds the rows a crafted count asks for.
inline constexpr std::uint64_t kMaxLoadConfigTableEntries = 65536;

// One field of IMAGE_LOAD_CONFIG_DIRECTORY32 and IMAGE_LOAD_CONFIG_DIRECTORY64: the two layouts
// hold the same fields, at offsets and widths of their own (and not all in the same order).
struct LoadConfigFieldLayout {
  const char* Key;  // the published name
  const char* Label;
  std::uint16_t Pe32Offset;
  std::uint8_t Pe32Width;
  std::uint16_t Pe32PlusOffset;
  std::uint8_t Pe32PlusWidth;
  ReportValue::Base Base;
};

// Every field of the structure, up to the newest published ones, in PE32 order.
std::span<const LoadConfigFieldLayout> LoadConfigFields();

// A field as the image holds it.
struct LoadConfigValue {
  const LoadConfigFieldLayout* Field = nullptr;
  std::uint64_t Value = 0;
  std::uint64_t FileOffset = 0;
};

// An entry of one of the tables the structure points at: a 4-byte RVA, and for the guard tables
// the metadata byte that the stride in GuardFlags adds (IMAGE_GUARD_FLAG_*).
struct LoadConfigTableEntry {
  std::uint32_t Rva = 0;
  std::optional<std::uint8_t> Flags;
  std::uint64_t SlotOffset = 0;             // where the table holds it
  std::optional<std::uint64_t> FileOffset;  // of what the RVA points at
  std::optional<std::size_t> Section;
};

struct LoadConfigTable {
  const char* Key;
  const char* Title;
  bool HasMetadata = false;  // a guard table, whose entries may carry flags
  std::vector<LoadConfigTableEntry> Entries;
  std::optional<ReportStop> Stopped;
};

struct LoadConfig {
  DirectoryPlace Place;
  // The fields that the structure's own Size covers and the file holds whole, in file order.
  std::vector<LoadConfigValue> Fields;
  // The tables whose address field is present and not zero: the SEH handler table (PE32 only),
  // the CFG function table, the address-taken IAT, the long-jump and the EH continuation tables.
  std::vector<LoadConfigTable> Tables;
  std::optional<ReportStop> Stopped;

  std::optional<std::uint64_t> Value(std::string_view key) const;
};

// The load configuration structure, each field that its Size covers (and none beyond it), within
// the raw data of the section that holds it and the file; and the tables it points at, each
// walked for its count of entries, at most kMaxLoadConfigTableEntries, within its section and the
// file. Nothing when the image has no load configuration. Every walk that ends early says why.
std::optional<LoadConfig> ReadLoadConfig(const LoadedImage& image, const ByteSource& file);

// The published GuardFlags bits and the entry flags of the guard tables.
std::span<const NamedValue> GuardFlagNames();
std::span<const NamedValue> GuardEntryFlagNames();

// The metadata bytes that follow each 4-byte RVA of the guard tables, as GuardFlags gives them
// (IMAGE_GUARD_CF_FUNCTION_TABLE_SIZE_MASK); the loader reads every guard table with this stride.
std::uint32_t GuardEntryMetadataSize(std::uint32_t guardFlags);

std::optional<ReportSection> DescribeLoadConfig(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
