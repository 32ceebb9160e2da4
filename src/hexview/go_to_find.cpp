/*
 * Turns the go-to and find dialog's text into cursor moves and searches. A search runs in three
 * calls. PrepareSearch builds a HexSearch from the pattern, the selection start and the document's
 * shared block. FindMatch scans it piece by piece, reporting progress and releasing memory behind
 * it. ShowSearchResult selects the match or reports none, and keeps SearchState.LastSearchFound so
 * that the next search starts one byte past a previous match.
 */
#include "hexview/go_to_find.h"

#include <algorithm>

#include "fields/conversion.h"
#include "fields/field_text.h"
#include "fields/hex_digits.h"
#include "hexview/byte_find.h"
#include "hexview/text_search.h"

namespace zentara {
namespace {

// A search goes through the block a piece at a time and gives back the memory of each piece it
// has passed: a search through a mapped section of gigabytes holds only a few MiB.
constexpr std::uint64_t kSearchPiece = std::uint64_t{16} << 20;

// The first match at or after start, the pieces searched with find (bytes up to the end of the
// piece's last possible match, position to search from), which returns the match or -1; nothing
// when progress cancelled the search.
template <typename Find>
std::optional<std::int64_t> FindPieceByPiece(const HexSearch& search, const ScanProgress& progress,
                                             Find find) {
  const std::span<const std::uint8_t> bytes = search.Bytes;
  const std::size_t patternLength = search.Pattern.size();
  // A match that begins in a piece may end in the next.
  const std::uint64_t reach = kSearchPiece + (patternLength > 0 ? patternLength - 1 : 0);
  // Zero when the start lies at or past the end; the loop then does not run and the result is -1.
  const std::uint64_t total = bytes.size() > search.Start ? bytes.size() - search.Start : 0;
  // With a 4-byte pattern the piece from 0 is searched up to 16 MiB + 3 bytes, so a match starting
  // at 16 MiB - 1 is still found in it; the next piece starts at 16 MiB.
  for (std::uint64_t from = search.Start; from < bytes.size(); from += kSearchPiece) {
    // Progress is asked before each piece, with the bytes done counted from the start; a false
    // answer cancels the search.
    if (progress && !progress(from - search.Start, total)) return std::nullopt;
    const std::uint64_t end = std::min<std::uint64_t>(bytes.size(), from + reach);
    // find gets the bytes cut at end but positions in the whole block, so a found position needs
    // no shifting.
    const std::int64_t found = find(bytes.first(static_cast<std::size_t>(end)), from);
    if (found >= 0) return found;
    // A piece's memory is released only after it yields nothing; the overlap past it is the next
    // piece's start and stays.
    if (search.Block != nullptr) search.Block->ReleaseMemory(from, kSearchPiece);
  }
  return -1;
}

}  // namespace

std::int32_t ParseGoToNumber(std::string_view text) {
  return static_cast<std::int32_t>(ParseFieldText(text, ParseWidth::Bits32, false));
}

void GoToOffset(HexDocument& document, std::string_view text) {
  // A negative number from the parse fails the position check in SetSelStart, so the cursor stays.
  document.SetSelStart(ParseGoToNumber(text));
}

void GoToLine(HexDocument& document, std::string_view text) {
  document.SetRow(std::int64_t{ParseGoToNumber(text)} - 1);
}

std::optional<std::vector<std::uint8_t>> ParseHexPattern(std::string_view text) {
  // An odd digit count is refused rather than padded: "ABC" gives nothing.
  if (!IsHexText(text) || text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> pattern;
  pattern.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // Each pair is the high digit then the low: "4D5A" gives 0x4D, 0x5A.
    pattern.push_back(
        static_cast<std::uint8_t>(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1])));
  }
  return pattern;
}

std::variant<HexSearch, UserMessage> PrepareSearch(const HexDocument& document,
                                                   std::string_view text, SearchKind kind,
                                                   const SearchState& state,
                                                   const SearchCodePages& codePages) {
  HexSearch search;
  if (kind == SearchKind::Hexadecimal) {
    std::optional<std::vector<std::uint8_t>> parsed = ParseHexPattern(text);
    if (!parsed) return ReportInvalidHex();
    search.Pattern = std::move(*parsed);
  } else {
    // The UTF-8 text becomes bytes as the code pages encode it.
    search.Pattern = codePages.SearchBytes(text);
  }
  search.Kind = kind;
  // Starting one past a found match makes Find Next step over it instead of finding it again.
  search.Start = document.GetSelStart() + (state.LastSearchFound ? 1 : 0);
  // The shared block keeps Bytes alive for the search job while it reads them.
  search.Block = document.SharedBlock();
  search.Bytes = document.Bytes();
  return search;
}

std::optional<std::int64_t> FindMatch(const HexSearch& search, const ScanProgress& progress) {
  const bool ignoreCase = search.Kind == SearchKind::TextInsensitive;
  return FindPieceByPiece(search, progress,
                          [&](std::span<const std::uint8_t> bytes, std::uint64_t from) {
                            return search.Kind == SearchKind::Hexadecimal
                                       ? FindHexBytes(bytes, search.Pattern, from)
                                       : FindText(bytes, search.Pattern, from, ignoreCase);
                          });
}

std::optional<UserMessage> ShowSearchResult(HexDocument& document, SearchState& state,
                                            const HexSearch& search, std::int64_t found) {
  if (found < 0) {
    state.LastSearchFound = false;
    return PlainMessage("String Not Found.");
  }
  // Seek with failIfOutside false drops any selection before SetSelEnd stretches it over the
  // pattern: found 10 with a 4-byte pattern selects bytes 10 to 13.
  document.Seek(found, SeekOrigin::Begin, false);
  document.SetSelEnd(found + static_cast<std::int64_t>(search.Pattern.size()) - 1);
  state.LastSearchFound = true;
  return std::nullopt;
}

const EditDialogSetup& EditDialogSetupFor(EditDialogMode mode) {
  // The setups are statics, so the returned references stay valid for the whole program.
  static const EditDialogSetup kJumpToOffset{"Go To Offset", 90,
                                             "Go To Offset (use prefix \"0x\" for hex.)"};
  static const EditDialogSetup kJumpToLine{"Go To Line", 90,
                                           "Go To Line Number (use prefix \"0x\" for hex.)"};
  static const EditDialogSetup kSearch{"Find", 170, "Find String"};
  switch (mode) {
    case EditDialogMode::JumpToOffset:
      return kJumpToOffset;
    case EditDialogMode::JumpToLine:
      return kJumpToLine;
    case EditDialogMode::Search:
      // Search breaks to the return after the switch, which also covers any value outside the
      // enum.
      break;
  }
  return kSearch;
}

}  // namespace zentara
