#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "app/services/job_progress.h"
#include "jobs/job.h"

class QWidget;

namespace zentara {

class Dialogs;

// A copy builds its text in pieces of at most this many bytes, reporting its progress after each.
inline constexpr std::size_t kCopyStep = std::size_t{1} << 20;

// Fills a text of a length known beforehand, piece by piece.
class CopyText {
 public:
  explicit CopyText(QString& text)
      : to_(text.data()), length_(static_cast<std::uint64_t>(text.size())) {}

  // Appends single-byte characters (as the views show them: Latin-1); what would run past the
  // text's length is left out.
  void Append(std::string_view piece);
  // Appends the toolkit's own text as it is, as far as the text's length allows.
  void Append(QStringView piece);
  std::uint64_t Written() const { return written_; }

 private:
  QChar* to_;
  std::uint64_t length_;
  std::uint64_t written_ = 0;
};

// Puts a text of so many characters on the clipboard, written by write as a job, with the quiet
// time (quietTime), progress window and Cancel of WaitWithProgress (write calls progress now and
// then and stops when it returns false). write runs on the job's worker: what it reads, its
// captures own (a snapshot of a listing, a shared block), never a window's data that may change
// meanwhile. A text that cannot fit in the memory available is refused with a message before
// anything is allocated.
void CopyToClipboard(Dialogs& dialogs, QWidget* owner, std::uint64_t characters,
                     std::function<void(CopyText& out, const JobProgress& progress)> write,
                     std::chrono::milliseconds quietTime = kQuietWorkTime);

}  // namespace zentara
