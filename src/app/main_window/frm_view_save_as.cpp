#include <QFileInfo>

#include "app/main_window/frm_view.h"
#include "app/main_window/save_as_copy.h"
#include "app/services/dialogs.h"
#include "app/services/file_system_path.h"
#include "fields/save_copy.h"
#include "platform/open_file.h"

namespace zentara {

void TFrmView::MnuSaveAsClick() {
  if (!file_.Image || !file_.Stream || !actions_.MnuSaveAs->isEnabled()) return;
  // A text that Save would refuse is refused here the same way, pointing out its box.
  if (!ConvertCheck()) return;
  // Every field is parsed before the dialog shows; a text that cannot be read ends Save As here.
  std::vector<FieldWrite> writes = WritesOf(PendingChanges(*file_.Stream, PlanSaveOfBoxes()));
  const std::optional<QString> chosen = dialogs_.ChooseFileToSave(this, filePath_);
  if (!chosen) return;
  const QString path = *chosen;

  if (QFileInfo(path) == QFileInfo(filePath_)) {
    if (!file_.ReadOnly) {
      SaveAll();
      return;
    }
    dialogs_.ShowMessage(this, {"Save As cannot write over " + filePath_.toStdString() +
                                    ": it is open read-only. Choose another file.",
                                kApplicationTitle, MessageIcon::Warning, MessageButtons::Ok});
    return;
  }

  const CopyOutcome outcome = WriteFileAs(this, file_.Stream, std::move(writes), path);
  if (outcome.Ending == CopyOutcome::End::Cancelled) return;
  if (outcome.Ending == CopyOutcome::End::Failed) {
    dialogs_.ShowMessage(this, SaveAsFailure(path.toStdString(), outcome.Failure));
    return;
  }
  // The new file is opened before the old one is let go of: should it fail, the window keeps
  // the file it had, edits and all.
  std::unique_ptr<ByteSource> saved = OpenFileExclusive(FileSystemPath(path));
  if (!saved) {
    TellCantOpen(path);
    return;
  }
  ReleaseFile();
  openDialogFileName_ = path;
  LoadFile(path, std::move(saved), false);
}

}  // namespace zentara
