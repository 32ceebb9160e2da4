#include "fields/save_copy.h"

#include <algorithm>

#include "fields/field_text.h"

namespace zentara {
namespace {

// The file is copied this much at a time, so a file of any size copies in bounded memory and a
// cancel is heard within one piece.
constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

// Puts the bytes of every write that overlaps the piece at `offset` into it.
void PutWritesIn(std::vector<std::uint8_t>& piece, std::uint64_t offset,
                 const std::vector<FieldWrite>& writes) {
  const std::uint64_t end = offset + piece.size();
  for (const FieldWrite& write : writes) {
    const std::uint64_t writeEnd = write.Offset + write.Bytes.size();
    if (writeEnd <= offset || write.Offset >= end) continue;
    const std::uint64_t first = std::max(write.Offset, offset);
    const std::uint64_t last = std::min(writeEnd, end);
    std::copy(write.Bytes.begin() + static_cast<std::ptrdiff_t>(first - write.Offset),
              write.Bytes.begin() + static_cast<std::ptrdiff_t>(last - write.Offset),
              piece.begin() + static_cast<std::ptrdiff_t>(first - offset));
  }
}

CopyOutcome Failed(std::string failure) {
  return {CopyOutcome::End::Failed, std::move(failure)};
}

}  // namespace

CopyOutcome WriteCopy(const ByteSource& from, const std::vector<FieldWrite>& writes, ByteSink& to,
                      const std::string& target, const JobProgress& progress) {
  const std::uint64_t size = from.Size();
  std::vector<std::uint8_t> piece;
  // Stops at the size, or at the first piece the file cannot give whole.
  for (std::uint64_t offset = 0; offset < size; offset += piece.size()) {
    if (!progress(offset, size)) return {CopyOutcome::End::Cancelled, {}};
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, size - offset)));
    if (from.ReadAt(offset, piece) != piece.size()) {
      return Failed("could not read the open file at file offset 0x" + HexDigits(offset, 1));
    }
    PutWritesIn(piece, offset, writes);
    if (const auto reason = to.Append(piece)) {
      return Failed("could not write " + target + ": " + *reason);
    }
  }
  if (const auto reason = to.Flush()) {
    return Failed("could not flush " + target + " to the disk: " + *reason);
  }
  progress(size, size);
  return {};
}

UserMessage SaveAsFailure(const std::string& target, const std::string& failure) {
  return {"Save As failed: " + failure + ".\nThe open file and " + target +
              " are as they were.",
          kApplicationTitle, MessageIcon::Error, MessageButtons::Ok};
}

}  // namespace zentara
