/*
 * Runs the strings extraction on a worker thread, which reports bytes done and total through
 * shared atomics and learns of a cancel from its callback's return value. The user-interface
 * thread waits quietly for quietTime, then shows a modal progress dialog whose timer polls the
 * worker's future. The worker is joined and its error rethrown before the lines of a cancelled
 * scan are dropped.
 */
#include "app/strings_scan.h"

#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

namespace zentara {
namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressPollMs = 50;

// What the worker and the user-interface thread share.
struct ScanState {
  std::atomic<std::uint64_t> Done{0};
  std::atomic<std::uint64_t> Total{1};
  std::atomic<bool> Cancelled{false};
};

// Done and Total are read separately, so done may briefly exceed total; clamping covers that and a
// total of 0: 600 of 400 shows 1000.
int ProgressValue(const ScanState& state) {
  const std::uint64_t total = std::max<std::uint64_t>(state.Total.load(), 1);
  const std::uint64_t done = std::min(state.Done.load(), total);
  return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kProgressSteps);
}

// Shows the progress until the scan ends or the user cancels it; true when cancelled.
bool WaitWithProgress(QWidget* owner, const std::future<void>& finished, ScanState& state) {
  QProgressDialog progress(QStringLiteral("Searching strings..."), QStringLiteral("Cancel"), 0,
                           kProgressSteps, owner);
  progress.setObjectName(QStringLiteral("StringsProgress"));
  progress.setWindowTitle(QStringLiteral("Strings"));
  progress.setWindowModality(Qt::ApplicationModal);
  // With auto close and auto reset off, reaching kProgressSteps does not hide or reset the dialog;
  // only the timer's done() call or the user ends exec().
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumDuration(0);
  // This local flag carries the cancel back to the caller; state.Cancelled carries it to the
  // worker's callback.
  bool cancelled = false;
  QObject::connect(&progress, &QProgressDialog::canceled, [&] {
    cancelled = true;
    state.Cancelled = true;
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      progress.done(QDialog::Accepted);
    } else {
      progress.setValue(ProgressValue(state));
    }
  });
  poll.start(kProgressPollMs);
  progress.exec();
  // Closed in any other way while the scan still runs: that is a cancel as well.
  if (finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    state.Cancelled = true;
    cancelled = true;
  }
  return cancelled;
}

}  // namespace

std::optional<std::string> ExtractStringsWithProgress(QWidget* owner,
                                                      std::span<const std::uint8_t> bytes,
                                                      StringsKind kind,
                                                      std::chrono::milliseconds quietTime) {
  ScanState state;
  std::string lines;
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  // The worker captures lines, state and done by reference; the join below keeps them alive until
  // it has ended.
  std::thread worker([&] {
    try {
      ExtractStrings(bytes, kind, lines, [&state](std::uint64_t doneBytes, std::uint64_t total) {
        state.Done = doneBytes;
        state.Total = total;
        return !state.Cancelled.load();
      });
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  bool cancelled = false;
  if (finished.wait_for(quietTime) != std::future_status::ready) {
    cancelled = WaitWithProgress(owner, finished, state);
  }
  worker.join();
  finished.get();  // an error of the scan (out of memory) ends the command here
  // A cancelled scan's partial lines are discarded.
  if (cancelled) return std::nullopt;
  return lines;
}

}  // namespace zentara
