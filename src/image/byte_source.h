#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/byte_block.h"

namespace zentara {

// Random access to the bytes of one file. A read that runs past the end returns fewer bytes;
// that is a normal result, never an error.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  virtual std::uint64_t Size() const = 0;
  // Reads up to out.size() bytes at offset and returns how many were read.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
  // Writes all of data at offset; false when the write failed or came short.
  virtual bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
  // Pushes written data to the device; false on failure.
  virtual bool Flush() = 0;
  // Called with a fresh buffer, not touched yet, that a large read is about to fill, so that the
  // platform may back it with larger pages and filling it costs fewer page faults.
  virtual void PrepareBuffer(void* /*address*/, std::size_t /*size*/) const {}
  // Where the first bytes at or after offset that may be other than zero start: past a hole of a
  // sparse file, its end (the size when only a hole follows); offset itself where the platform
  // does not tell holes, or offset lies in data.
  virtual std::uint64_t DataFrom(std::uint64_t offset) const { return offset; }
  // A read-only mapping of the count bytes at offset, which lie inside the file; nothing where
  // the platform cannot map them.
  virtual std::unique_ptr<ByteBlock> MapBlock(std::uint64_t /*offset*/,
                                              std::size_t /*count*/) const {
    return nullptr;
  }
};

// Bytes held in memory; writes past the end grow it, as a file would.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource() = default;
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
  bool Flush() override { return true; }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads count bytes at offset into a buffer of their own; a source that ends sooner gives fewer.
std::vector<std::uint8_t> ReadBytes(const ByteSource& source, std::uint64_t offset,
                                    std::size_t count);

// Count bytes at offset as one block: mapped where the platform can, else read into memory. A
// source that ends sooner gives fewer.
std::unique_ptr<ByteBlock> ReadBlock(const ByteSource& source, std::uint64_t offset,
                                     std::size_t count);

// Reads out.size() bytes at offset; whatever lies past the end of the source reads as zero.
// Returns how many bytes really came from the source.
std::size_t ReadZeroFilled(const ByteSource& source, std::uint64_t offset,
                           std::span<std::uint8_t> out);

}  // namespace zentara
