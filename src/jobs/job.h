#pragma once

// Long work of the program, run off the thread that asks for it: the strings scan, copies, find,
// the building of big pages. Every piece of such work has this one shape.
//
//   auto job = std::make_unique<Job<std::string>>(
//       [block](const JobProgress& progress) {   // captures own what the work reads
//         ...
//         if (!progress(done, total)) return partial;  // false: the job was cancelled
//         ...
//       });
//   job->WaitFor(quietTime);                // short work is done here
//   job->Done(), job->Total()               // for a progress bar, polled
//   job->Cancel()                           // for its Cancel button
//   job->Take()                             // the result, or the exception the work threw
//
// The work runs on a worker thread of the job's own. It reports how far it has come through the
// progress callback it is handed, which returns false once the job is cancelled; the work then
// stops at its next report, and what it returns is its result as far as it went. A work that
// throws (out of memory) ends the job with that error, which Take throws again.
//
// The job keeps the work function, and so everything its captures own, alive until the work has
// ended: capture shared pointers or copies of what the work reads, never references to data that
// the caller may let go of or change, so that no window has to stay open to keep the data alive.
// The captures are let go of on the worker as soon as the work ends. Destroying a job cancels it
// and waits for the worker. Nothing here knows a toolkit: a window polls a job from a timer, a
// test from its own thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace zentara {

// Told now and then how many of its units the work has done; returns false once the job is
// cancelled. The same shape as the scans' progress callbacks, so a job hands it on to them.
using JobProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// What a job is, whatever its result: the worker, its progress, Cancel and its end.
class JobControl {
 public:
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // Asks the work to stop at its next report.
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  // As the work last reported: units done of total (1 until the first report).
  std::uint64_t Done() const { return done_; }
  std::uint64_t Total() const { return total_; }

  // Waits up to the time for the work to end; true when it has ended.
  bool WaitFor(std::chrono::milliseconds time) const;
  bool Finished() const { return WaitFor(std::chrono::milliseconds(0)); }
  void Wait() const;
  // The work has ended by throwing.
  bool Failed() const;

 protected:
  JobControl() = default;
  ~JobControl() = default;

  // Starts the worker on run, which gets the progress callback and returns the error the work
  // threw, if any.
  void Start(std::function<std::exception_ptr(const JobProgress& progress)> run);
  // Cancels the work and waits for the worker; every job type calls it from its own destructor,
  // before the members the worker writes are gone.
  void Stop();
  // Waits for the end and throws the work's error, if it threw.
  void WaitAndThrow() const;

 private:
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{1};
  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable endedSignal_;
  bool ended_ = false;          // under mutex_
  std::exception_ptr error_;    // under mutex_, set before ended_
  std::thread worker_;
};

// A job whose work returns a Result (void: nothing but its end).
template <typename Result = void>
class Job final : public JobControl {
 public:
  using Work = std::function<Result(const JobProgress& progress)>;

  // Starts the work on the job's worker.
  explicit Job(Work work) : work_(std::move(work)) {
    Start([this](const JobProgress& progress) -> std::exception_ptr {
      std::exception_ptr error;
      try {
        if constexpr (std::is_void_v<Result>) {
          work_(progress);
        } else {
          result_.emplace(work_(progress));
        }
      } catch (...) {
        error = std::current_exception();
      }
      work_ = nullptr;  // what the work read is let go of as soon as it is done with
      return error;
    });
  }
  ~Job() { Stop(); }

  // Waits for the work to end and hands over its result, once; throws the work's error if it
  // threw.
  Result Take() {
    WaitAndThrow();
    if constexpr (!std::is_void_v<Result>) return std::move(*result_);
  }

 private:
  struct Nothing {};
  using Stored = std::conditional_t<std::is_void_v<Result>, Nothing, Result>;

  Work work_;                      // the worker's alone until the end
  std::optional<Stored> result_;   // written by the worker before the end
};

}  // namespace zentara
