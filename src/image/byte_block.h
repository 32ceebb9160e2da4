#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zentara {

// The bytes of one block of a file, held as the platform allows: a read-only mapping of the file,
// or a copy in memory. They do not change while the block lives, with one exception: a mapped
// file that another program cuts short reads as zeros from its new end on.
class ByteBlock {
 public:
  virtual ~ByteBlock() = default;

  virtual std::span<const std::uint8_t> Bytes() const = 0;
  // How many of the bytes, from the first, the file still holds.
  virtual std::uint64_t SizeStillInFile() const { return Bytes().size(); }
  // The bytes at offset will not be read again soon: a mapping gives back the memory that holds
  // them and reads them from the file again when they are needed. Only a hint; the bytes stay.
  virtual void ReleaseMemory(std::uint64_t /*offset*/, std::uint64_t /*count*/) const {}
};

// A block held in memory.
class MemoryByteBlock final : public ByteBlock {
 public:
  explicit MemoryByteBlock(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::span<const std::uint8_t> Bytes() const override { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace zentara
