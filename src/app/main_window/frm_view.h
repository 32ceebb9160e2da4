#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/main_window/directory_lists.h"
#include "app/main_window/directory_pages.h"
#include "app/main_window/field_conversion.h"
#include "app/main_window/field_reactions.h"
#include "app/main_window/field_widgets.h"
#include "app/main_window/file_checksum.h"
#include "app/main_window/header_pages.h"
#include "app/main_window/loaded_file.h"
#include "app/main_window/main_menu.h"
#include "app/main_window/section_pages.h"
#include "app/services/handler_boundary.h"
#include "compare/comparison.h"
#include "fields/save_plan.h"
#include "image/reader.h"
#include "shell/context_menu_registration.h"

class QLabel;
class QTabWidget;

namespace zentara {

namespace testing {
class GuiFixture;
}

class Dialogs;
class FieldHistory;
class TFrmChanges;
class TFrmCompare;
class MouseDownTabWidget;
class ReportPage;
class SectionPage;
class TFrmAbout;
class TFrmEdit;
class TFrmHex;
class TFrmStrings;

// The windows that start-up creates after the main window and keeps for the program's life.
struct SecondaryWindows {
  TFrmAbout* FrmAbout = nullptr;
  TFrmHex* FrmHex = nullptr;
  TFrmEdit* FrmEdit = nullptr;
  TFrmStrings* FrmStrings = nullptr;
};

// The main window. It owns the open file and the section pages; its pages' boxes are the working
// copy of the header. The field reactions, the conversion and the directory lists are parts of
// their own that it wires to its controls.
class TFrmView final : public QMainWindow {
  Q_OBJECT

 public:
  // The dialogs show every message and modal window; the registration is the switch behind the
  // Shell menu. Both outlive the window.
  TFrmView(Dialogs& dialogs, ContextMenuRegistration& contextMenu, QWidget* parent = nullptr);
  ~TFrmView() override;

  void AttachSecondaryWindows(const SecondaryWindows& windows) { windows_ = windows; }
  void SetPendingCommandLineFile(std::optional<QString> path) {
    pendingCommandLineFile_ = std::move(path);
  }

  // Event handlers.
  void FormShow();
  void FormActivate();
  void MnuOpenClick();
  // File > Open Read-Only: opens a file for reading only, shared with other programs and left as
  // it is; nothing in the window can write it.
  void MnuOpenReadOnlyClick();
  // File > Compare With: compares the open file with another, opened read-only and shared, and
  // lists the differences in the compare window.
  void MnuCompareClick();
  void MnuCloseFileClick();
  void MnuExitClick();
  void MnuAboutClick();
  // Convert > Hex: switches every field between decimal and hexadecimal text. Not the hex view,
  // which ButViewClick and ButDumpClick open.
  void MnuHexViewClick();
  void MnuSaveClick();
  // File > Save As: the file with the pending edits, written to a new path that the window then
  // holds as Open holds a file; the open file stays as it is on disk.
  void MnuSaveAsClick();
  // Edit > Undo and Redo: the edits of the boxes since the file was loaded or last saved.
  void MnuUndoClick();
  void MnuRedoClick();
  // Edit > Pending Changes: the bytes Save would write, computed by Save's own plan.
  void MnuChangesClick();
  // Edit > Put In CheckSum: the checksum the file will have after Save, into CheckSum, as an edit.
  void MnuPutCheckSumClick();
  void MnuContextMenuClick();
  // The hex view: ButViewClick shows the body of the section in front, ButDumpClick the bytes at
  // the entry point.
  void ButViewClick();
  void ButDumpClick();
  // The hex view on the whole file, its cursor on the byte at the offset; `what` names the part of
  // the image that lies there.
  void OpenHexAt(std::uint64_t offset, const char* what);

  // Brings the page of the open file that shows where a difference's path leads to the front,
  // with the field or row selected; A's description (of the open file) holds the rows the path
  // names. False when no page shows that place.
  bool PointOutDifference(const std::vector<DifferenceStep>& path,
                          const std::vector<ReportSection>& descriptionA);

  // The check-only pass that Save runs before it writes: validates every field under the current
  // mode, reports the first invalid one and rewrites nothing. True when every field passed.
  bool ConvertCheck();

  // True while the fields show hexadecimal text: the check mark of Convert > Hex.
  bool HexMode() const { return conversion_->HexMode(); }

  // The page of section `index`, in tab order.
  SectionPage& Section(int index) const { return *sectionPages_[index]; }
  DirectoryLists& Lists() const { return *lists_; }

 protected:
  bool event(QEvent* event) override;
  // Closing the window through its frame with edits pending asks first, as Exit does.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The GUI tests read the open file and the loaded image, which no control shows.
  friend class testing::GuiFixture;

  // Opens the file at path as Open does once it has the path: a dropped file comes here too.
  void OpenFileAt(const QString& path, bool readOnly = false);
  // Shows the file opened at path, or says it cannot be opened when there is none.
  void LoadFile(const QString& path, std::unique_ptr<ByteSource> file, bool readOnly);
  void TellCantOpen(const QString& path);
  // Lets go of the open file and empties the pages, without asking about pending edits.
  void ReleaseFile();
  // A file opened read-only: no box can be edited and no tick clicked.
  void LockEveryBox();

  // True when the open file's edits may go: none is pending, or the user discards them, or saves
  // them now.
  bool EditsMayGo();
  // Save with its confirmation; true when every write succeeded.
  bool SaveAll();

  // Runs a handler inside the application's error report.
  template <typename Handler>
  void Guarded(Handler&& handler);

  // The table's pages, then a page for each image report.
  void BuildPageTree();
  void ConnectHandlers();

  // Loading (frm_view_load.cpp).
  // Shows what the reader found and tells every message of the load; false when the file is not
  // to stay open.
  bool ShowLoadedImage(const ReadResult& result);
  void ShowMzPage(const LoadedImage& image);
  void ShowFileHeaderPage(const LoadedImage& image);
  void ShowPePages(const LoadedImage& image);
  // Puts the loaded value of every field that `shown` picks into its box or label.
  void ShowLoadedFields(const LoadedImage& image,
                        const std::function<bool(const FieldDefinition&)>& shown);
  void BuildSectionPages(const LoadedImage& image);
  // The boxes of the fields that Save leaves out cannot be edited, and their hint says why.
  void LockUnsavedBoxes(const LoadedImage& image, bool hasPeHeader);
  void ResetDirectoryBoxes();
  // Undo and Redo are enabled while there is a step to take back or to make again; the status bar
  // says whether edits are pending.
  void UpdateEditState();
  // Every saved field's bytes as the boxes hold them now; a text that cannot be read throws.
  std::vector<FieldWrite> PlanSaveOfBoxes() const;
  // The checksum the file will have after Save; nothing until the file is summed, or when the
  // image has no CheckSum field. Throws when a box cannot be read.
  std::optional<std::uint32_t> ChecksumAfterSave() const;
  // Shows it beside CheckSum. A small file is summed at once; a large one on a worker once the
  // page has been looked at, the value shown when the sum is done.
  void UpdateSaveChecksum();
  // Starts the sum of the open file unless it is taken or running: a small file's at once, a
  // large one's on a worker.
  void StartChecksum();
  // The image reports' pages show with the PE header of a file that stays open.
  void SetTabsShown(bool mz, bool pe, bool reports);

  Dialogs& dialogs_;
  ContextMenuRegistration& contextMenu_;
  SecondaryWindows windows_;
  MainMenuActions actions_;
  FieldWidgets fields_;
  HeaderPageWidgets header_;
  DirectoryPageWidgets directory_;
  SectionHeaderWidgets sectionHeader_;

  QTabWidget* pageControl1_ = nullptr;
  QWidget* tabMz_ = nullptr;
  QWidget* tabPe_ = nullptr;
  MouseDownTabWidget* pageControlOption_ = nullptr;
  QWidget* tabStandard_ = nullptr;
  std::vector<SectionPage*> sectionPages_;
  std::vector<ReportPage*> reportPages_;

  std::optional<QString> pendingCommandLineFile_;
  bool pendingOpenScheduled_ = false;
  QString openDialogFileName_;
  QString filePath_;  // of the open file

  LoadedFile file_;
  std::unique_ptr<FieldReactions> reactions_;
  std::unique_ptr<FieldConversion> conversion_;
  FieldHistory* history_ = nullptr;
  TFrmChanges* changesWindow_ = nullptr;
  TFrmCompare* compareWindow_ = nullptr;
  QLabel* statusEdits_ = nullptr;
  // The open file's checksum sum, taken when first needed.
  std::unique_ptr<FileChecksum> checksum_;
  DirectoryLists* lists_ = nullptr;
};

template <typename Handler>
void TFrmView::Guarded(Handler&& handler) {
  RunHandler(dialogs_, this, std::forward<Handler>(handler));
}

}  // namespace zentara
