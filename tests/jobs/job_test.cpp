#include "jobs/job.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace zentara {
namespace {

using namespace std::chrono_literals;

// A gate the test opens when it has seen what it waits for, so no case depends on timing.
class Gate {
 public:
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    signal_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex_);
    signal_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  bool open_ = false;
};

TEST(Job, EndsWithTheResultOfItsWorkAndItsLastReport) {
  Job<std::string> job([](const JobProgress& progress) {
    std::string text;
    for (std::uint64_t step = 1; step <= 4; ++step) {
      text += std::to_string(step);
      if (!progress(step, 4)) break;
    }
    return text;
  });
  EXPECT_EQ(job.Take(), "1234");
  EXPECT_TRUE(job.Finished());
  EXPECT_FALSE(job.Failed());
  EXPECT_FALSE(job.Cancelled());
  EXPECT_EQ(job.Done(), 4u);
  EXPECT_EQ(job.Total(), 4u);
}

// Cancel is seen at the work's next report; what the work gives back then is the result.
TEST(Job, CancelStopsTheWorkAtItsNextReportWithWhatItHasDone) {
  Gate reported;
  Gate cancelled;
  Job<std::uint64_t> job([&](const JobProgress& progress) {
    std::uint64_t steps = 0;
    while (progress(++steps, 1000)) {
      if (steps == 3) {
        reported.Open();
        cancelled.Pass();
      }
    }
    return steps;
  });
  reported.Pass();
  EXPECT_FALSE(job.Finished());
  EXPECT_EQ(job.Done(), 3u);
  job.Cancel();
  cancelled.Open();
  EXPECT_EQ(job.Take(), 4u);
  EXPECT_TRUE(job.Cancelled());
}

TEST(Job, AnErrorOfTheWorkIsThrownByTake) {
  Job<int> failing([](const JobProgress&) -> int { throw std::bad_alloc(); });
  failing.Wait();
  EXPECT_TRUE(failing.Failed());
  EXPECT_THROW(failing.Take(), std::bad_alloc);

  Job<> failingWithoutResult([](const JobProgress&) { throw std::runtime_error("cut"); });
  EXPECT_THROW(failingWithoutResult.Take(), std::runtime_error);
}

// What the work reads stays alive while it runs, whoever let go of it, and is let go of as soon as
// the work ends, not when the job is destroyed.
TEST(Job, HoldsWhatItsWorkReadsUntilTheWorkEnds) {
  auto data = std::make_shared<std::string>("bytes of a block");
  const std::weak_ptr<std::string> watch = data;
  Gate started;
  Gate proceed;
  Job<std::size_t> job([data = std::move(data), &started, &proceed](const JobProgress&) {
    started.Open();
    proceed.Pass();
    return data->size();
  });
  started.Pass();
  EXPECT_FALSE(watch.expired());  // the caller has no pointer left; the job keeps it
  proceed.Open();
  EXPECT_EQ(job.Take(), 16u);
  EXPECT_TRUE(watch.expired());
}

// A job destroyed while its work runs cancels it and waits for it: nothing runs on after.
TEST(Job, DestroyingAJobCancelsItsWorkAndWaits) {
  Gate running;
  std::atomic<bool> workEnded{false};
  {
    Job<> job([&](const JobProgress& progress) {
      running.Open();
      while (progress(0, 1)) std::this_thread::yield();
      workEnded = true;
    });
    running.Pass();
  }
  EXPECT_TRUE(workEnded);
}

TEST(Job, WaitForTellsWhetherTheWorkEndedInTime) {
  Gate proceed;
  Job<> job([&](const JobProgress&) { proceed.Pass(); });
  EXPECT_FALSE(job.WaitFor(1ms));
  EXPECT_FALSE(job.Finished());
  proceed.Open();
  job.Wait();
  EXPECT_TRUE(job.WaitFor(0ms));
  EXPECT_NO_THROW(job.Take());
}

}  // namespace
}  // namespace zentara
