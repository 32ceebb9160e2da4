/*
 * Keeps the hex view's state and turns rows of bytes into the text the grid draws. The state is
 * the bytes of the shown block, a cursor, an anchor and a flag for whether a selection exists. The
 * selection is the inclusive range between anchor and cursor, both byte indices into bytes_.
 * Methods that move the cursor or change the content or notation end by calling Changed(), so the
 * listener can redraw. Positions are checked against bytes_, and one outside it throws
 * ApplicationError with a message naming the call.
 */
#include "hexview/hex_document.h"

#include <algorithm>

#include "fields/hex_digits.h"
#include "messages/user_message.h"

namespace zentara {
namespace {

std::string Digits(std::uint64_t value, unsigned base) {
  std::string digits;
  // The do-while gives "0" for zero, because the body runs once before the test.
  do {
    digits.insert(digits.begin(), kUpperHexDigits[value % base]);
    value /= base;
  } while (value != 0);
  return digits;
}

std::string PadLeft(std::string text, std::size_t width, char fill) {
  // Only pads; a text already at or past width is returned unchanged.
  if (text.size() < width) text.insert(0, width - text.size(), fill);
  return text;
}

}  // namespace

void HexDocument::Changed() const {
  if (listener_) listener_();
}

void HexDocument::CheckPosition(std::int64_t position, const char* error) const {
  // With no bytes, every position fails this check.
  if (position < 0 || static_cast<std::uint64_t>(position) >= bytes_.size()) {
    throw ApplicationError(error);
  }
}

void HexDocument::ReplaceContent(std::shared_ptr<const ByteBlock> block) {
  block_ = std::move(block);
  // A null block leaves an empty span; the cursor still resets to 0.
  bytes_ = block_ ? block_->Bytes() : std::span<const std::uint8_t>();
  cursor_ = 0;
  anchor_ = 0;
  hasSelection_ = false;
  Changed();
}

bool HexDocument::TrimToFile() {
  if (!block_) return false;
  const std::uint64_t held = block_->SizeStillInFile();
  // Returns false when the file still holds every shown byte, so nothing is cut and no change is
  // reported.
  if (held >= bytes_.size()) return false;
  bytes_ = bytes_.first(static_cast<std::size_t>(held));
  // Cursor and anchor are pulled onto the new last byte: with 100 bytes held, a cursor at 150
  // moves to 99. The selection survives unless nothing is held.
  const std::uint64_t last = held == 0 ? 0 : held - 1;
  cursor_ = std::min(cursor_, last);
  anchor_ = std::min(anchor_, last);
  if (held == 0) hasSelection_ = false;
  Changed();
  return true;
}

bool HexDocument::Seek(std::int64_t position, SeekOrigin origin, bool failIfOutside) {
  // An empty view cannot seek, whatever the origin.
  if (bytes_.empty()) return false;
  const std::int64_t last = static_cast<std::int64_t>(bytes_.size() - 1);
  std::int64_t base = 0;
  if (origin == SeekOrigin::Current) base = static_cast<std::int64_t>(cursor_);
  if (origin == SeekOrigin::End) base = last;
  std::int64_t target = 0;
  // On overflow the target is put just outside the range on the side of position's sign, so it is
  // then refused or clamped like any other outside target.
  if (__builtin_add_overflow(base, position, &target)) target = position < 0 ? -1 : last + 1;
  if (target < 0 || target > last) {
    if (failIfOutside) return false;
    target = std::clamp<std::int64_t>(target, 0, last);
  }
  cursor_ = static_cast<std::uint64_t>(target);
  anchor_ = cursor_;
  hasSelection_ = false;
  Changed();
  return true;
}

void HexDocument::SetSelStart(std::int64_t position) {
  CheckPosition(position, "Invalid SelStart");
  cursor_ = static_cast<std::uint64_t>(position);
  anchor_ = cursor_;
  hasSelection_ = false;
  Changed();
}

void HexDocument::SetSelEnd(std::int64_t position) {
  CheckPosition(position, "Invalid SelEnd");
  // Without a selection the anchor is set to the cursor, so the selection runs from the cursor to
  // position; with one, the anchor stays and only the moving end changes.
  if (!hasSelection_) anchor_ = cursor_;
  cursor_ = static_cast<std::uint64_t>(position);
  hasSelection_ = true;
  Changed();
}

std::uint64_t HexDocument::GetSelCount() const {
  if (!hasSelection_) return 0;
  // Inclusive count: anchor 10 and cursor 13 give 4, in either order.
  return (anchor_ > cursor_ ? anchor_ - cursor_ : cursor_ - anchor_) + 1;
}

std::vector<std::uint8_t> HexDocument::BufferFromFile(std::int64_t start,
                                                      std::uint64_t count) const {
  CheckPosition(start, "Invalid BufferFromFile argument");
  const auto first = static_cast<std::uint64_t>(start);
  // The count is clipped to the bytes left: start 98 of 100 bytes with count 10 gives 2.
  const std::uint64_t taken = std::min(count, bytes_.size() - first);
  const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(first);
  return {begin, begin + static_cast<std::ptrdiff_t>(taken)};
}

std::span<const std::uint8_t> HexDocument::SelectedBytes() const {
  if (!hasSelection_) return {};
  // Starts at the lower of anchor and cursor, whichever end moved last.
  return bytes_.subspan(static_cast<std::size_t>(std::min(anchor_, cursor_)),
                        static_cast<std::size_t>(GetSelCount()));
}

void HexDocument::SetRow(std::int64_t row) {
  if (row < 0 || static_cast<std::uint64_t>(row) >= RowCount()) {
    throw ApplicationError("Grid index out of range");
  }
  const std::uint64_t column = cursor_ % kBytesPerRow;
  // The column is the cursor modulo kBytesPerRow; on a shorter last row the target is clamped to
  // the last byte.
  cursor_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(row) * kBytesPerRow + column,
                                    bytes_.size() - 1);
  anchor_ = cursor_;
  hasSelection_ = false;
  Changed();
}

std::span<const std::uint8_t> HexDocument::RowBytes(std::uint64_t row) const {
  // A row past the end gives an empty span, so its texts are empty.
  if (row >= RowCount()) return {};
  const std::uint64_t first = row * kBytesPerRow;
  return bytes_.subspan(static_cast<std::size_t>(first),
                        static_cast<std::size_t>(std::min(kBytesPerRow, bytes_.size() - first)));
}

void HexDocument::SetOffsetDisplay(OffsetNotation notation) {
  notation_ = notation;
  Changed();
}

std::string HexDocument::OffsetText(std::uint64_t offset) const {
  // The width of the last row's offset sets the padding so the column lines up: with 0x1F0 as the
  // largest, offset 16 shows as "0x010:".
  const std::uint64_t largest = RowCount() == 0 ? 0 : (RowCount() - 1) * kBytesPerRow;
  switch (notation_) {
    case OffsetNotation::Decimal:
      return PadLeft(Digits(offset, 10), Digits(largest, 10).size(), ' ') + ":";
    case OffsetNotation::Octal:
      return "o 0" + PadLeft(Digits(offset, 8), Digits(largest, 8).size(), '0') + ":";
    case OffsetNotation::Hexadecimal:
      break;
  }
  return "0x" + PadLeft(Digits(offset, 16), Digits(largest, 16).size(), '0') + ":";
}

std::string HexDocument::RowHexText(std::uint64_t row) const {
  std::string text;
  for (const std::uint8_t byte : RowBytes(row)) {
    if (!text.empty()) text += ' ';
    // Pairs are separated by one space with none leading: 0x4D, 0x5A gives "4D 5A".
    text += kUpperHexDigits[byte >> 4];
    text += kUpperHexDigits[byte & 0x0F];
  }
  return text;
}

std::string HexDocument::RowCharacterText(std::uint64_t row) const {
  std::string text;
  for (const std::uint8_t byte : RowBytes(row)) text += HexViewCharacter(byte);
  return text;
}

char HexViewCharacter(std::uint8_t byte) {
  // Only printable ASCII, 0x20 to 0x7E, shows as itself.
  return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
}

std::string HexPairsText(std::span<const std::uint8_t> bytes) {
  // No separators: each byte overwrites two of the fill characters, so 0x4D, 0x5A gives "4D5A".
  std::string text(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[2 * i] = kUpperHexDigits[bytes[i] >> 4];
    text[2 * i + 1] = kUpperHexDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::string SelectionStatusText(const HexDocument& document) {
  // Shows 0 when nothing is selected, since GetSelCount gives 0 then.
  return "Selection: " + std::to_string(document.GetSelCount());
}

}  // namespace zentara
