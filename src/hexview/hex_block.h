#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hexview/hex_document.h"
#include "image/byte_block.h"
#include "image/byte_source.h"
#include "messages/user_message.h"

namespace zentara {

// The most bytes the entry-point dump shows.
inline constexpr std::uint64_t kEntryPointDumpSize = 1024;

// What an opening of the hex view read: the window's caption, and the block with the byte the
// cursor starts on, or the message that refused the opening (the window then stays closed and
// keeps its content). The block maps the file where the platform allows it, so its size costs no
// memory up front.
struct HexBlock {
  std::string Caption;
  std::optional<UserMessage> Refusal;
  std::unique_ptr<ByteBlock> Block;
  std::uint64_t Cursor = 0;
};

// The section page in front, as the section-body button reads it: the current texts of its
// "Size Of Raw Data:" and "Pointer To Raw Data:" boxes, read under the display mode.
struct SectionBodyRequest {
  bool HasSectionPages = false;
  std::string TabCaption;
  std::string SizeText;
  std::string PointerText;
  bool HexMode = false;
};

// The section body: its checks in order ("No Section header!", the conversion error thrown as
// ApplicationError, "Section size is zero.", "Pointer to raw data passes EOF.",
// "Section size is to large.") and then the bytes as one block.
HexBlock ReadSectionBodyBlock(const ByteSource& file, const SectionBodyRequest& request);

// The entry-point dump: the offset text (32-bit parse; conversion error thrown), then
// "Entry point passes EOF. File might be corrupted." for an offset past the end of the file or
// from 2^31 up, then up to 1024 bytes. An offset at the very end gives an empty block.
HexBlock ReadEntryPointBlock(const ByteSource& file, std::string_view offsetText, bool hexMode);

// The whole file with the cursor on one byte of it, for a part of the image that a page lists
// ("<what> at file offset 00000400"); an offset at or past the end: "Offset passes EOF.".
HexBlock ReadFileAtOffsetBlock(const ByteSource& file, std::uint64_t offset, std::string_view what);

// Makes the block the whole content of the view, cursor on the given byte and nothing selected. A
// cursor outside the block (every cursor of an empty one) leaves the view holding the block and
// throws "Invalid SelStart": the window is then not shown.
void ShowBlock(HexDocument& document, std::unique_ptr<ByteBlock> block, std::uint64_t cursor = 0);

}  // namespace zentara
