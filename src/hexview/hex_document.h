#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/byte_block.h"

namespace zentara {

// Bytes shown on one line of the hex view.
inline constexpr std::uint64_t kBytesPerRow = 16;

enum class OffsetNotation { Decimal, Hexadecimal, Octal };
enum class SeekOrigin { Begin, Current, End };

// The content of the hex view: the bytes of one block, held once (a mapping of the file where the
// platform allows it), with the cursor and the selection. Read-only; the program replaces the
// content as a whole. A view paints only the rows it needs from RowBytes/OffsetText/RowHexText/
// RowCharacterText, so the block's size does not matter to it.
//
// Errors that the view's operations raise are thrown as ApplicationError with the control's texts.
class HexDocument {
 public:
  // Called after every change of selection, cursor or content (the view posts its state-change
  // notification from here).
  void SetStateListener(std::function<void()> listener) { listener_ = std::move(listener); }

  // Makes the block the whole content, sharing it without a copy (jobs that read it hold it too);
  // the cursor goes to byte 0 and nothing is selected. Nothing empties the view.
  void ReplaceContent(std::shared_ptr<const ByteBlock> block);
  // Shortens the content to what the file still holds when another program has cut it short
  // under a mapped block; the cursor and the selection stay inside. True when it shrank.
  bool TrimToFile();

  // Moves the cursor and drops the selection. From the end, position 0 is the last byte and
  // negative positions go back from it. A target outside the bytes is refused (returns false,
  // nothing changes) when failIfOutside, else clamped. An empty document refuses every seek.
  bool Seek(std::int64_t position, SeekOrigin origin, bool failIfOutside);

  std::uint64_t GetCursorPos() const { return cursor_; }
  // Drops the selection and puts the cursor on the byte; outside 0 to size - 1: "Invalid SelStart".
  void SetSelStart(std::int64_t position);
  // Selects from the cursor (or from where the current selection was begun) to the byte, which
  // becomes the cursor; outside 0 to size - 1: "Invalid SelEnd".
  void SetSelEnd(std::int64_t position);
  // Where the selection was begun and its other end; the cursor when nothing is selected.
  std::uint64_t GetSelStart() const { return hasSelection_ ? anchor_ : cursor_; }
  std::uint64_t GetSelEnd() const { return cursor_; }
  std::uint64_t GetSelCount() const;
  bool HasSelection() const { return hasSelection_; }
  std::uint64_t GetDataSize() const { return bytes_.size(); }

  // A fresh copy of count bytes from start (cut at the end); a start outside 0 to size - 1:
  // "Invalid BufferFromFile argument".
  std::vector<std::uint8_t> BufferFromFile(std::int64_t start, std::uint64_t count) const;
  // The whole content, for scans that only read it (no copy).
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // The block that holds the content; null while the view is empty.
  const ByteBlock* Block() const { return block_.get(); }
  // The same, for work that must keep it alive while it reads (a job off this thread).
  const std::shared_ptr<const ByteBlock>& SharedBlock() const { return block_; }
  // The selected bytes, lowest first; empty when nothing is selected.
  std::span<const std::uint8_t> SelectedBytes() const;

  // Lines of 16 bytes, line 0 first.
  std::uint64_t RowCount() const { return (bytes_.size() + kBytesPerRow - 1) / kBytesPerRow; }
  std::uint64_t Row() const { return cursor_ / kBytesPerRow; }
  // Puts the cursor on the line, keeping its column (the last byte when the line is shorter),
  // and drops the selection; a line outside the lines: "Grid index out of range".
  void SetRow(std::int64_t row);
  std::span<const std::uint8_t> RowBytes(std::uint64_t row) const;

  void SetOffsetDisplay(OffsetNotation notation);
  // The offset column's text for a line start, in the current notation, padded to the width of
  // the largest offset shown, with ":" after it.
  std::string OffsetText(std::uint64_t offset) const;
  // The line's bytes as upper-case hexadecimal pairs separated by one blank.
  std::string RowHexText(std::uint64_t row) const;
  // The line's bytes as the character column shows them.
  std::string RowCharacterText(std::uint64_t row) const;

 private:
  void Changed() const;
  void CheckPosition(std::int64_t position, const char* error) const;

  std::shared_ptr<const ByteBlock> block_;
  std::span<const std::uint8_t> bytes_;  // of the block: all of it, or what the file still holds
  std::uint64_t cursor_ = 0;
  std::uint64_t anchor_ = 0;
  bool hasSelection_ = false;
  OffsetNotation notation_ = OffsetNotation::Hexadecimal;
  std::function<void()> listener_;
};

// The character column's translation: printable ASCII as itself, every other byte (control
// characters and everything from 128 up) as the mask character ".".
char HexViewCharacter(std::uint8_t byte);

// Each byte as two upper-case hexadecimal digits, no separators: what Copy puts on the clipboard.
std::string HexPairsText(std::span<const std::uint8_t> bytes);

// The status panel's text: "Selection: " and the number of selected bytes.
std::string SelectionStatusText(const HexDocument& document);

}  // namespace zentara
