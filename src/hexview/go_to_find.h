#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "hexview/hex_document.h"
#include "hexview/strings_extract.h"
#include "hexview/text_search.h"
#include "messages/user_message.h"

namespace zentara {

// The go-to dialog's number: the text as typed, in the 32-bit parse with nothing put in front
// (decimal, or hexadecimal after "0x", "0X", "$" or a lone "x"); hexadecimal from 80000000 up is
// negative. Throws ApplicationError "'<text>' is not a valid integer value".
std::int32_t ParseGoToNumber(std::string_view text);

// Go To Offset: the cursor on byte n, nothing selected. Throws the conversion error or
// "Invalid SelStart"; on failure the cursor stays.
void GoToOffset(HexDocument& document, std::string_view text);
// Go To Line: lines count from 1; the cursor keeps its column. Throws the conversion error or
// "Grid index out of range".
void GoToLine(HexDocument& document, std::string_view text);

enum class SearchKind { Hexadecimal, TextSensitive, TextInsensitive };

// The search state that lives as long as the program: whether the last search found a match.
struct SearchState {
  bool LastSearchFound = false;
};

// The bytes of a hexadecimal search text: not empty, hexadecimal digits of either case only, an
// even count; nothing otherwise.
std::optional<std::vector<std::uint8_t>> ParseHexPattern(std::string_view text);

// One search as the dialog's OK or Find Next runs it, in three steps so that the long middle one
// can run as a job off the user-interface thread: what to look for and where, the looking, and
// its result shown. It starts where the selection was begun (the cursor when nothing is
// selected), one byte further when the last search found a match, and never wraps. The text
// comes as UTF-8 as the user typed it; a text search looks for it as the code pages turn it
// into bytes.
struct HexSearch {
  std::vector<std::uint8_t> Pattern;
  SearchKind Kind = SearchKind::Hexadecimal;
  std::uint64_t Start = 0;
  std::shared_ptr<const ByteBlock> Block;  // holds Bytes while the search reads them
  std::span<const std::uint8_t> Bytes;
};
// The search, or "Invalid Hex value." for hexadecimal text that is none (nothing changes).
std::variant<HexSearch, UserMessage> PrepareSearch(const HexDocument& document,
                                                   std::string_view text, SearchKind kind,
                                                   const SearchState& state,
                                                   const SearchCodePages& codePages);
// The first match at or after the start, -1 when there is none; nothing when progress cancelled
// the search. Progress counts the bytes from the start; the memory of the bytes passed is given
// back as the search goes.
std::optional<std::int64_t> FindMatch(const HexSearch& search, const ScanProgress& progress = {});
// Selects the match (and gives nothing), or lowers LastSearchFound and gives "String Not Found.".
std::optional<UserMessage> ShowSearchResult(HexDocument& document, SearchState& state,
                                            const HexSearch& search, std::int64_t found);

// What the go-to and find dialog's OK does, and how each command sets the dialog up.
enum class EditDialogMode { JumpToOffset, JumpToLine, Search };

struct EditDialogSetup {
  const char* Caption;
  int Height;  // pixels; the search-kind buttons show only in the taller dialog
  const char* Prompt;
};

const EditDialogSetup& EditDialogSetupFor(EditDialogMode mode);

}  // namespace zentara
