/*
 * Checks that WindowedReader returns the same bytes and counts as the ByteSource it wraps, for
 * reads inside a window, across windows, at and past the end, and larger than a window. It also
 * checks that small reads close together share underlying reads, which CountingSource counts as
 * they reach the wrapped bytes.
 */
#include "directories/windowed_reader.h"

#include <gtest/gtest.h>

#include <numeric>

namespace zentara {
namespace {

// Counts the reads that reach the file.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::vector<std::uint8_t> bytes) : inner_(std::move(bytes)) {}
  std::uint64_t Size() const override { return inner_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    // The counter is mutable because ReadAt is const.
    ++reads;
    return inner_.ReadAt(offset, out);
  }
  // Writes are refused; these tests only read.
  bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return false; }
  bool Flush() override { return true; }

  mutable int reads = 0;

 private:
  MemoryByteSource inner_;
};

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // i*7 alone repeats every 256 bytes. Adding i/251 shifts the pattern, so byte 256 is 0x01 where
  // byte 0 is 0x00, and a read from the wrong offset shows up.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST(WindowedReader, ReadsTheSameBytesAsTheFile) {
  const std::vector<std::uint8_t> bytes = Pattern(300000);
  const MemoryByteSource file(bytes);
  WindowedReader reader(file);
  // Inside a window, across window boundaries, up to and past the end, larger than a window.
  for (const auto& [offset, length] :
       std::vector<std::pair<std::uint64_t, std::size_t>>{{0, 16},
                                                          {65530, 12},
                                                          {131068, 8},
                                                          {299990, 20},
                                                          {300000, 4},
                                                          {1ULL << 40, 4},
                                                          {100, 200000},
                                                          {65536 * 3 - 1, 65536 + 2}}) {
    // Both buffers start as 0xEE, so bytes past the returned count must match as well.
    std::vector<std::uint8_t> expected(length, 0xEE), actual(length, 0xEE);
    const std::size_t expectedCount = file.ReadAt(offset, expected);
    EXPECT_EQ(reader.ReadAt(offset, actual), expectedCount) << offset;
    EXPECT_EQ(actual, expected) << offset;
  }
}

TEST(WindowedReader, SmallReadsNearbyShareOneFileRead) {
  CountingSource file(Pattern(200000));
  WindowedReader reader(file);
  std::array<std::uint8_t, 8> piece{};
  for (std::uint64_t offset = 0; offset < 60000; offset += 8) reader.ReadAt(offset, piece);
  // A table in one window and names in another, read alternately.
  for (std::uint64_t n = 0; n < 1000; ++n) {
    reader.ReadAt(70000 + 8 * n, piece);
    reader.ReadAt(140000 + 8 * n, piece);
  }
  // One file read serves the sweep below 60000 and one each serves the regions at 70000 and
  // 140000, so alternating between those regions refetches neither.
  EXPECT_EQ(file.reads, 3);
}

}  // namespace
}  // namespace zentara
