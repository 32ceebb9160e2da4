/*
 * Puts a text of a known length on the clipboard. A copy that cannot fit in the available memory
 * is refused first. Otherwise a job on a worker fills a string sized up front, through CopyText,
 * behind WaitWithProgress. The text reaches the clipboard only if the wait was not cancelled.
 */
#include "app/services/clipboard_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <utility>

#include "app/services/dialogs.h"
#include "app/services/job_progress.h"
#include "hexview/copy_fit.h"
#include "platform/available_memory.h"

namespace zentara {

void CopyText::Append(std::string_view piece) {
  // written_ never goes past length_, so a piece that is too long is cut. With a length of 10, 8
  // characters written and a 5-byte piece, only 2 characters go in.
  const std::uint64_t room = length_ - written_;
  if (piece.size() > room) piece = piece.substr(0, static_cast<std::size_t>(room));
  // Each byte becomes the character with the same code, as in Latin-1.
  for (const char c : piece) to_[written_++] = QLatin1Char(c);
}

void CopyText::Append(QStringView piece) {
  const std::uint64_t room = length_ - written_;
  if (static_cast<std::uint64_t>(piece.size()) > room) {
    piece = piece.first(static_cast<qsizetype>(room));
  }
  for (const QChar c : piece) to_[written_++] = c;
}

void CopyToClipboard(Dialogs& dialogs, QWidget* owner, std::uint64_t characters,
                     std::function<void(CopyText& out, const JobProgress& progress)> write,
                     std::chrono::milliseconds quietTime) {
  // The check comes before the job, so a refused copy allocates nothing.
  if (const auto refusal = RefuseCopyThatCannotFit(characters, AvailableMemory())) {
    dialogs.ShowMessage(owner, *refusal);
    return;
  }
  Job<QString> copy([characters, write = std::move(write)](const JobProgress& progress) {
    // The string gets its full length here, so CopyText writes in place and never grows it.
    QString text(static_cast<qsizetype>(characters), Qt::Uninitialized);
    CopyText out(text);
    write(out, progress);
    return text;
  });
  const QString title = owner ? owner->windowTitle() : QString();
  const bool copied = WaitWithProgress(owner, title, QStringLiteral("Copying..."), copy, quietTime);
  const QString text = copy.Take();  // an error of the work (out of memory) ends the command here
  // A cancelled copy leaves the clipboard as it was.
  if (copied) QGuiApplication::clipboard()->setText(text);
}

}  // namespace zentara
