#include "directories/resources/version_info.h"

#include <algorithm>

#include "directories/resources/utf16_text.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// wLength, wValueLength, wType.
constexpr std::uint64_t kBlockHeaderSize = 6;
constexpr std::uint64_t kFixedFileInfoSize = 52;
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

std::uint64_t AlignToWord(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t{3}; }

// One block of the tree: its bounds within its parent, its key and where its value and its
// children start.
struct Block {
  std::uint64_t End = 0;
  std::uint16_t ValueLength = 0;
  std::string Key;
  std::uint64_t ValueOffset = 0;
  std::uint64_t ChildrenOffset = 0;
};

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  VersionInfo Decode() {
    const std::optional<Block> root = ReadBlock(0, bytes_.size());
    if (!root) return std::move(info_);
    if (root->Key != "VS_VERSION_INFO") {
      Stop("The first block is not VS_VERSION_INFO", 0);
      return std::move(info_);
    }
    ReadFixed(*root);
    ForEachChild(*root, [&](const Block& child) {
      if (child.Key == "StringFileInfo") {
        ForEachChild(child, [&](const Block& table) {
          ForEachChild(table, [&](const Block& string) {
            info_.Strings.push_back(
                {table.Key, string.Key, TextUntilNul(string.ValueOffset, string.End)});
          });
        });
      } else if (child.Key == "VarFileInfo") {
        ForEachChild(child, [&](const Block& var) { ReadTranslations(var); });
      }
    });
    return std::move(info_);
  }

 private:
  void Stop(const char* reason, std::uint64_t offset) {
    if (!info_.Stopped) info_.Stopped = ReportStop{reason, offset};
  }

  // The block at offset, cut to its parent's end; nothing when even its header does not fit or
  // it claims to be shorter than its header.
  std::optional<Block> ReadBlock(std::uint64_t offset, std::uint64_t parentEnd) {
    if (parentEnd - offset < kBlockHeaderSize) {
      Stop("A block's header runs past the block that holds it", offset);
      return std::nullopt;
    }
    const std::uint16_t length = LoadU16(bytes_, offset);
    if (length < kBlockHeaderSize) {
      Stop("A block is shorter than its own header", offset);
      return std::nullopt;
    }
    Block block;
    block.End = std::min<std::uint64_t>(offset + length, parentEnd);
    block.ValueLength = LoadU16(bytes_, offset + 2);
    const std::uint64_t keyStart = offset + kBlockHeaderSize;
    const std::uint64_t keyEnd = NulAt(keyStart, block.End);
    block.Key = Utf16LeToUtf8(bytes_.subspan(static_cast<std::size_t>(keyStart),
                                             static_cast<std::size_t>(keyEnd - keyStart)));
    block.ValueOffset = std::min(AlignToWord(keyEnd + 2), block.End);
    // wType 1 counts the value in characters, 0 in bytes.
    const std::uint64_t valueBytes =
        LoadU16(bytes_, offset + 4) == 1 ? std::uint64_t{block.ValueLength} * 2 : block.ValueLength;
    block.ChildrenOffset = std::min(AlignToWord(block.ValueOffset + valueBytes), block.End);
    return block;
  }

  // Calls visit with every child block, in order, until one does not fit.
  template <typename Visit>
  void ForEachChild(const Block& parent, Visit visit) {
    // Each child is at least a header long, so the walk moves forward and ends with the parent.
    for (std::uint64_t at = parent.ChildrenOffset; at < parent.End && !info_.Stopped;) {
      const std::optional<Block> child = ReadBlock(at, parent.End);
      if (!child) return;
      visit(*child);
      at = AlignToWord(child->End);
    }
  }

  // Where the UTF-16 text starting at `start` has its NUL, or `end` when it has none.
  std::uint64_t NulAt(std::uint64_t start, std::uint64_t end) const {
    for (std::uint64_t at = start; at + 2 <= end; at += 2) {
      if (LoadU16(bytes_, at) == 0) return at;
    }
    return start + (end - start) / 2 * 2;
  }

  std::string TextUntilNul(std::uint64_t start, std::uint64_t end) const {
    const std::uint64_t nul = NulAt(start, end);
    return Utf16LeToUtf8(
        bytes_.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(nul - start)));
  }

  void ReadFixed(const Block& root) {
    if (root.ValueLength < kFixedFileInfoSize || root.End - root.ValueOffset < kFixedFileInfoSize) {
      return;
    }
    const auto word = [&](std::uint64_t index) {
      return LoadU32(bytes_, root.ValueOffset + 4 * index);
    };
    if (word(0) != kFixedFileInfoSignature) return;
    info_.Fixed = FixedFileInfo{word(0), word(1), word(2), word(3),  word(4),  word(5), word(6),
                                word(7), word(8), word(9), word(10), word(11), word(12)};
  }

  void ReadTranslations(const Block& var) {
    const std::uint64_t end = std::min(var.ValueOffset + var.ValueLength, var.End);
    for (std::uint64_t at = var.ValueOffset; at + 4 <= end; at += 4) {
      info_.Translations.push_back({LoadU16(bytes_, at), LoadU16(bytes_, at + 2)});
    }
  }

  std::span<const std::uint8_t> bytes_;
  VersionInfo info_;
};

}  // namespace

VersionInfo DecodeVersionInfo(std::span<const std::uint8_t> bytes) {
  return Decoder(bytes.first(std::min(bytes.size(), kMaxVersionInfoSize))).Decode();
}

std::string VersionText(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
  return std::to_string(mostSignificant >> 16) + "." + std::to_string(mostSignificant & 0xFFFF) +
         "." + std::to_string(leastSignificant >> 16) + "." +
         std::to_string(leastSignificant & 0xFFFF);
}

}  // namespace zentara
