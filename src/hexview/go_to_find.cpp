#include "hexview/go_to_find.h"

#include "fields/conversion.h"
#include "fields/field_text.h"
#include "fields/hex_digits.h"
#include "hexview/byte_find.h"
#include "hexview/text_search.h"

namespace zentara {

std::int32_t ParseGoToNumber(std::string_view text) {
  return static_cast<std::int32_t>(ParseFieldText(text, ParseWidth::Bits32, false));
}

void GoToOffset(HexDocument& document, std::string_view text) {
  document.SetSelStart(ParseGoToNumber(text));
}

void GoToLine(HexDocument& document, std::string_view text) {
  document.SetRow(std::int64_t{ParseGoToNumber(text)} - 1);
}

std::optional<std::vector<std::uint8_t>> ParseHexPattern(std::string_view text) {
  if (!IsHexText(text) || text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> pattern;
  pattern.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    pattern.push_back(
        static_cast<std::uint8_t>(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1])));
  }
  return pattern;
}

std::optional<UserMessage> SearchHexView(HexDocument& document, std::string_view text,
                                         SearchKind kind, SearchState& state,
                                         const SearchCodePages& codePages) {
  std::vector<std::uint8_t> pattern;
  if (kind == SearchKind::Hexadecimal) {
    std::optional<std::vector<std::uint8_t>> parsed = ParseHexPattern(text);
    if (!parsed) return ReportInvalidHex();
    pattern = std::move(*parsed);
  } else {
    pattern = codePages.SearchBytes(text);
  }
  const std::uint64_t start = document.GetSelStart() + (state.LastSearchFound ? 1 : 0);
  const std::int64_t found =
      kind == SearchKind::Hexadecimal
          ? FindHexBytes(document.Bytes(), pattern, start)
          : FindText(document.Bytes(), pattern, start, kind == SearchKind::TextInsensitive);
  if (found < 0) {
    state.LastSearchFound = false;
    return PlainMessage("String Not Found.");
  }
  document.Seek(found, SeekOrigin::Begin, false);
  document.SetSelEnd(found + static_cast<std::int64_t>(pattern.size()) - 1);
  state.LastSearchFound = true;
  return std::nullopt;
}

const EditDialogSetup& EditDialogSetupFor(EditDialogMode mode) {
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
      break;
  }
  return kSearch;
}

std::optional<UserMessage> RunEditDialog(HexDocument& document, EditDialogMode mode,
                                         std::string_view text, SearchKind kind, SearchState& state,
                                         const SearchCodePages& codePages) {
  switch (mode) {
    case EditDialogMode::JumpToOffset:
      GoToOffset(document, text);
      return std::nullopt;
    case EditDialogMode::JumpToLine:
      GoToLine(document, text);
      return std::nullopt;
    case EditDialogMode::Search:
      break;
  }
  return SearchHexView(document, text, kind, state, codePages);
}

}  // namespace zentara
