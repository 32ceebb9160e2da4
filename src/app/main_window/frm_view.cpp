/*
 * Builds the main window and carries its file life cycle: open, show, convert, save, undo and
 * close. The constructor builds the pages and menus, then the helpers over the shared file_ and
 * widgets. ConnectHandlers routes each menu item and box signal through Guarded. LoadFile and
 * ReleaseFile both run under a FieldHistory::Pause and end by clearing the history. Save, Changes
 * and Put In CheckSum first run ConvertCheck and plan the writes from the box texts, and the
 * CheckSum after Save label follows edits and the checksum job.
 */
#include "app/main_window/frm_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <string_view>

#include "app/about/frm_about.h"
#include "app/changes_window/frm_changes.h"
#include "app/compare_window/frm_compare.h"
#include "app/hex_window/frm_hex.h"
#include "app/main_window/field_edit.h"
#include "app/main_window/field_history.h"
#include "app/main_window/file_drop.h"
#include "app/main_window/flag_check_box.h"
#include "app/main_window/main_pages.h"
#include "app/main_window/mouse_down_tab_widget.h"
#include "app/main_window/report_pages/report_page.h"
#include "app/main_window/resource_pictures/resource_pictures_view.h"
#include "app/main_window/section_pages.h"
#include "app/services/dialogs.h"
#include "app/services/file_system_path.h"
#include "app/widgets/app_icon.h"
#include "app/widgets/field_focus.h"
#include "app/widgets/show_hook.h"
#include "fields/field_text.h"
#include "fields/save_plan.h"
#include "hexview/hex_block.h"
#include "platform/open_file.h"

namespace zentara {
namespace {

constexpr QSize kMainWindowSize{920, 640};
// Positions of these two rows in a section page's Boxes, used when a section body is shown in hex.
constexpr std::size_t kSizeOfRawDataBox = SectionBoxOf(HeaderField::SizeOfRawData);
constexpr std::size_t kPointerToRawDataBox = SectionBoxOf(HeaderField::PointerToRawData);
// The pause between the first showing and the opening of the file named on the command line.
constexpr int kPendingOpenDelayMs = 100;
// Files up to this size are summed for the checksum after Save at load, which takes a few
// milliseconds; a larger one on a worker, once the user looks at the page that shows it or asks
// to put the checksum in.
constexpr std::uint64_t kChecksumAtLoadLimit = std::uint64_t{16} << 20;

}  // namespace

TFrmView::TFrmView(Dialogs& dialogs, ContextMenuRegistration& contextMenu, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), contextMenu_(contextMenu) {
  setObjectName(QStringLiteral("TFrmView"));
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  setWindowIcon(QIcon(ApplicationEmblem(64)));
  actions_ = BuildMainMenu(*this);
  // The page tree fills fields_, header_, directory_ and pageControlOption_, which the helpers
  // made below hold or use, so it comes first.
  BuildPageTree();
  // sectionPages_ is held by reference, so the reactions see the pages that a later load adds and
  // a close deletes.
  reactions_ =
      std::make_unique<FieldReactions>(fields_, header_, sectionPages_, *actions_.MnuHexView);
  // Made after the reactions, which it takes by reference.
  conversion_ = std::make_unique<FieldConversion>(fields_, sectionPages_, *reactions_,
                                                  *actions_.MnuHexView, file_);
  lists_ = new DirectoryLists(directory_, *pageControlOption_, *actions_.MnuShowExportGrid, file_,
                              HandlerRunner(dialogs_, this), this);
  history_ = new FieldHistory(*reactions_, *actions_.MnuHexView, file_, this);
  // A running or finished sum refreshes the label through UpdateSaveChecksum.
  checksum_ = std::make_unique<FileChecksum>(HandlerRunner(dialogs_, this),
                                             [this] { UpdateSaveChecksum(); });
  changesWindow_ = new TFrmChanges(this);
  compareWindow_ = new TFrmCompare(
      dialogs_,
      [this](const std::vector<DifferenceStep>& path, const std::vector<ReportSection>& description) {
        return PointOutDifference(path, description);
      },
      this);
  statusEdits_ = new QLabel(this);
  statusEdits_->setObjectName(QStringLiteral("StatusEdits"));
  statusBar()->setObjectName(QStringLiteral("StatusBarMain"));
  statusBar()->addWidget(statusEdits_);
  // Needs reactions_ and history_, so it comes after both.
  ConnectHandlers();
  new FileDrop(
      *this, [this] { return actions_.MnuOpen->isEnabled(); },
      [this](const QString& path) { Guarded([&] { OpenFileAt(path); }); });
  resize(kMainWindowSize);
  // With no primary screen, the window keeps its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

TFrmView::~TFrmView() = default;

void TFrmView::BuildPageTree() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(8, 8, 8, 8);
  pageControl1_ = new QTabWidget(central);
  pageControl1_->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(pageControl1_);
  setCentralWidget(central);

  MainPageParts parts{fields_, header_, directory_, sectionHeader_};
  BuildMainPages(*pageControl1_, parts);
  pageControlOption_ = parts.PageControlOption;
  tabMz_ = pageControl1_->findChild<QWidget*>(QStringLiteral("TabMZ"));
  tabPe_ = pageControl1_->findChild<QWidget*>(QStringLiteral("TabPE"));
  tabStandard_ = pageControl1_->findChild<QWidget*>(QStringLiteral("TabStandard"));

  for (const ImageReport& report : ImageReports()) {
    // Only the resources report gets picture rows; the others get a null.
    const bool resources = std::string_view(report.Key) == "resources";
    const ReportViewActions actions{
        dialogs_, HandlerRunner(dialogs_, this),
        [this, &report](std::uint64_t offset) { OpenHexAt(offset, report.PageTitle); },
        resources ? ResourcePictureRows(file_, HandlerRunner(dialogs_, this)) : nullptr};
    auto* page = new ReportPage(report, file_, actions);
    pageControl1_->addTab(page, QString::fromLatin1(report.PageTitle));
    reportPages_.push_back(page);
  }

  // All tabs and the page control itself stay hidden until a load shows them.
  SetTabsShown(false, false, false);
  pageControl1_->hide();
}

void TFrmView::ConnectHandlers() {
  // Every handler runs inside Guarded, which wraps each call of a menu handler.
  const auto handle = [this](QAction* action, void (TFrmView::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { Guarded([&] { (this->*handler)(); }); });
  };
  handle(actions_.MnuOpen, &TFrmView::MnuOpenClick);
  handle(actions_.MnuOpenReadOnly, &TFrmView::MnuOpenReadOnlyClick);
  handle(actions_.MnuCompare, &TFrmView::MnuCompareClick);
  handle(actions_.MnuCloseFile, &TFrmView::MnuCloseFileClick);
  handle(actions_.MnuSave, &TFrmView::MnuSaveClick);
  handle(actions_.MnuSaveAs, &TFrmView::MnuSaveAsClick);
  handle(actions_.MnuExit, &TFrmView::MnuExitClick);
  handle(actions_.MnuUndo, &TFrmView::MnuUndoClick);
  handle(actions_.MnuRedo, &TFrmView::MnuRedoClick);
  handle(actions_.MnuChanges, &TFrmView::MnuChangesClick);
  handle(actions_.MnuPutCheckSum, &TFrmView::MnuPutCheckSumClick);
  // The button fires the menu action, so both share one handler and its enabled check.
  connect(header_.ButPutCheckSum, &QPushButton::clicked, actions_.MnuPutCheckSum,
          &QAction::trigger);
  // When the label is shown, its value is refreshed; for a large file this is what starts the sum.
  new ShowHook(*header_.LabelSaveCheckSum, [this] { Guarded([&] { UpdateSaveChecksum(); }); });
  handle(actions_.MnuAbout, &TFrmView::MnuAboutClick);
  handle(actions_.MnuContextMenu, &TFrmView::MnuContextMenuClick);
  connect(sectionHeader_.ButView, &QPushButton::clicked, this,
          [this] { Guarded([&] { ButViewClick(); }); });
  connect(header_.ButDump, &QPushButton::clicked, this,
          [this] { Guarded([&] { ButDumpClick(); }); });
  // The item toggles its own check mark when clicked; the pass alone may move it.
  connect(actions_.MnuHexView, &QAction::triggered, this, [this] {
    // Reverses the toggle that Qt made on click, so the conversion sees the mark as it was.
    actions_.MnuHexView->setChecked(!actions_.MnuHexView->isChecked());
    Guarded([&] { MnuHexViewClick(); });
  });

  QLineEdit& edChar = reactions_->EdChar();
  connect(&edChar, &QLineEdit::textChanged, this,
          [this, &edChar] { Guarded([&] { reactions_->EdCharChange(edChar); }); });
  connect(&reactions_->EdDateStamp(), &QLineEdit::textChanged, this,
          [this] { Guarded([&] { reactions_->EdDateStampChange(); }); });
  for (FlagCheckBox* box : header_.FileFlags) {
    connect(box, &FlagCheckBox::TickChangedByMouse, this,
            [this, box] { Guarded([&] { reactions_->CheckBoxExecMouseUp(*box); }); });
  }

  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Label rows are no FieldEdit and are not watched; each edit box gets the header key of its
    // table row.
    if (auto* box = qobject_cast<FieldEdit*>(fields_.Widget(i))) {
      history_->Watch(*box, FieldKey::Header(i));
    }
  }
  // Every step, undo, redo or clear refreshes the menus, the status text and the checksum label.
  connect(history_, &FieldHistory::Changed, this, &TFrmView::UpdateEditState);
}

bool TFrmView::event(QEvent* event) {
  // The event always goes on to QMainWindow afterwards.
  if (event->type() == QEvent::Show) Guarded([&] { FormShow(); });
  if (event->type() == QEvent::WindowActivate) Guarded([&] { FormActivate(); });
  return QMainWindow::event(event);
}

void TFrmView::FormShow() {
  // Waits for the showing, not for an activation: a desktop without a window manager, or one that
  // keeps a newly started window in the background, may never activate it.
  if (!pendingCommandLineFile_ || pendingOpenScheduled_) return;
  // Blocks a second timer if another Show event comes before the first fires.
  pendingOpenScheduled_ = true;
  QTimer::singleShot(kPendingOpenDelayMs, this, [this] {
    pendingOpenScheduled_ = false;
    Guarded([&] {
      // Checked again, since the pending file may have been taken during the delay.
      if (pendingCommandLineFile_) MnuOpenClick();
    });
  });
}

void TFrmView::FormActivate() {
  // The entry may have been switched from outside since the last activation.
  actions_.MnuContextMenu->setText(QString::fromStdString(ContextMenuCaption(contextMenu_)));
}

void TFrmView::MnuOpenClick() {
  if (!actions_.MnuOpen->isEnabled()) return;  // one file at a time
  QString path;
  if (pendingCommandLineFile_) {
    path = *pendingCommandLineFile_;
    // An argument that still carries its quotation marks loses its first and last characters.
    if (path.startsWith(QLatin1Char('"'))) {
      path.chop(1);
      path.remove(0, 1);
    }
    // Dropped after one use, so later Open clicks ask with the dialog.
    pendingCommandLineFile_.reset();
  } else {
    // The dialog starts at the last path tried.
    const std::optional<QString> chosen = dialogs_.ChooseFileToOpen(this, openDialogFileName_);
    if (!chosen) return;
    path = *chosen;
  }
  OpenFileAt(path);
}

void TFrmView::MnuOpenReadOnlyClick() {
  if (!actions_.MnuOpen->isEnabled()) return;  // one file at a time
  const std::optional<QString> chosen = dialogs_.ChooseFileToOpen(this, openDialogFileName_);
  if (chosen) OpenFileAt(*chosen, /*readOnly=*/true);
}

void TFrmView::LockEveryBox() {
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The boxes of the saved fields; the others cannot be edited anyway.
    if (IsSavedField(table[i], file_.HasPeHeader)) {
      // Saved fields are taken to be edit boxes.
      static_cast<QLineEdit&>(*fields_.Widget(i)).setReadOnly(true);
    }
  }
  for (FlagCheckBox* flag : header_.FileFlags) flag->setEnabled(false);
  for (SectionPage* page : sectionPages_) {
    for (FieldEdit* box : page->Boxes) box->setReadOnly(true);
    for (FlagCheckBox* flag : page->Flags) flag->setEnabled(false);
  }
}

void TFrmView::OpenFileAt(const QString& path, bool readOnly) {
  // Remembered even when the open fails, so the dialog returns there.
  openDialogFileName_ = path;
  // A stream that could not be opened arrives as null and is reported by LoadFile.
  LoadFile(path,
           readOnly ? OpenFileReadOnly(FileSystemPath(path)) : OpenFileExclusive(FileSystemPath(path)),
           readOnly);
}

void TFrmView::TellCantOpen(const QString& path) {
  dialogs_.ShowMessage(this, {"Can't open file " + path.toStdString(), kApplicationTitle,
                              MessageIcon::Error, MessageButtons::Ok});
}

void TFrmView::LoadFile(const QString& path, std::unique_ptr<ByteSource> file, bool readOnly) {
  // The load writes every box; none of that is an edit.
  const FieldHistory::Pause pause(*history_);

  // Reset before the stream is checked, so a failed open also leaves empty directory boxes.
  ResetDirectoryBoxes();
  if (!file) {
    TellCantOpen(path);
    return;
  }
  file_.Stream = std::move(file);
  file_.ReadOnly = readOnly;
  ReadResult result = ReadImage(*file_.Stream);
  file_.Image = std::move(result.Image);
  file_.HasPeHeader = HasPeHeader(result.Outcome);
  // When the image cannot be shown, the stream and image go again, and the window stays as it was.
  if (!ShowLoadedImage(result)) {
    file_.Reset();
    return;
  }

  filePath_ = path;
  setWindowTitle(QStringLiteral("Zentara  -  [") + path + QStringLiteral("]") +
                 (readOnly ? QStringLiteral(" (read-only)") : QString()));
  for (FlagCheckBox* flag : header_.FileFlags) flag->setEnabled(!readOnly);
  // The flags are first enabled by readOnly, then everything is locked when it is set.
  if (readOnly) LockEveryBox();
  directory_.PageControlDirectory->show();
  directory_.PageControlDirectory->setCurrentWidget(directory_.TabExport);
  actions_.MnuCloseFile->setEnabled(true);
  actions_.MnuOpen->setEnabled(false);
  actions_.MnuOpenReadOnly->setEnabled(false);
  actions_.MnuCompare->setEnabled(true);
  actions_.MnuHexView->setEnabled(true);
  // Save needs a PE header that does not overlap the MZ header and a writable open.
  actions_.MnuSave->setEnabled(!file_.Image->PeHeaderOverlapsMz && !readOnly);
  // Writes a new file, so a file opened read-only may be saved as another.
  actions_.MnuSaveAs->setEnabled(!file_.Image->PeHeaderOverlapsMz);
  // The list of changes is offered exactly when Save is.
  actions_.MnuChanges->setEnabled(actions_.MnuSave->isEnabled());
  const auto& checkSumBox =
      static_cast<const QLineEdit&>(*fields_.Widget(FieldWidgets::IndexOf("EdCheckSum")));
  // Putting in the checksum needs Save, a PE header and an editable CheckSum box.
  actions_.MnuPutCheckSum->setEnabled(actions_.MnuSave->isEnabled() && file_.HasPeHeader &&
                                      !checkSumBox.isReadOnly());
  header_.ButPutCheckSum->setEnabled(actions_.MnuPutCheckSum->isEnabled());
  // Runs the conversion for the current mark and refreshes the checksum label, with its own Pause
  // inside this one.
  MnuHexViewClick();
  // Cleared after every box is written, so the loaded texts are the base of the edits.
  history_->Clear();
  for (ReportPage* page : reportPages_) page->ShowIfVisible();
}

void TFrmView::MnuCloseFileClick() {
  // Closes only after a discard, or a save that completed.
  if (EditsMayGo()) ReleaseFile();
}

void TFrmView::ReleaseFile() {
  const FieldHistory::Pause pause(*history_);
  // Waits for a running sum, which shares the stream, before the stream is released below.
  checksum_->Forget();
  // Runs before the section pages are deleted below, so no watched pointer dangles.
  history_->ForgetSections();
  if (windows_.FrmHex) windows_.FrmHex->ReleaseFile();
  compareWindow_->ReleaseFiles();
  // The import list reads its rows from the file as they are drawn, and a report being read
  // shares the file until its reading stops: both go before the file.
  lists_->Clear();
  for (ReportPage* page : reportPages_) page->Clear();
  file_.Stream.reset();
  // Section pages exist only for a PE image with sections; otherwise there is nothing to delete.
  if (file_.HasPeHeader && file_.Image && file_.Image->SectionCount != 0) {
    for (SectionPage* page : sectionPages_) delete page;
    sectionPages_.clear();
    directory_.PageControlDirectory->hide();
    pageControlOption_->setCurrentWidget(tabStandard_);
  }
  file_.Reset();
  filePath_.clear();
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  actions_.MnuCloseFile->setEnabled(false);
  actions_.MnuCompare->setEnabled(false);
  // Unchecked, so the next load starts in the non-hex base.
  actions_.MnuHexView->setChecked(false);
  actions_.MnuHexView->setEnabled(false);
  actions_.MnuSave->setEnabled(false);
  actions_.MnuSaveAs->setEnabled(false);
  actions_.MnuChanges->setEnabled(false);
  actions_.MnuPutCheckSum->setEnabled(false);
  actions_.MnuOpen->setEnabled(true);
  actions_.MnuOpenReadOnly->setEnabled(true);
  header_.LabelSaveCheckSum->clear();
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Empties the edit boxes of the MZ page; the other pages are hidden below.
    if (table[i].Page == FieldPage::Mz && !table[i].IsLabel) fields_.SetText(i, QString());
  }
  header_.LabelDate->clear();
  SetTabsShown(false, false, false);
  // Emits Changed, which turns Undo and Redo off and clears the status text.
  history_->Clear();
}

void TFrmView::MnuExitClick() {
  const UserMessage question{"Are you sure you want to exit?", "Exit", MessageIcon::Question,
                             MessageButtons::OkCancel};
  if (dialogs_.ShowMessage(this, question) != DialogAnswer::Ok) return;
  // A cancel or a failed save keeps the image loaded.
  MnuCloseFileClick();
  if (file_.Image) return;  // the user kept the file and its edits
  close();
}

void TFrmView::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  // If the check throws, mayClose stays false and the window stays open.
  Guarded([&] { mayClose = EditsMayGo(); });
  if (mayClose) {
    QMainWindow::closeEvent(event);
  } else {
    event->ignore();
  }
}

bool TFrmView::EditsMayGo() {
  // No file, or no pending edits: the file may go without a question.
  if (!file_.Image || !history_->History().HasPendingEdits()) return true;
  // Discard lets the file go. Save lets it go only when the save completed. Any other answer keeps
  // it.
  switch (dialogs_.ShowMessage(this, PendingEditsQuestion(filePath_.toStdString()))) {
    case DialogAnswer::Discard:
      return true;
    case DialogAnswer::Save:
      return SaveAll();
    default:
      return false;
  }
}

void TFrmView::MnuAboutClick() {
  TFrmAbout& about = *windows_.FrmAbout;
  // Centred over the main window each time it is shown.
  about.move(geometry().center() - about.rect().center());
  dialogs_.ShowModal(about);
}

void TFrmView::SetTabsShown(bool mz, bool pe, bool reports) {
  pageControl1_->setTabVisible(pageControl1_->indexOf(tabMz_), mz);
  pageControl1_->setTabVisible(pageControl1_->indexOf(tabPe_), pe);
  for (ReportPage* page : reportPages_) {
    // Report tabs share one visibility setting.
    pageControl1_->setTabVisible(pageControl1_->indexOf(page), reports);
  }
  // Hidden until a load first shows a page; from then on it stays, with or without tabs, also
  // behind the message of a load that stops.
  if (mz || pe) pageControl1_->show();
}

void TFrmView::MnuHexViewClick() {
  // A conversion rewrites every box in the other base and changes no value: no step.
  history_->EndStretch();
  const FieldHistory::Pause pause(*history_);
  // On a refusal, the message and the pointed-out box replace the checksum refresh.
  if (const auto refusal = conversion_->Convert()) {
    dialogs_.ShowMessage(this, refusal->Message);
    PointOutField(*refusal->Field);
    return;
  }
  UpdateSaveChecksum();
}

bool TFrmView::ConvertCheck() {
  const std::optional<FieldRefusal> refusal = conversion_->Check();
  if (refusal) {
    dialogs_.ShowMessage(this, refusal->Message);
    PointOutField(*refusal->Field);
  }
  return !refusal;
}

void TFrmView::MnuSaveClick() { SaveAll(); }

bool TFrmView::SaveAll() {
  // Nothing happens without a loaded image and stream, or while Save is off.
  if (!file_.Image || !file_.Stream || !actions_.MnuSave->isEnabled()) return false;
  // Only a Yes goes on.
  if (dialogs_.ShowMessage(this, SaveConfirmation()) != DialogAnswer::Yes) return false;
  if (!ConvertCheck()) return false;

  // Every field is parsed before the first write; a failure ends the save here, writing nothing.
  // Only the fields whose bytes change are written, as the pending changes list them.
  const std::vector<FieldWrite> plan = PlanSaveOfBoxes();
  // Compares the planned bytes with the file, so only real differences are written.
  const std::vector<PendingChange> changes = PendingChanges(*file_.Stream, plan);
  // A sum still running would read some of its pieces before the writes and some after them.
  if (checksum_->Summing()) checksum_->Forget();
  const UserMessage outcome = ApplySave(*file_.Stream, WritesOf(changes));
  // The save counts as complete only when its outcome equals the complete-save message.
  const bool complete = outcome == SaveComplete();
  if (complete) {
    // The saved file is where the edits start afresh, and what the sum goes on from.
    checksum_->Written(changes);
    history_->Clear();
  } else {
    // A failed save keeps every step; the file is summed again when next asked.
    checksum_->Forget();
  }
  dialogs_.ShowMessage(this, outcome);
  return complete;
}

std::vector<FieldWrite> TFrmView::PlanSaveOfBoxes() const {
  const FieldTexts texts{[&](std::size_t row) { return fields_.Text(row).toStdString(); },
                         [&](std::size_t section, std::size_t box) {
                           return WidgetText(*sectionPages_[section]->Boxes[box]).toStdString();
                         }};
  // Reads every text in the current base.
  return PlanSave(*file_.Image, file_.HasPeHeader, HexMode(), texts);
}

void TFrmView::MnuChangesClick() {
  if (!file_.Image || !file_.Stream || !actions_.MnuSave->isEnabled()) return;
  // A text that Save would refuse is refused here the same way, pointing out its box.
  if (!ConvertCheck()) return;
  // The same plan Save would write, shown without writing.
  changesWindow_->ShowChanges(PendingChanges(*file_.Stream, PlanSaveOfBoxes()));
  dialogs_.ShowModal(*changesWindow_);
}

std::optional<std::uint32_t> TFrmView::ChecksumAfterSave() const {
  // No sum means no CheckSum field or an unreadable file; the label then stays empty.
  if (!file_.Stream || !checksum_->Sum()) return std::nullopt;
  // The stored sum is adjusted for the bytes the pending changes would write.
  return checksum_->Sum()->After(PendingChanges(*file_.Stream, PlanSaveOfBoxes()));
}

void TFrmView::StartChecksum() {
  // Files of up to 16 << 20 = 16,777,216 bytes are summed at once, including one of exactly that
  // size. Start does nothing once a sum is held or running, so repeated calls are cheap.
  checksum_->Start(*file_.Image, file_.Stream,
                   /*atOnce=*/file_.Stream->Size() <= kChecksumAtLoadLimit);
}

void TFrmView::UpdateSaveChecksum() {
  QLabel& label = *header_.LabelSaveCheckSum;
  // Without a PE header the label is left as it is.
  if (!file_.Image || !file_.Stream || !file_.HasPeHeader) return;
  const bool large = file_.Stream->Size() > kChecksumAtLoadLimit;
  // A small file is summed here; a large one only while its label is on screen.
  if (!large || label.isVisible()) StartChecksum();
  if (checksum_->Summing()) {
    label.setText(QStringLiteral("CheckSum after Save: summing the file (%1%)")
                      .arg(checksum_->Percent()));
    return;
  }
  // A large file whose label was never shown has no sum yet.
  if (!checksum_->Summed()) return;
  try {
    // Plans the save from the boxes; a box that cannot be parsed throws ApplicationError.
    const std::optional<std::uint32_t> checksum = ChecksumAfterSave();
    label.setText(checksum ? QStringLiteral("CheckSum after Save: ") +
                                 QString::fromStdString(HexMode() ? HexDigits(*checksum, 8)
                                                                  : LoadDecimalText(*checksum))
                           : QString());
  } catch (const ApplicationError&) {
    label.setText(QStringLiteral("CheckSum after Save: not known while a box cannot be read"));
  }
}

void TFrmView::MnuPutCheckSumClick() {
  if (!actions_.MnuPutCheckSum->isEnabled()) return;
  // A text that Save would refuse is refused here the same way, pointing out its box.
  if (!ConvertCheck()) return;
  StartChecksum();
  // Wait returns false when the user cancelled.
  if (!checksum_->Wait(this)) {
    // Cancelled: the page that shows the value starts the sum afresh while it is on screen.
    UpdateSaveChecksum();
    return;
  }
  const std::optional<std::uint32_t> checksum = ChecksumAfterSave();
  // No value without a CheckSum field or a readable file.
  if (!checksum) return;
  auto& box = static_cast<QLineEdit&>(*fields_.Widget(FieldWidgets::IndexOf("EdCheckSum")));
  // No Pause is held, so FieldHistory records this write as an ordinary step.
  box.setText(QString::fromStdString(HexMode() ? HexFieldText(*checksum, FieldClass::Wide)
                                               : LoadDecimalText(*checksum)));
  PointOutField(box);
}

void TFrmView::MnuUndoClick() {
  // Without a file, undo and redo do nothing.
  if (file_.Image) history_->Undo();
}

void TFrmView::MnuRedoClick() {
  if (file_.Image) history_->Redo();
}

void TFrmView::UpdateEditState() {
  const bool open = file_.Image.has_value();
  actions_.MnuUndo->setEnabled(open && history_->History().CanUndo());
  actions_.MnuRedo->setEnabled(open && history_->History().CanRedo());
  statusEdits_->setText(open && history_->History().HasPendingEdits() ? QStringLiteral("Modified")
                                                                      : QString());
  // Each change of the history refreshes the checksum label, which depends on the box texts.
  UpdateSaveChecksum();
}

void TFrmView::MnuContextMenuClick() {
  const ContextMenuClickResult result = contextMenu_.MnuContextMenuClick();
  // Each message is shown before the caption is updated.
  for (const UserMessage& message : result.Messages) dialogs_.ShowMessage(this, message);
  if (result.Caption) actions_.MnuContextMenu->setText(QString::fromStdString(*result.Caption));
}

void TFrmView::ButViewClick() {
  if (!file_.Stream) return;
  SectionBodyRequest request;
  // Without section pages, the request carries no section data.
  request.HasSectionPages = sectionHeader_.PageControl3->count() > 0;
  if (request.HasSectionPages) {
    const int front = sectionHeader_.PageControl3->currentIndex();
    const SectionPage& page = Section(front);  // the pages stand in tab order
    request.TabCaption = sectionHeader_.PageControl3->Caption(front).toStdString();
    request.SizeText = WidgetText(*page.Boxes[kSizeOfRawDataBox]).toStdString();
    request.PointerText = WidgetText(*page.Boxes[kPointerToRawDataBox]).toStdString();
    request.HexMode = HexMode();
  }
  windows_.FrmHex->ShowHexBlock(ReadSectionBodyBlock(*file_.Stream, request), this);
}

void TFrmView::OpenHexAt(std::uint64_t offset, const char* what) {
  if (!file_.Stream) return;
  windows_.FrmHex->ShowHexBlock(ReadFileAtOffsetBlock(*file_.Stream, offset, what), this);
}

void TFrmView::ButDumpClick() {
  if (!file_.Stream) return;
  // The entry point offset is taken from the label's text and read in the current base.
  const QString offsetText = fields_.Text(FieldWidgets::IndexOf("LabelFileoffset"));
  windows_.FrmHex->ShowHexBlock(
      ReadEntryPointBlock(*file_.Stream, offsetText.toStdString(), HexMode()), this);
}

}  // namespace zentara
