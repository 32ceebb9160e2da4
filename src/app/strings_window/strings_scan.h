#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "hexview/strings_listing.h"
#include "image/byte_block.h"

namespace zentara {

// The strings passes over the bytes of a block on a worker thread. The lines are handed over in
// pages as the scan finds them, so that the strings window fills while the scan goes, and the
// memory of the bytes read is given back behind it. The block must outlive the scan.
class StringsScan {
 public:
  StringsScan(const ByteBlock& block, std::span<const std::uint8_t> bytes, StringsKind kind);
  // Cancels the scan and waits for the worker.
  ~StringsScan();
  StringsScan(const StringsScan&) = delete;
  StringsScan& operator=(const StringsScan&) = delete;

  // Moves the lines found since the last call into the listing; true when there were any.
  bool TakeLines(StringsListing& listing);
  // Waits up to the time for the scan to end; true when it has ended.
  bool WaitFor(std::chrono::milliseconds time) const;
  bool Finished() const { return WaitFor(std::chrono::milliseconds(0)); }
  // The scan has ended with an error.
  bool Failed() const;
  // Of the bytes the passes read (both passes count), how many they have read.
  std::uint64_t Done() const { return done_.load(); }
  std::uint64_t Total() const { return total_.load(); }
  // Stops the scan at its next report; the lines found until then stay.
  void Cancel() { cancelled_ = true; }
  // Waits for the scan to end; throws the error that ended it (out of memory), if one did.
  void Wait() const { end_.get(); }

 private:
  void Run(const ByteBlock& block, std::span<const std::uint8_t> bytes, StringsKind kind);

  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{1};
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::vector<StringsPage> inbox_;  // pages found and not yet taken, under mutex_
  std::promise<void> ended_;
  std::shared_future<void> end_ = ended_.get_future().share();
  std::thread worker_;
};

}  // namespace zentara
