/*
 * Maps a job's done and total units onto a progress bar and waits for the job, first quietly and
 * then behind a modal progress dialog that a timer polls. The dialog's Cancel button and any other
 * way of closing it while the job runs both cancel the job.
 */
#include "app/services/job_progress.h"

#include <QProgressDialog>
#include <QTimer>
#include <algorithm>

namespace zentara {
namespace {

constexpr int kProgressPollMs = 50;

}  // namespace

int ProgressStep(std::uint64_t done, std::uint64_t total) {
  // Clamping keeps the division defined and the value within 0 to kProgressSteps: 30 of a total of
  // 0 becomes 1 of 1, giving 1000, and 250 of 1000 gives 250.
  total = std::max<std::uint64_t>(total, 1);
  done = std::min(done, total);
  return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kProgressSteps);
}

bool WaitWithProgress(QWidget* owner, const QString& title, const QString& label, JobControl& job,
                      std::chrono::milliseconds quietTime) {
  if (job.WaitFor(quietTime)) return true;
  QProgressDialog progress(label, QStringLiteral("Cancel"), 0, kProgressSteps, owner);
  progress.setObjectName(QStringLiteral("WorkProgress"));
  progress.setWindowTitle(title);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumDuration(0);
  QObject::connect(&progress, &QProgressDialog::canceled, [&job] { job.Cancel(); });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (job.Finished()) {
      progress.done(QDialog::Accepted);
    } else {
      progress.setValue(ProgressStep(job.Done(), job.Total()));
    }
  });
  poll.start(kProgressPollMs);
  progress.exec();
  // Closed in any other way while the work still runs: that is a cancel as well.
  if (!job.Finished()) job.Cancel();
  return !job.Cancelled();
}

}  // namespace zentara
