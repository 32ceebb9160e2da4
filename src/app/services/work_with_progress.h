#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "hexview/strings_extract.h"

class QWidget;

namespace zentara {

// How long work may run before it shows its progress.
inline constexpr std::chrono::milliseconds kQuietWorkTime{250};

// The progress bars of long work count from 0 to kProgressSteps.
inline constexpr int kProgressSteps = 1000;
// The bar's value for done of total units (a total of 0 counts as 1).
int ProgressStep(std::uint64_t done, std::uint64_t total);

// Runs work on a worker thread, handing it a progress callback to call now and then, which
// returns false once the user has cancelled. Work that outlasts quietTime shows a modal progress
// window over owner, with the title, the label and a Cancel button, while the event loop keeps
// running. Returns false when the user cancelled; an error the work throws is thrown here.
bool RunWithProgress(QWidget* owner, const QString& title, const QString& label,
                     const std::function<void(const ScanProgress& progress)>& work,
                     std::chrono::milliseconds quietTime = kQuietWorkTime);

}  // namespace zentara
