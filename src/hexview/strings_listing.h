#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hexview/strings_extract.h"
#include "image/byte_block.h"

namespace zentara {

// One line of the strings window: where its run starts in the bytes scanned and how many
// characters it has. A UTF-16 run takes two bytes a character.
struct StringsLine {
  std::uint64_t Position = 0;
  std::uint64_t Length = 0;
  bool Wide = false;

  friend bool operator==(const StringsLine&, const StringsLine&) = default;
};

// Consecutive lines of one pass, kept compactly: per line the gap from the end of the line before
// and its length, as variable-length numbers. A line costs about two bytes, however many millions
// a block holds; its text is made from the bytes only when it is needed.
class StringsPage {
 public:
  // The lines of a page start after endBefore, the end of the pass's line before them.
  StringsPage(bool wide, std::uint64_t endBefore);

  void Add(std::uint64_t position, std::uint64_t length);
  // Gives back the spare room of a page that takes no more lines.
  void Close();

  bool Wide() const { return wide_; }
  std::uint64_t LineCount() const { return lineCount_; }
  std::uint64_t Characters() const { return characters_; }
  std::uint64_t Longest() const { return longest_; }
  // Where the last line ends: one past its last byte.
  std::uint64_t End() const { return end_; }

  // Calls visit for the lines from first on, in order, until it returns false or the page ends;
  // false when visit stopped it.
  bool Visit(std::uint64_t first, const std::function<bool(const StringsLine&)>& visit) const;

 private:
  struct Checkpoint {
    std::uint64_t EndBefore;
    std::size_t CodeOffset;
  };

  bool wide_;
  std::uint64_t end_;
  std::uint64_t lineCount_ = 0;
  std::uint64_t characters_ = 0;
  std::uint64_t longest_ = 0;
  std::vector<std::uint8_t> code_;
  std::vector<Checkpoint> checkpoints_;  // one every kCheckpointLines lines
};

// Receives the pages of a scan as they fill.
using StringsPageSink = std::function<void(StringsPage page)>;

// The passes of the strings window over bytes, their lines handed on in pages: whenever a page is
// full and each time the scan reports progress, so that a listing fills as the scan goes. Returns
// false when the progress callback cancelled the scan (the lines found until then were given).
bool ListStrings(std::span<const std::uint8_t> bytes, StringsKind kind, const StringsPageSink& sink,
                 const ScanProgress& progress = {});

// The lines of the strings window, in the order the passes found them, over the bytes they were
// found in. The bytes stay unchanged while the listing is used: the listing holds the block they
// belong to, when it is given one.
//
// A page never changes once added, and the pages are shared: a copy of a listing (Snapshot) costs
// a few words a page and is a listing of its own, which later Adds to the original never touch.
// Work on another thread (a copy) reads a snapshot, never a listing that a scan still fills.
class StringsListing {
 public:
  static constexpr std::uint64_t kWholeLine = std::numeric_limits<std::uint64_t>::max();

  explicit StringsListing(std::span<const std::uint8_t> bytes = {},
                          std::shared_ptr<const ByteBlock> block = nullptr)
      : bytes_(bytes), block_(std::move(block)) {}

  // The lines held now, for reading while this listing grows on.
  StringsListing Snapshot() const { return *this; }

  // Appends the lines of a page, which follow the lines held.
  void Add(StringsPage page);

  std::uint64_t LineCount() const { return lineCount_; }
  // Characters of the longest line.
  std::uint64_t LongestLine() const { return longest_; }

  StringsLine Line(std::uint64_t index) const;
  // Up to count characters of the line, from its character first on.
  std::string Text(const StringsLine& line, std::uint64_t first = 0,
                   std::uint64_t count = kWholeLine) const;
  // Characters of count lines from first with a line feed between each two: the text a copy of
  // them makes.
  std::uint64_t CopySize(std::uint64_t first, std::uint64_t count) const;
  // Calls visit for count lines from first, in order; false when visit returned false.
  bool Visit(std::uint64_t first, std::uint64_t count,
             const std::function<bool(const StringsLine&)>& visit) const;

 private:
  // The page that holds the line.
  std::size_t PageOf(std::uint64_t index) const;
  // Characters of all lines before the line.
  std::uint64_t CharactersBefore(std::uint64_t index) const;

  std::span<const std::uint8_t> bytes_;
  std::shared_ptr<const ByteBlock> block_;  // holds bytes_, when the listing was given it
  std::vector<std::shared_ptr<const StringsPage>> pages_;
  std::vector<std::uint64_t> firstLines_;        // of each page
  std::vector<std::uint64_t> charactersBefore_;  // all lines of the pages before each page
  std::uint64_t lineCount_ = 0;
  std::uint64_t characters_ = 0;
  std::uint64_t longest_ = 0;
};

}  // namespace zentara
