#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hexview/hex_block.h"
#include "hexview/hex_document.h"
#include "messages/user_message.h"

namespace zentara::testing {

// The bytes as a block held in memory.
inline std::unique_ptr<ByteBlock> BlockOf(std::vector<std::uint8_t> bytes) {
  return std::make_unique<MemoryByteBlock>(std::move(bytes));
}

// A document showing the bytes as the view shows a block.
inline HexDocument DocumentOf(std::vector<std::uint8_t> bytes) {
  HexDocument document;
  ShowBlock(document, BlockOf(std::move(bytes)));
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
