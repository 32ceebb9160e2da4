#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "hexview/strings_extract.h"

class QWidget;

namespace zentara {

// How long work may run before it shows its progress.
inline constexpr std::chrono::milliseconds kQuietWorkTime{250};

// Runs work on a worker thread, handing it a progress callback to call now and then, which
// returns false once the user has cancelled. Work that outlasts quietTime shows a modal progress
// window over owner, with the title, the label and a Cancel button, while the event loop keeps
// running. Returns false when the user cancelled; an error the work throws is thrown here.
bool RunWithProgress(QWidget* owner, const QString& title, const QString& label,
                     const std::function<void(const ScanProgress& progress)>& work,
                     std::chrono::milliseconds quietTime = kQuietWorkTime);

}  // namespace zentara
