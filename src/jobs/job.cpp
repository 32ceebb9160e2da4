/*
 * Runs one work function on a thread of its own while other threads poll its progress, cancel it
 * or wait for it. Progress and the cancel flag are atomics; the end and the error are published
 * under mutex_ and signalled on endedSignal_.
 */
#include "jobs/job.h"

namespace zentara {

void JobControl::Start(std::function<std::exception_ptr(const JobProgress& progress)> run) {
  worker_ = std::thread([this, run = std::move(run)] {
    const JobProgress progress = [this](std::uint64_t done, std::uint64_t total) {
      total_ = total;
      done_ = done;
      // Each report returns whether Cancel has been called since.
      return !cancelled_.load();
    };
    std::exception_ptr error = run(progress);
    {
      const std::lock_guard lock(mutex_);
      // Storing the error under the same lock as ended_ means any waiter that sees the end also
      // sees the error.
      error_ = std::move(error);
      ended_ = true;
    }
    endedSignal_.notify_all();
  });
}

void JobControl::Stop() {
  Cancel();
  if (worker_.joinable()) worker_.join();
}

bool JobControl::WaitFor(std::chrono::milliseconds time) const {
  std::unique_lock lock(mutex_);
  return endedSignal_.wait_for(lock, time, [this] { return ended_; });
}

void JobControl::Wait() const {
  std::unique_lock lock(mutex_);
  endedSignal_.wait(lock, [this] { return ended_; });
}

bool JobControl::Failed() const {
  const std::lock_guard lock(mutex_);
  return ended_ && error_ != nullptr;
}

void JobControl::WaitAndThrow() const {
  Wait();
  const std::lock_guard lock(mutex_);
  if (error_) std::rethrow_exception(error_);
}

}  // namespace zentara
