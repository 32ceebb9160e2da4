#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/gated_block.h"
#include "app/gui_fixture.h"
#include "image/byte_source.h"

namespace zentara::testing {

// The window's file, whose reads from any thread but the test's wait until the gate opens: a job
// over the file then stays at its first read for as long as the test needs.
class GatedSource final : public ByteSource {
 public:
  explicit GatedSource(std::shared_ptr<ByteSource> file) : file_(std::move(file)) {}
  std::uint64_t Size() const override { return file_->Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    if (std::this_thread::get_id() != test_) {
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
    }
    return file_->ReadAt(offset, out);
  }
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    return file_->WriteAt(offset, data);
  }
  bool Flush() override { return file_->Flush(); }
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::shared_ptr<ByteSource> file_;
  std::thread::id test_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  bool open_ = false;
};

// Puts a closed gate between the window and its open file.
inline GatedSource& GateTheFile(GuiFixture& gui) {
  GatedSource* gate = nullptr;
  gui.WrapFileStream([&](std::shared_ptr<ByteSource> file) {
    auto gated = std::make_shared<GatedSource>(std::move(file));
    gate = gated.get();
    return gated;
  });
  return *gate;
}

}  // namespace zentara::testing
