/*
 * Fills the main window from a file the reader has just loaded, choosing the tabs by how far the
 * load got. ShowLoadedImage dispatches on the outcome to ShowMzPage, ShowFileHeaderPage or
 * ShowPePages, which all write boxes through ShowLoadedFields and a filter on the header field
 * table. ShowPePages also builds one section page per section header through BuildSectionPages.
 * LockUnsavedBoxes then makes read-only every box whose text Save would not write, so it must run
 * after the pages it walks exist. ResetDirectoryBoxes puts "0" back into the export and
 * directory-offset boxes.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "app/main_window/field_edit.h"
#include "app/main_window/field_history.h"
#include "app/main_window/flag_check_box.h"
#include "app/main_window/frm_view.h"
#include "app/main_window/section_pages.h"
#include "app/services/dialogs.h"
#include "directories/tls_directory.h"
#include "fields/field_text.h"
#include "fields/header_labels.h"
#include "fields/save_plan.h"
#include "image/validation.h"

namespace zentara {
namespace {

// Turns the decimal text that LoadDecimalText gives into the QString a box shows.
QString LoadText(std::uint64_t value) { return QString::fromStdString(LoadDecimalText(value)); }

// A box's hint and, when Save leaves the field out, the reason on a line of its own.
QString HintText(const std::string& hint, const std::string& skipReason) {
  // With either part empty, joining them gives the other part alone; for example, hint "Size" with
  // no reason stays "Size", with no blank line after it.
  if (hint.empty() || skipReason.empty()) return QString::fromStdString(hint + skipReason);
  return QString::fromStdString(hint + "\n" + skipReason);
}

}  // namespace

// Returns whether the window keeps the file. NotExecutable only shows its messages. DOS, NE and LE
// files show the MZ tab alone and are kept. The four broken-PE outcomes show what was read, then
// close the file. Loaded shows all three tabs and keeps the file unless validation failed and the
// user does not answer Yes.
bool TFrmView::ShowLoadedImage(const ReadResult& result) {
  const LoadedImage& image = *file_.Image;
  // Held back until the pages are filled, so each message appears over what the load reached.
  const auto tellMessages = [&] {
    for (const UserMessage& message : result.Messages) dialogs_.ShowMessage(this, message);
  };
  switch (result.Outcome) {
    case LoadOutcome::NotExecutable:
      tellMessages();
      return false;
    case LoadOutcome::DosExecutable:
    case LoadOutcome::NoPeSignature:
    case LoadOutcome::Ne:
    case LoadOutcome::Le:
      ShowMzPage(image);
      SetTabsShown(true, false, false);
      // false: there is no PE header, so only MZ boxes are checked and the section loop is
      // skipped.
      LockUnsavedBoxes(image, false);
      tellMessages();
      return true;
    case LoadOutcome::NoSections:
    case LoadOutcome::TooManySections:
    case LoadOutcome::Rom:
    case LoadOutcome::UnknownMagic:
      // The PE page stands behind the message, with the file header where the load reached it.
      ShowMzPage(image);
      // ShowsFileHeader decides which of these outcomes read far enough for the file header to be
      // shown.
      if (ShowsFileHeader(result.Outcome)) ShowFileHeaderPage(image);
      SetTabsShown(true, true, false);
      tellMessages();
      // The file is closed only after tellMessages has run, so the pages stay filled while the
      // messages are shown.
      MnuCloseFileClick();
      return false;
    case LoadOutcome::Loaded:
      break;
  }
  ShowMzPage(image);
  ShowPePages(image);
  SetTabsShown(true, true, true);
  // Must follow ShowPePages: the section part of LockUnsavedBoxes walks the sectionPages_ that
  // BuildSectionPages has just filled.
  LockUnsavedBoxes(image, true);
  tellMessages();
  // Only a validation that ran and failed asks the question; an absent Validation counts as
  // passing. Any answer but Yes closes the file.
  if (result.Validation && !result.Validation->Passed &&
      dialogs_.ShowMessage(this, ContinueLoadingQuestion()) != DialogAnswer::Yes) {
    MnuCloseFileClick();
    return false;
  }
  return true;
}

// Every field not on a PE page counts as an MZ field here.
void TFrmView::ShowMzPage(const LoadedImage& image) {
  ShowLoadedFields(
      image, [](const FieldDefinition& fieldDefinition) { return !IsPeField(fieldDefinition); });
}

void TFrmView::ShowFileHeaderPage(const LoadedImage& image) {
  ShowLoadedFields(image, [](const FieldDefinition& fieldDefinition) {
    return fieldDefinition.Page == FieldPage::FileHeader;
  });
  // Machine is narrowed to 16 bits before MachineName looks it up.
  header_.LabelMachineType->setText(QString::fromStdString(
      MachineName(static_cast<std::uint16_t>(image.Value(HeaderField::Machine)))));
}

// Clears the import status panel, fills the file header and its machine label, then fills every
// other PE field, so no PE field is left unfilled.
void TFrmView::ShowPePages(const LoadedImage& image) {
  directory_.StatusBarImportPanel->clear();
  ShowFileHeaderPage(image);
  ShowLoadedFields(image, [](const FieldDefinition& fieldDefinition) {
    return IsPeField(fieldDefinition) && fieldDefinition.Page != FieldPage::FileHeader;
  });

  // For PE32+ files, the tab caption, the magic label and whether base of data is shown all follow
  // the same flag.
  const bool wide = image.IsPe32Plus;
  pageControl1_->setTabText(pageControl1_->indexOf(tabPe_),
                            QString::fromStdString(PeTabCaption(wide)));
  header_.LabelMagic->setText(QString::fromStdString(MagicLabel(wide)));
  header_.LabelTlsCallbacks->setText(
      QString::fromStdString(TlsCallbacksBeforeEntryPoint(image, *file_.Stream)));
  // Found by widget name; a PE32+ optional header has no base of data, so its box and caption are
  // hidden rather than showing a value.
  const std::size_t baseOfData = FieldWidgets::IndexOf("EdBaseData");
  fields_.Widget(baseOfData)->setVisible(!wide);
  fields_.Caption(baseOfData)->setVisible(!wide);

  header_.MetroApp->setText(QString::fromStdString(
      MetroLabel(static_cast<std::uint16_t>(image.Value(HeaderField::DllCharacteristics)))));
  directory_.LabelCSharp->setText(QString::fromStdString(ManagedCodeLabel(image)));
  BuildSectionPages(image);
}

// Index i in the header field table is also the widget index in fields_. Boxes that have a change
// reaction are written through reactions_ so that the reaction runs on the loaded text; all others
// are set directly.
void TFrmView::ShowLoadedFields(const LoadedImage& image,
                                const std::function<bool(const FieldDefinition&)>& shown) {
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!shown(table[i])) continue;
    const QString text = LoadText(LoadedFieldValue(image, table[i]));
    auto* edit = qobject_cast<QLineEdit*>(fields_.Widget(i));
    if (edit && reactions_->HasChangeReaction(*edit)) {
      reactions_->WriteBoxWithReaction(*edit, text);
    } else {
      fields_.SetText(i, text);
    }
  }
}

// For each field Save writes, the box becomes read-only if its definition says so or if its save
// target writes nothing; the tooltip joins the hint with the skip reason. Fields Save never writes
// keep their state.
void TFrmView::LockUnsavedBoxes(const LoadedImage& image, bool hasPeHeader) {
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!IsSavedField(table[i], hasPeHeader)) continue;
    // Every field that is saved is taken to have a QLineEdit as its widget.
    auto& box = static_cast<QLineEdit&>(*fields_.Widget(i));
    const SaveTarget target = HeaderSaveTarget(image, table[i]);
    box.setReadOnly(table[i].ReadOnly || !target.Written());
    box.setToolTip(HintText(FieldHint(image, table[i]), target.SkipReason));
  }
  // Section pages exist only past the PE header, so without one there is nothing further to lock.
  if (!hasPeHeader) return;
  for (std::size_t section = 0; section < sectionPages_.size(); ++section) {
    SectionPage& page = *sectionPages_[section];
    for (std::size_t k = 0; k < kSectionBoxCount; ++k) {
      const SaveTarget target = SectionSaveTarget(image, section, k);
      // Only boxes whose save target writes nothing are changed; boxes that are written keep their
      // state.
      if (target.Written()) continue;
      page.Boxes[k]->setReadOnly(true);
      page.Boxes[k]->setToolTip(QString::fromStdString(target.SkipReason));
      if (k != kSectionCharacteristicsBox) continue;
      // A tick would rewrite a number that is not saved.
      for (FlagCheckBox* flag : page.Flags) {
        flag->setEnabled(false);
        flag->setToolTip(QString::fromStdString(target.SkipReason));
      }
    }
  }
}

// Pages are appended in section order, so the page index is the section index used by
// SectionSaveTarget and FieldKey::SectionBox. Each tab caption is the section name read as
// Latin-1.
void TFrmView::BuildSectionPages(const LoadedImage& image) {
  const auto fields = SectionFieldTable();
  for (std::size_t i = 0; i < image.SectionCount; ++i) {
    const SectionHeader& header = image.Sections[i];
    auto* page = new SectionPage;
    page->setObjectName(QStringLiteral("SectionPage%1").arg(i));
    const std::string name = header.Name();
    QString caption = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    // For example, a ".text" section that holds the entry point gets the tab ".text  *".
    if (image.EntryPointSection == i) caption += QStringLiteral("  *");
    for (std::size_t k = 0; k < kSectionBoxCount; ++k) {
      page->Boxes[k]->setText(LoadText(header.Value(fields[k].Field)));
    }
    // The ticks are set from the characteristics value before any tick handler is connected.
    reactions_->SetSectionFlagTicks(*page, header.Value(HeaderField::SectionCharacteristics));

    // Attached only now, so that filling the page did not run it.
    FieldEdit* characteristics = page->Boxes[kSectionCharacteristicsBox];
    connect(characteristics, &QLineEdit::textChanged, this, [this, characteristics] {
      Guarded([&] { reactions_->EdCharChange(*characteristics); });
    });
    for (FlagCheckBox* flag : page->Flags) {
      connect(flag, &FlagCheckBox::TickChangedByMouse, this,
              [this, flag] { Guarded([&] { reactions_->CheckBoxExecMouseUp(*flag); }); });
    }
    for (std::size_t k = 0; k < kSectionBoxCount; ++k) {
      // Each box is keyed by its section index and box index.
      history_->Watch(*page->Boxes[k], FieldKey::SectionBox(i, k));
    }
    sectionHeader_.PageControl3->AddSectionPage(page, caption);
    sectionPages_.push_back(page);
  }
}

// Label fields on the export page are skipped; only boxes are set to "0".
void TFrmView::ResetDirectoryBoxes() {
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const bool exportBox = table[i].Page == FieldPage::Export && !table[i].IsLabel;
    if (exportBox || table[i].Source == ValueSource::DirectoryFileOffset) {
      fields_.SetText(i, QStringLiteral("0"));
    }
  }
}

}  // namespace zentara
