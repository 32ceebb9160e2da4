#include "app/services/work_with_progress.h"

#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

namespace zentara {
namespace {

constexpr int kProgressPollMs = 50;

// What the worker and the user-interface thread share.
struct WorkState {
  std::atomic<std::uint64_t> Done{0};
  std::atomic<std::uint64_t> Total{1};
  std::atomic<bool> Cancelled{false};
};

// Shows the progress until the work ends or the user cancels it.
void WaitWithProgress(QWidget* owner, const QString& title, const QString& label,
                      const std::future<void>& finished, WorkState& state) {
  QProgressDialog progress(label, QStringLiteral("Cancel"), 0, kProgressSteps, owner);
  progress.setObjectName(QStringLiteral("WorkProgress"));
  progress.setWindowTitle(title);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumDuration(0);
  QObject::connect(&progress, &QProgressDialog::canceled, [&] { state.Cancelled = true; });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      progress.done(QDialog::Accepted);
    } else {
      progress.setValue(ProgressStep(state.Done, state.Total));
    }
  });
  poll.start(kProgressPollMs);
  progress.exec();
  // Closed in any other way while the work still runs: that is a cancel as well.
  if (finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    state.Cancelled = true;
  }
}

}  // namespace

int ProgressStep(std::uint64_t done, std::uint64_t total) {
  total = std::max<std::uint64_t>(total, 1);
  done = std::min(done, total);
  return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kProgressSteps);
}

bool RunWithProgress(QWidget* owner, const QString& title, const QString& label,
                     const std::function<void(const ScanProgress& progress)>& work,
                     std::chrono::milliseconds quietTime) {
  WorkState state;
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&] {
    try {
      work([&state](std::uint64_t doneUnits, std::uint64_t total) {
        state.Done = doneUnits;
        state.Total = total;
        return !state.Cancelled.load();
      });
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  if (finished.wait_for(quietTime) != std::future_status::ready) {
    WaitWithProgress(owner, title, label, finished, state);
  }
  worker.join();
  finished.get();  // an error of the work (out of memory) ends the command here
  return !state.Cancelled.load();
}

}  // namespace zentara
