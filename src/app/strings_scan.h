#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hexview/strings_extract.h"

class QWidget;

namespace zentara {

// How long a scan may run before it shows its progress.
inline constexpr std::chrono::milliseconds kQuietScanTime{250};

// Runs the strings passes on a worker thread. A scan that outlasts quietTime shows a modal
// progress window over owner, with a Cancel button, while the event loop keeps running. Returns
// the lines, or nothing when the user cancelled. The bytes must stay unchanged until it returns.
std::optional<std::string> ExtractStringsWithProgress(
    QWidget* owner, std::span<const std::uint8_t> bytes, StringsKind kind,
    std::chrono::milliseconds quietTime = kQuietScanTime);

}  // namespace zentara
