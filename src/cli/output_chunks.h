#pragma once

#include <cstddef>
#include <string>

#include "cli/dump.h"

namespace zentara {

// Hands what has been written so far to the sink whenever it has grown past a chunk, so that a
// long list passes through a small buffer instead of being held whole.
class OutputChunks {
 public:
  OutputChunks(std::string& out, const DumpSink& sink) : out_(out), sink_(sink) {}

  void Pass() {
    if (out_.size() >= kChunkSize) Flush();
  }
  void Flush() {
    if (out_.empty()) return;
    sink_(out_);
    out_.clear();
  }

 private:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  std::string& out_;
  const DumpSink& sink_;
};

}  // namespace zentara
