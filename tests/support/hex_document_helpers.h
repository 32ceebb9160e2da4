#pragma once

#include <string>
#include <vector>

#include "hexview/hex_block.h"
#include "hexview/hex_document.h"
#include "image/user_message.h"

namespace zentara::testing {

// A document showing the bytes as the view shows a block.
inline HexDocument DocumentOf(std::vector<std::uint8_t> bytes) {
  HexDocument document;
  ShowBlock(document, std::move(bytes));
  return document;
}

// Runs the call and returns the text of the ApplicationError it throws ("" when none).
template <typename Call>
std::string ErrorOf(Call call) {
  try {
    call();
  } catch (const ApplicationError& error) {
    return error.what();
  }
  return "";
}

}  // namespace zentara::testing
