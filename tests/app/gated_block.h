#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "image/byte_block.h"

namespace zentara::testing {

// A block whose scan or search goes only as far as the test lets it: a job over a block gives back
// the memory of what it has read as it goes, and there it waits until the gate opens. A failing
// block then runs out of memory.
class GatedBlock final : public ByteBlock {
 public:
  enum class Then { Go, Fail };
  explicit GatedBlock(std::vector<std::uint8_t> bytes, Then then = Then::Go)
      : bytes_(std::move(bytes)), then_(then) {}
  std::span<const std::uint8_t> Bytes() const override { return bytes_; }
  void ReleaseMemory(std::uint64_t, std::uint64_t) const override {
    std::unique_lock lock(mutex_);
    ++reports_;
    opened_.wait(lock, [this] { return open_; });
    if (then_ == Then::Fail) throw std::bad_alloc();
  }
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  int Reports() const {
    const std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  Then then_;
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  mutable int reports_ = 0;
  bool open_ = false;
};

// Opens the gate (of a block or a file) when it goes out of scope, so that a test that fails
// before it would have opened it still lets the job end.
template <typename Gate>
class GateOpener {
 public:
  explicit GateOpener(Gate& gate) : gate_(gate) {}
  ~GateOpener() { gate_.Open(); }
  GateOpener(const GateOpener&) = delete;
  GateOpener& operator=(const GateOpener&) = delete;

 private:
  Gate& gate_;
};

}  // namespace zentara::testing
