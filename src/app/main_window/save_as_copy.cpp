/*
 * Saves a copy of the file with the field writes applied, to target. It first creates a new file,
 * then writes it in a job behind a progress window. Only a copy that completed is then put in
 * place as target.
 */
#include "app/main_window/save_as_copy.h"

#include "app/services/file_system_path.h"
#include "app/services/job_progress.h"
#include "platform/new_file.h"

namespace zentara {

CopyOutcome WriteFileAs(QWidget* owner, std::shared_ptr<const ByteSource> file,
                        std::vector<FieldWrite> writes, const QString& target) {
  const std::string targetName = target.toStdString();
  std::string reason;
  // If the new file cannot be created, nothing is written, and the reason is given together with
  // the target's name.
  const std::unique_ptr<NewFile> newFile = CreateNewFile(FileSystemPath(target), reason);
  if (!newFile) {
    return {CopyOutcome::End::Failed,
            "could not create a file in the folder of " + targetName + ": " + reason};
  }
  CopyOutcome outcome;
  {
    // The job writes the new file, which outlives it: it has ended when this block does,
    // cancelled or not.
    Job<CopyOutcome> job([file = std::move(file), &to = *newFile, writes = std::move(writes),
                          targetName](const JobProgress& progress) {
      return WriteCopy(*file, writes, to, targetName, progress);
    });
    if (!WaitWithProgress(owner, QStringLiteral("Save As"),
                          QStringLiteral("Writing ") + target + QStringLiteral("..."), job)) {
      // A cancel returns before anything is put in place. Waiting for the end of the job is left
      // to its scope.
      return {CopyOutcome::End::Cancelled, {}};
    }
    outcome = job.Take();
  }
  // Only a Complete outcome is put in place; any other ending is returned as the job gave it.
  if (outcome.Ending != CopyOutcome::End::Complete) return outcome;
  // PutInPlace answers with a failure text, or with nothing on success.
  if (const auto failure = newFile->PutInPlace()) {
    return {CopyOutcome::End::Failed,
            "could not put the written file in place as " + targetName + ": " + *failure};
  }
  return outcome;
}

}  // namespace zentara
