/*
 * Runs ListStrings on a thread that the constructor starts, queuing each page of lines under a
 * mutex for TakeLines to swap out, and publishes progress through atomics and its end or error
 * through a promise.
 */
#include "app/strings_window/strings_scan.h"

namespace zentara {

// worker_ is the last member, so the mutex, inbox and promise already exist when the thread starts
// using them.
StringsScan::StringsScan(const ByteBlock& block, std::span<const std::uint8_t> bytes,
                         StringsKind kind)
    : worker_([this, &block, bytes, kind] { Run(block, bytes, kind); }) {}

// Cancelling first lets the worker stop at its next report, so the join need not wait for a whole
// scan.
StringsScan::~StringsScan() {
  Cancel();
  worker_.join();
}

void StringsScan::Run(const ByteBlock& block, std::span<const std::uint8_t> bytes,
                      StringsKind kind) {
  try {
    const auto keep = [this](StringsPage page) {
      const std::lock_guard lock(mutex_);
      inbox_.push_back(std::move(page));
    };
    ListStrings(
        bytes, kind, keep,
        ReleasingScannedBytes(block, bytes.size(), [this](std::uint64_t done, std::uint64_t total) {
          total_ = total;
          done_ = done;
          return !cancelled_.load();
        }));
    ended_.set_value();
  } catch (...) {
    ended_.set_exception(std::current_exception());
  }
}

bool StringsScan::TakeLines(StringsListing& listing) {
  std::vector<StringsPage> pages;
  {
    const std::lock_guard lock(mutex_);
    pages.swap(inbox_);
  }
  for (StringsPage& page : pages) listing.Add(std::move(page));
  return !pages.empty();
}

bool StringsScan::Failed() const {
  if (!Finished()) return false;
  try {
    Wait();
  } catch (...) {
    return true;
  }
  return false;
}

bool StringsScan::WaitFor(std::chrono::milliseconds time) const {
  return end_.wait_for(time) == std::future_status::ready;
}

}  // namespace zentara
