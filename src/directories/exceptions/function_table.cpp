/*
 * Reads the exception directory's function table for x64 and ARM64 images. The machine value picks
 * 12- or 8-byte entries. CountDirectoryEntries bounds how many whole entries fit, up to
 * kMaxRuntimeFunctions, and those are read in one block and then decoded one at a time. Every x64
 * entry reads its unwind info through one shared WindowedReader and one UnwindRowBudget, and an
 * exhausted budget ends the table. ARM64 entries take their function length from packed bits or
 * from their .xdata record's first word.
 */
#include "directories/exceptions/function_table.h"

#include <array>

#include "directories/windowed_reader.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

constexpr std::size_t kExceptionDirectoryIndex = 3;
constexpr std::uint64_t kX64EntrySize = 12;
constexpr std::uint64_t kArm64EntrySize = 8;
constexpr std::uint64_t kXdataHeaderSize = 4;
// FunctionLength counts 4-byte instructions: bits 2 to 12 of packed data, 0 to 17 of an .xdata
// record's first word.
constexpr unsigned kPackedLengthShift = 2;
// Eleven bits after the shift. UnwindData 0x51 gives 0x51 >> 2 = 20 instructions, which is 80
// bytes.
constexpr std::uint32_t kPackedLengthMask = 0x7FF;
// Eighteen bits. A first word of 0x10 gives 16 instructions, which is 64 bytes.
constexpr std::uint32_t kXdataLengthMask = 0x3FFFF;
constexpr std::uint32_t kInstructionSize = 4;

struct MachineFormat {
  std::uint16_t Machine;
  FunctionTableFormat Format;
};
constexpr auto kMachineFormats = std::to_array<MachineFormat>({
    {0x8664, FunctionTableFormat::X64},
    {0xAA64, FunctionTableFormat::Arm64},
});

// Any machine value not in kMachineFormats gives Unknown.
FunctionTableFormat FormatOf(const LoadedImage& image) {
  const auto machine = static_cast<std::uint16_t>(image.Value(HeaderField::Machine));
  for (const MachineFormat& row : kMachineFormats) {
    if (row.Machine == machine) return row.Format;
  }
  return FunctionTableFormat::Unknown;
}

// Nothing when the RVA maps to no section, or when the section's raw data or the file holds fewer
// than 4 bytes there. A short read also gives nothing.
std::optional<std::uint32_t> XdataFunctionLength(const LoadedImage& image, WindowedReader& file,
                                                 std::uint32_t rva) {
  const std::optional<std::uint64_t> at = RvaToFileOffset(image.SectionSpans, rva);
  if (!at || ExtentInFile(image, rva, kXdataHeaderSize, *at) < kXdataHeaderSize) {
    return std::nullopt;
  }
  std::array<std::uint8_t, kXdataHeaderSize> header{};
  if (file.ReadAt(*at, header) < header.size()) return std::nullopt;
  return (LoadU32(header, 0) & kXdataLengthMask) * kInstructionSize;
}

Arm64Function ReadArm64Function(const LoadedImage& image, WindowedReader& file,
                                std::span<const std::uint8_t> entry, std::uint64_t fileOffset) {
  Arm64Function function{LoadU32(entry, 0), LoadU32(entry, 4), std::nullopt, fileOffset};
  // Unpacked entries need a read of their .xdata record. Packed forms hold the length in
  // UnwindData itself. Any other flag leaves the length nothing.
  switch (function.Flag()) {
    case kArm64UnpackedFlag:
      function.FunctionLength = XdataFunctionLength(image, file, function.UnwindData);
      break;
    case kArm64PackedFlag:
    case kArm64PackedFragmentFlag:
      function.FunctionLength =
          (function.UnwindData >> kPackedLengthShift & kPackedLengthMask) * kInstructionSize;
      break;
    default:
      break;
  }
  return function;
}

}  // namespace

std::optional<ExceptionTable> ReadExceptionTable(const LoadedImage& image, const ByteSource& file) {
  const std::optional<DirectoryPlace> place = FindDirectory(image, kExceptionDirectoryIndex);
  if (!place) return std::nullopt;
  ExceptionTable table;
  table.Place = *place;
  table.Format = FormatOf(image);
  // Returns before the FileOffset check, so an unknown machine gets no Stopped reason.
  if (table.Format == FunctionTableFormat::Unknown) return table;
  if (!place->FileOffset) {
    table.Stopped = ReportStop{"No section holds the exception directory's address", std::nullopt};
    return table;
  }
  const std::uint64_t start = *place->FileOffset;
  const std::uint64_t entrySize =
      table.Format == FunctionTableFormat::X64 ? kX64EntrySize : kArm64EntrySize;
  const DirectoryEntries whole =
      CountDirectoryEntries(*place, entrySize, kMaxRuntimeFunctions, "exception directory");
  // Reads only the whole entries counted, and CountDirectoryEntries has already cut these to the
  // directory's extent.
  const std::vector<std::uint8_t> bytes =
      ReadBytes(file, start, static_cast<std::size_t>(whole.Count * entrySize));
  WindowedReader reader(file);
  UnwindRowBudget budget;
  // Each entry's span runs from `at` to the end of the block, and only its first 8 or 12 bytes are
  // read.
  for (std::uint64_t at = 0; at < whole.Count * entrySize; at += entrySize) {
    const auto entry = std::span(bytes).subspan(static_cast<std::size_t>(at));
    if (table.Format == FunctionTableFormat::Arm64) {
      table.Arm64Functions.push_back(ReadArm64Function(image, reader, entry, start + at));
      continue;
    }
    X64Function& function = table.X64Functions.emplace_back();
    function.Entry = {LoadU32(entry, 0), LoadU32(entry, 4), LoadU32(entry, 8), start + at};
    function.Unwind = ReadX64UnwindInfo(image, reader, function.Entry.UnwindInfoAddress, budget);
    // One budget spans all functions. Once it is used up, the function just read is kept, its
    // reason becomes the table's, and the remaining entries are skipped.
    if (budget.Exhausted) {
      table.Stopped = function.Unwind.Stopped;
      return table;
    }
  }
  // Otherwise the reason, if any, is the one from counting the entries.
  table.Stopped = whole.Stopped;
  return table;
}

}  // namespace zentara
