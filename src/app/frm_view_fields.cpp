/*
 * TFrmView methods that keep the field boxes, their base (hex or decimal) and the characteristics
 * tick boxes in step. MnuHexViewClick gathers the header fields, plus the section boxes when the
 * PE tab is shown, converts them all in one pass and writes back only if every one passes.
 * ConvertCheck runs the same conversion as a check without writing. Editing a characteristics box
 * re-ticks its flags. Ticking a flag rewrites the characteristics value with that bit changed, and
 * that rewrite re-ticks through the box's reaction. suppressChangeReaction_ is a one-shot flag
 * that makes the next reaction return without acting.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "app/dialogs.h"
#include "app/field_edit.h"
#include "app/flag_check_box.h"
#include "app/frm_view.h"
#include "app/section_pages.h"
#include "fields/characteristics.h"
#include "fields/conversion.h"
#include "fields/date_text.h"
#include "fields/field_text.h"

namespace zentara {
namespace {

std::int64_t ParseBox(const QLineEdit& box, ParseWidth width, bool hexMode) {
  return ParseFieldText(box.text().toStdString(), width, hexMode);
}

// A characteristics value as the change of a tick writes it back.
QString FlagValueText(std::uint32_t value, int hexDigits, bool hexMode) {
  return QString::fromStdString(hexMode ? HexDigits(value, hexDigits) : LoadDecimalText(value));
}

// For example, WithBit(0x0102, 0x0002, false) is 0x0100, and WithBit(0x0001, 0x0002, true) is
// 0x0003.
std::uint32_t WithBit(std::uint32_t value, std::uint32_t mask, bool set) {
  return set ? value | mask : value & ~mask;
}

// An emptied box reads as "0". The refill is selected, so the next keystroke replaces it instead
// of being appended to it.
void RefillIfEmpty(QLineEdit& box) {
  if (!box.text().isEmpty()) return;
  box.setText(QStringLiteral("0"));
  box.selectAll();
}

}  // namespace

// Widgets and Fields are filled in lockstep, so NewTexts[n] of a conversion belongs to Widgets[n].
// Header fields of the PE tab, and every section box, are left out while that tab is hidden.
TFrmView::ConversionTargets TFrmView::GatherConversionTargets() const {
  const bool peShown = PeTabShown();
  ConversionTargets targets;
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (IsPeField(table[i]) && !peShown) continue;
    targets.Widgets.push_back(fields_.Widget(i));
    // With no image loaded, the field is not treated as a PE32+ 64-bit value.
    targets.Fields.push_back({fields_.Text(i).toStdString(), table[i].Class, table[i].Validated,
                              IsUnsigned64Field(table[i], image_ && image_->IsPe32Plus)});
  }
  if (peShown) {
    for (SectionPage* page : sectionPages_) {
      for (FieldEdit* box : page->Boxes) {
        targets.Widgets.push_back(box);
        // Section boxes are always marked validated and keep the default for the 64-bit flag.
        targets.Fields.push_back({WidgetText(*box).toStdString(), kSectionFieldClass, true});
      }
    }
  }
  return targets;
}

void TFrmView::MnuHexViewClick() {
  const ConversionTargets targets = GatherConversionTargets();
  const ConversionResult result = ConvertFields(targets.Fields, HexMode(), /*checkOnly=*/false);
  // The conversion is all or nothing: one refused field leaves every box, and the base, unchanged.
  if (!result.Passed()) {
    dialogs_.ShowMessage(this, *result.Refusal);
    return;
  }
  for (std::size_t n = 0; n < targets.Widgets.size(); ++n) {
    QWidget& target = *targets.Widgets[n];
    const QString text = QString::fromStdString(result.NewTexts[n]);
    // The reactions must not read the new text in the old base. A box whose text stays as it
    // was fires no change, so the flag is raised only for a real rewrite and is always consumed.
    const auto* edit = qobject_cast<QLineEdit*>(&target);
    // For example, EdChar going from "0102" to "258" is a real rewrite and raises the flag. Its
    // reaction then skips re-reading "258" as hex.
    if (edit && HasChangeReaction(*edit) && edit->text() != text) suppressChangeReaction_ = true;
    SetWidgetText(target, text);
  }
  // The base flips only after every box holds its converted text.
  actions_.MnuHexView->setChecked(!HexMode());
}

bool TFrmView::ConvertCheck() {
  const ConversionResult result =
      ConvertFields(GatherConversionTargets().Fields, HexMode(), /*checkOnly=*/true);
  if (result.Passed()) return true;
  dialogs_.ShowMessage(this, *result.Refusal);
  return false;
}

void TFrmView::EdCharChange(QLineEdit& box) {
  // Consumes the flag raised for a base conversion, so only that one change is skipped.
  if (suppressChangeReaction_) {
    suppressChangeReaction_ = false;
    return;
  }
  RefillIfEmpty(box);
  if (&box == &EdChar()) {
    // Parsed at 32-bit width and then cut to 16 bits, since the file characteristics field is 16
    // bits. In hex, "10F" ticks the flags of 0x010F.
    SetFileFlagTicks(static_cast<std::uint16_t>(ParseBox(box, ParseWidth::Bits32, HexMode())));
    return;
  }
  // Otherwise the box must be a section page's characteristics box. Any other box is ignored.
  const auto page = std::find_if(sectionPages_.begin(), sectionPages_.end(), [&](SectionPage* p) {
    return p->Boxes[kSectionCharacteristicsBox] == &box;
  });
  if (page == sectionPages_.end()) return;
  // Parsed at 64-bit width and cut to 32 bits.
  SetSectionFlagTicks(**page,
                      static_cast<std::uint32_t>(ParseBox(box, ParseWidth::Bits64, HexMode())));
}

void TFrmView::CheckBoxExecMouseUp(FlagCheckBox& box) {
  const bool ticked = box.isChecked();
  const auto fileFlag = std::find(header_.FileFlags.begin(), header_.FileFlags.end(), &box);
  if (fileFlag != header_.FileFlags.end()) {
    // Tick boxes and flag descriptions share positions, so a tick's index selects its mask.
    const std::uint32_t mask = FileCharacteristicFlags()[fileFlag - header_.FileFlags.begin()].Mask;
    const auto value =
        static_cast<std::uint16_t>(ParseBox(EdChar(), ParseWidth::Bits32, HexMode()));
    // The file value is written with 4 hex digits and a section value with 8, matching their 16-
    // and 32-bit widths.
    WriteBoxWithReaction(EdChar(), FlagValueText(WithBit(value, mask, ticked), 4, HexMode()));
    return;
  }
  for (SectionPage* page : sectionPages_) {
    const auto flag = std::find(page->Flags.begin(), page->Flags.end(), &box);
    if (flag == page->Flags.end()) continue;
    const std::uint32_t mask = SectionCharacteristicFlags()[flag - page->Flags.begin()].Mask;
    QLineEdit& characteristics = *page->Boxes[kSectionCharacteristicsBox];
    const auto value =
        static_cast<std::uint32_t>(ParseBox(characteristics, ParseWidth::Bits64, HexMode()));
    WriteBoxWithReaction(characteristics,
                         FlagValueText(WithBit(value, mask, ticked), 8, HexMode()));
    return;
  }
}

void TFrmView::EdDateStampChange() {
  if (suppressChangeReaction_) {
    suppressChangeReaction_ = false;
    return;
  }
  QLineEdit& box = EdDateStamp();
  RefillIfEmpty(box);
  // The value is parsed at 64-bit width and cut to 32 bits before the date label is refreshed.
  const auto stamp = static_cast<std::uint32_t>(ParseBox(box, ParseWidth::Bits64, HexMode()));
  header_.LabelDate->setText(QString::fromStdString(TimeStampText(stamp)));
}

void TFrmView::WriteBoxWithReaction(QLineEdit& box, const QString& text) {
  // Setting an equal text emits no change signal, so in that case the matching reaction is called
  // directly. This keeps the ticks and the date label in step even when the value did not change.
  if (box.text() != text) {
    box.setText(text);
  } else if (&box == &EdDateStamp()) {
    EdDateStampChange();
  } else {
    EdCharChange(box);
  }
}

void TFrmView::SetFileFlagTicks(std::uint16_t characteristics) {
  const auto flags = FileCharacteristicFlags();
  for (std::size_t i = 0; i < flags.size(); ++i) {
    // Every tick is set from its own bit, so clearing a bit in the box unticks its flag too.
    header_.FileFlags[i]->setChecked((characteristics & flags[i].Mask) != 0);
  }
}

void TFrmView::SetSectionFlagTicks(SectionPage& page, std::uint32_t characteristics) {
  const auto flags = SectionCharacteristicFlags();
  for (std::size_t m = 0; m < flags.size(); ++m) {
    page.Flags[m]->setChecked((characteristics & flags[m].Mask) != 0);
  }
}

bool TFrmView::HasChangeReaction(const QLineEdit& box) const {
  // Only EdChar, EdDateStamp and the section characteristics boxes react to edits.
  if (&box == &EdChar() || &box == &EdDateStamp()) return true;
  return std::any_of(sectionPages_.begin(), sectionPages_.end(), [&](const SectionPage* page) {
    return page->Boxes[kSectionCharacteristicsBox] == &box;
  });
}

QLineEdit& TFrmView::EdChar() const {
  // The index is looked up once per run and reused on every later call. The widget at that index
  // is taken to be a QLineEdit.
  static const std::size_t index = FieldWidgets::IndexOf("EdChar");
  return *static_cast<QLineEdit*>(fields_.Widget(index));
}

QLineEdit& TFrmView::EdDateStamp() const {
  static const std::size_t index = FieldWidgets::IndexOf("EdDateStamp");
  return *static_cast<QLineEdit*>(fields_.Widget(index));
}

}  // namespace zentara
