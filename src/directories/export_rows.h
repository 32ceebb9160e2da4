#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/loaded_image.h"

namespace zentara {

// The columns of the export list, in the order shown.
enum class ExportColumn : std::uint8_t {
  FunctionName,
  EntryPointRva,
  EntryPointFileOffset,
  Ordinal
};
inline constexpr std::size_t kExportColumnCount = 4;
inline constexpr std::array<const char*, kExportColumnCount> kExportColumnCaptions = {
    "Function Name", "Entry Point (RVA)", "Entry Point (File Offset)", "Ordinal"};

// One exported entry point. Name and Forwarder view bytes of the directory copy, so a row is only
// valid as long as the bytes it was built from live.
struct ExportRow {
  std::uint32_t Ordinal = 0;     // Base + index of the entry in the export address table
  std::uint32_t Rva = 0;         // the entry itself
  std::uint32_t FileOffset = 0;  // Rva minus the section delta in force for this row
  // The bytes of the name the list shows; empty when a name slot or string lies outside the copy.
  // Nothing when no name refers to the entry.
  std::optional<std::string_view> Name;
  // The forwarder string, for an entry whose RVA lies inside the export directory.
  std::optional<std::string_view> Forwarder;
};

// The export list of one file, as TakeExportList hands it over: its rows view DirectoryBytes.
// Moving keeps the views valid; copying would not, so it only moves.
struct ExportList {
  ExportList() = default;
  ExportList(ExportList&&) = default;
  ExportList& operator=(ExportList&&) = default;
  ExportList(const ExportList&) = delete;
  ExportList& operator=(const ExportList&) = delete;

  std::vector<ExportRow> Rows;
  std::vector<std::uint8_t> DirectoryBytes;
};

// Hands every export row of the loaded image, in table order, to `visit`, from the image's
// directory copy. No row when there is no copy or the export address table does not lie inside
// the directory. The rows view the copy.
void VisitExportRows(const LoadedImage& image, const std::function<void(const ExportRow&)>& visit);

// The list as the export page builds it, at most once per opened file: nothing when
// ExportUnavailable is set (no directory, or the list is built already); otherwise the rows
// (perhaps none), after which ExportUnavailable is set and the directory copy is released.
std::optional<ExportList> TakeExportList(LoadedImage& image);

// The exact text of a cell: hexadecimal upper case without prefix, 8 digits for addresses and at
// least 4 for the ordinal; names and forwarders as the file's bytes.
std::string ExportCellText(const ExportRow& row, ExportColumn column);

// What follows the file offset of an entry that forwards: "  Forwarder -> " and the forwarder's
// bytes.
std::string ForwarderText(std::string_view forwarder);

}  // namespace zentara
