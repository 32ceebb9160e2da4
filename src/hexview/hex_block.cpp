#include "hexview/hex_block.h"

#include <algorithm>
#include <limits>

#include "fields/field_text.h"
#include "report/report_text.h"

namespace zentara {
namespace {

// Entry-point offsets from here up are refused as well: the dump reads with a signed offset.
constexpr std::uint64_t kEntryPointOffsetLimit = std::uint64_t{1} << 31;

}  // namespace

HexBlock ReadSectionBodyBlock(const ByteSource& file, const SectionBodyRequest& request) {
  HexBlock result;
  if (!request.HasSectionPages) {
    result.Refusal = PlainMessage("No Section header!");
    return result;
  }
  result.Caption = "View Section Body  [" + request.TabCaption + "]";
  const auto size = static_cast<std::uint32_t>(
      ParseFieldText(request.SizeText, ParseWidth::Bits64, request.HexMode));
  const auto pointer = static_cast<std::uint32_t>(
      ParseFieldText(request.PointerText, ParseWidth::Bits64, request.HexMode));
  const std::uint64_t fileSize = file.Size();  // in full, like every size check of the reader
  if (size == 0) {
    result.Refusal = PlainMessage("Section size is zero.");
  } else if (pointer > fileSize) {
    result.Refusal = PlainMessage("Pointer to raw data passes EOF.");
  } else if (size > fileSize - pointer) {
    result.Refusal = PlainMessage("Section size is to large.");
  } else {
    // A file that has shrunk since it was loaded gives fewer bytes.
    result.Block = ReadBlock(file, pointer, size);
  }
  return result;
}

HexBlock ReadEntryPointBlock(const ByteSource& file, std::string_view offsetText, bool hexMode) {
  HexBlock result;
  result.Caption = "Dump of entry point";
  const auto offset =
      static_cast<std::uint32_t>(ParseFieldText(offsetText, ParseWidth::Bits32, hexMode));
  const std::uint64_t fileSize = file.Size();
  if (offset > fileSize || offset >= kEntryPointOffsetLimit) {
    result.Refusal = PlainMessage("Entry point passes EOF. File might be corrupted.");
  } else {
    result.Block = ReadBlock(
        file, offset, static_cast<std::size_t>(std::min(kEntryPointDumpSize, fileSize - offset)));
  }
  return result;
}

HexBlock ReadFileAtOffsetBlock(const ByteSource& file, std::uint64_t offset,
                               std::string_view what) {
  HexBlock result;
  result.Caption = std::string(what) + " at file offset " + FileOffsetText(offset);
  const std::uint64_t fileSize = file.Size();
  if (offset >= fileSize) {
    result.Refusal = PlainMessage("Offset passes EOF.");
    return result;
  }
  // A file larger than the address space shows as much of it as one block can hold.
  const auto count = static_cast<std::size_t>(
      std::min<std::uint64_t>(fileSize, std::numeric_limits<std::size_t>::max()));
  result.Block = ReadBlock(file, 0, count);
  result.Cursor = offset;
  return result;
}

void ShowBlock(HexDocument& document, std::unique_ptr<ByteBlock> block, std::uint64_t cursor) {
  document.ReplaceContent(std::move(block));
  const auto position = static_cast<std::int64_t>(
      std::min<std::uint64_t>(cursor, std::numeric_limits<std::int64_t>::max()));
  document.SetSelStart(position);
}

}  // namespace zentara
