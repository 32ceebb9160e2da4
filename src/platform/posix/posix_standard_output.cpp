/*
 * Passes UTF-8 bytes unchanged to stdout or stderr.
 */
#include <cstdio>

#include "platform/standard_output.h"

namespace zentara {

void WriteStandard(StandardStream stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream == StandardStream::Output ? stdout : stderr);
}

}  // namespace zentara
