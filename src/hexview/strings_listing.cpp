/*
 * Turns the runs found by the strings passes into compact pages, and joins the pages into a
 * listing that is read by line index. PageWriter takes each run from RunPasses and encodes it into
 * a StringsPage as a gap and a length. It hands the page to the sink when the page is full, when
 * the pass changes, or at each progress report. StringsListing appends each page with the line and
 * character counts before it, and finds a line's page by binary search. It then decodes from that
 * page's nearest checkpoint, and rebuilds a line's text from the scanned bytes.
 */
#include "hexview/strings_listing.h"

#include <algorithm>
#include <utility>

#include "hexview/strings_passes.h"

namespace zentara {
namespace {

// A page starts a checkpoint every this many lines, so that a line is found by reading at most
// this many entries.
constexpr std::uint64_t kCheckpointLines = 64;
// A page that holds this many lines is handed on.
constexpr std::uint64_t kPageLines = 4096;

// Writes the value seven bits at a time, lowest first, with the top bit set on every byte but the
// last; 300 becomes 0xAC 0x02.
void PutNumber(std::vector<std::uint8_t>& code, std::uint64_t value) {
  while (value >= 0x80) {
    code.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  code.push_back(static_cast<std::uint8_t>(value));
}

// Reads back what PutNumber wrote and moves `at` past it; it stops only at a byte below 0x80.
std::uint64_t TakeNumber(const std::uint8_t*& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return value;
  }
}

// The bytes a line takes in the block.
std::uint64_t Span(std::uint64_t length, bool wide) { return wide ? 2 * length : length; }

// Collects the runs of the passes into pages, handing each on when it is full or when the scan
// reports progress.
class PageWriter {
 public:
  PageWriter(const std::uint8_t* base, const StringsPageSink& sink) : base_(base), sink_(sink) {}
  ~PageWriter() { Flush(); }
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  // The page keeps only position and length, so readable is not needed.
  void Line(const std::uint8_t* from, std::size_t count, std::uint64_t /*readable*/) {
    Add(from, count, false);
  }
  void WideLine(const std::uint8_t* from, std::size_t count) { Add(from, count, true); }

  void Flush() {
    if (page_.LineCount() == 0) return;
    // The next page begins at this page's end, so its first gap continues from this page's last
    // line.
    const bool wide = page_.Wide();
    const std::uint64_t end = page_.End();
    page_.Close();
    sink_(std::exchange(page_, StringsPage(wide, end)));
  }

 private:
  void Add(const std::uint8_t* from, std::size_t count, bool wide) {
    // A page holds lines of one pass only, so a run of the other kind first hands on the current
    // page.
    if (page_.Wide() != wide) {
      Flush();
      page_ = StringsPage(wide, 0);  // a new pass starts over at the first byte
    }
    // Positions are offsets from base_, the first byte scanned.
    page_.Add(static_cast<std::uint64_t>(from - base_), count);
    if (page_.LineCount() == kPageLines) Flush();
  }

  const std::uint8_t* base_;
  const StringsPageSink& sink_;
  StringsPage page_{false, 0};
};

}  // namespace

StringsPage::StringsPage(bool wide, std::uint64_t endBefore) : wide_(wide), end_(endBefore) {}

void StringsPage::Add(std::uint64_t position, std::uint64_t length) {
  if (lineCount_ % kCheckpointLines == 0) checkpoints_.push_back({end_, code_.size()});
  // Lines of a pass never overlap: each starts after the end of the one before.
  PutNumber(code_, position - end_);
  PutNumber(code_, length);
  // A wide run of 4 characters at 10 ends at 18, and the next gap is measured from 18.
  end_ = position + Span(length, wide_);
  ++lineCount_;
  characters_ += length;
  longest_ = std::max(longest_, length);
}

void StringsPage::Close() {
  code_.shrink_to_fit();
  checkpoints_.shrink_to_fit();
}

bool StringsPage::Visit(std::uint64_t first,
                        const std::function<bool(const StringsLine&)>& visit) const {
  if (first >= lineCount_) return true;
  const Checkpoint& checkpoint = checkpoints_[static_cast<std::size_t>(first / kCheckpointLines)];
  const std::uint8_t* at = code_.data() + checkpoint.CodeOffset;
  std::uint64_t end = checkpoint.EndBefore;
  for (std::uint64_t line = first - first % kCheckpointLines; line < lineCount_; ++line) {
    StringsLine decoded;
    decoded.Position = end + TakeNumber(at);
    decoded.Length = TakeNumber(at);
    decoded.Wide = wide_;
    end = decoded.Position + Span(decoded.Length, wide_);
    if (line >= first && !visit(decoded)) return false;
  }
  return true;
}

bool ListStrings(std::span<const std::uint8_t> bytes, StringsKind kind, const StringsPageSink& sink,
                 const ScanProgress& progress) {
  PageWriter out(bytes.data(), sink);
  // Handing on a partial page at each report lets the listing fill while the scan goes on.
  return strings_passes::RunPasses(bytes, kind, out, [&](std::uint64_t done, std::uint64_t total) {
    out.Flush();
    return !progress || progress(done, total);
  });
}

void StringsListing::Add(StringsPage page) {
  // Skipping empty pages keeps firstLines_ strictly increasing, so PageOf never lands on an empty
  // page.
  if (page.LineCount() == 0) return;
  firstLines_.push_back(lineCount_);
  charactersBefore_.push_back(characters_);
  lineCount_ += page.LineCount();
  characters_ += page.Characters();
  longest_ = std::max(longest_, page.Longest());
  pages_.push_back(std::make_shared<const StringsPage>(std::move(page)));
}

std::size_t StringsListing::PageOf(std::uint64_t index) const {
  // With firstLines_ {0, 4096, 8192} and index 5000, upper_bound finds 8192 at slot 2, so the
  // result is page 1; index must be below lineCount_.
  const auto after = std::upper_bound(firstLines_.begin(), firstLines_.end(), index);
  return static_cast<std::size_t>(after - firstLines_.begin()) - 1;
}

StringsLine StringsListing::Line(std::uint64_t index) const {
  StringsLine found;
  // When index is out of range, visit is never called and found keeps its zero values.
  Visit(index, 1, [&found](const StringsLine& line) {
    found = line;
    return false;
  });
  return found;
}

std::string StringsListing::Text(const StringsLine& line, std::uint64_t first,
                                 std::uint64_t count) const {
  if (first >= line.Length) return {};
  // The default kWholeLine count is cut here to the characters left in the line.
  count = std::min(count, line.Length - first);
  std::string text(static_cast<std::size_t>(count), '\0');
  const std::uint64_t step = line.Wide ? 2 : 1;
  const std::uint8_t* from = bytes_.data() + line.Position + first * step;
  for (std::size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>(from[k * step]);
  return text;
}

bool StringsListing::Visit(std::uint64_t first, std::uint64_t count,
                           const std::function<bool(const StringsLine&)>& visit) const {
  if (first >= lineCount_ || count == 0) return true;
  std::uint64_t left = std::min(count, lineCount_ - first);
  for (std::size_t page = PageOf(first); left > 0; ++page) {
    // The callback returns false once count lines are given, so a false result alone does not mean
    // visit stopped the walk.
    const bool whole = pages_[page]->Visit(first - firstLines_[page], [&](const StringsLine& line) {
      --left;
      return visit(line) && left > 0;
    });
    if (!whole && left > 0) return false;
    first = firstLines_[page] + pages_[page]->LineCount();
  }
  return true;
}

std::uint64_t StringsListing::CharactersBefore(std::uint64_t index) const {
  if (index >= lineCount_) return characters_;
  const std::size_t page = PageOf(index);
  std::uint64_t characters = charactersBefore_[page];
  // Only the lines of index's own page before it are decoded; earlier pages come from
  // charactersBefore_.
  Visit(firstLines_[page], index - firstLines_[page], [&characters](const StringsLine& line) {
    characters += line.Length;
    return true;
  });
  return characters;
}

std::uint64_t StringsListing::CopySize(std::uint64_t first, std::uint64_t count) const {
  if (first >= lineCount_ || count == 0) return 0;
  count = std::min(count, lineCount_ - first);
  // For two lines of 5 and 3 characters this gives 8 plus one line feed, so 9.
  return CharactersBefore(first + count) - CharactersBefore(first) + (count - 1);
}

}  // namespace zentara
