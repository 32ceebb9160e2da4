#include "app/services/clipboard_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include "app/services/dialogs.h"
#include "app/services/work_with_progress.h"
#include "hexview/copy_fit.h"
#include "platform/available_memory.h"

namespace zentara {

void CopyText::Append(std::string_view piece) {
  for (const char c : piece) to_[written_++] = QLatin1Char(c);
}

void CopyToClipboard(
    Dialogs& dialogs, QWidget* owner, std::uint64_t characters,
    const std::function<void(CopyText& out, const ScanProgress& progress)>& write) {
  if (const auto refusal = RefuseCopyThatCannotFit(characters, AvailableMemory())) {
    dialogs.ShowMessage(owner, *refusal);
    return;
  }
  QString text(static_cast<qsizetype>(characters), Qt::Uninitialized);
  CopyText out(text);
  const QString title = owner ? owner->windowTitle() : QString();
  const bool copied = RunWithProgress(owner, title, QStringLiteral("Copying..."),
                                      [&](const ScanProgress& progress) { write(out, progress); });
  if (copied) QGuiApplication::clipboard()->setText(text);
}

}  // namespace zentara
