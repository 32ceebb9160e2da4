#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

#include "jobs/job.h"

class QWidget;

namespace zentara {

// How long a job may run before it shows its progress.
inline constexpr std::chrono::milliseconds kQuietWorkTime{250};

// The progress bars of long work count from 0 to kProgressSteps.
inline constexpr int kProgressSteps = 1000;
// The bar's value for done of total units (a total of 0 counts as 1).
int ProgressStep(std::uint64_t done, std::uint64_t total);

// Waits for a job the user waits for (a copy, a find): quietly for up to quietTime, then with a
// modal progress window over owner, with the title, the label and a Cancel button, while the
// event loop keeps running. Returns false when the user cancelled, which cancels the job; the
// job may still be ending then. The job's result or error is the caller's to take.
bool WaitWithProgress(QWidget* owner, const QString& title, const QString& label, JobControl& job,
                      std::chrono::milliseconds quietTime = kQuietWorkTime);

}  // namespace zentara
