#pragma once

#include <optional>
#include <span>
#include <string>

namespace zentara {

// A new file written from its first byte to its last, in order. Every call answers with the
// system's words for a failure (the disk is full, the device failed), or nothing.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Writes the bytes after those written before.
  virtual std::optional<std::string> Append(std::span<const std::uint8_t> bytes) = 0;
  // Pushes everything written to the device.
  virtual std::optional<std::string> Flush() = 0;
};

}  // namespace zentara
