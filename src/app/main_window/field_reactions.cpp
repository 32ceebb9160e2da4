/*
 * Keeps the check boxes of the Characteristics fields and the date label in step with their boxes,
 * and writes a mouse tick back into its Characteristics box. A box change refills an empty box
 * with "0", parses the text in the current base (hex while Convert > Hex is checked), and sets the
 * ticks or the date label. A tick change reads the box, sets or clears the flag's mask, and writes
 * the new text through WriteBoxWithReaction, which in turn fires the box's reaction.
 * SkipNextReaction lets exactly one reaction of any box pass unanswered.
 */
#include "app/main_window/field_reactions.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "app/main_window/field_edit.h"
#include "app/main_window/field_widgets.h"
#include "app/main_window/flag_check_box.h"
#include "app/main_window/header_pages.h"
#include "app/main_window/section_pages.h"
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

std::uint32_t WithBit(std::uint32_t value, std::uint32_t mask, bool set) {
  // For example, value 0x0102 with mask 0x0002 gives 0x0102 when set and 0x0100 when cleared.
  return set ? value | mask : value & ~mask;
}

// An emptied box reads as "0". The refill is selected, so the next keystroke replaces it instead
// of being appended to it.
void RefillIfEmpty(QLineEdit& box) {
  if (!box.text().isEmpty()) return;
  // setText raises textChanged again. With a connected reaction, it runs once more on "0" before
  // this call returns.
  box.setText(QStringLiteral("0"));
  // The caret is not placed after the refill.
  box.selectAll();
}

}  // namespace

FieldReactions::FieldReactions(FieldWidgets& fields, HeaderPageWidgets& header,
                               const std::vector<SectionPage*>& sections, const QAction& hexView)
    : fields_(fields), header_(header), sections_(sections), hexView_(hexView) {}

bool FieldReactions::HexMode() const { return hexView_.isChecked(); }

void FieldReactions::EdCharChange(QLineEdit& box) {
  // The flag is consumed by the first reaction that runs, whichever box it belongs to.
  if (skipNextReaction_) {
    skipNextReaction_ = false;
    return;
  }
  RefillIfEmpty(box);
  if (&box == &EdChar()) {
    // Parsed 32 bits wide and cut to the low 16 bits that the header field holds.
    SetFileFlagTicks(static_cast<std::uint16_t>(ParseBox(box, ParseWidth::Bits32, HexMode())));
    return;
  }
  // Section boxes are told apart by pointer. A box on no page, or a page without a matching box,
  // gets no ticks.
  const auto page = std::find_if(sections_.begin(), sections_.end(), [&](SectionPage* p) {
    return p->Boxes[kSectionCharacteristicsBox] == &box;
  });
  if (page == sections_.end()) return;
  // Parsed 64 bits wide and cut to the low 32 bits.
  SetSectionFlagTicks(**page,
                      static_cast<std::uint32_t>(ParseBox(box, ParseWidth::Bits64, HexMode())));
}

void FieldReactions::CheckBoxExecMouseUp(FlagCheckBox& box) {
  const bool ticked = box.isChecked();
  // The position of the check box in FileFlags is also its position in FileCharacteristicFlags, so
  // both lists must stand in the same order.
  const auto fileFlag = std::find(header_.FileFlags.begin(), header_.FileFlags.end(), &box);
  if (fileFlag != header_.FileFlags.end()) {
    const std::uint32_t mask = FileCharacteristicFlags()[fileFlag - header_.FileFlags.begin()].Mask;
    const auto value =
        static_cast<std::uint16_t>(ParseBox(EdChar(), ParseWidth::Bits32, HexMode()));
    // Four hex digits for the 16-bit header value; eight for sections below.
    WriteBoxWithReaction(EdChar(), FlagValueText(WithBit(value, mask, ticked), 4, HexMode()));
    return;
  }
  // A check box on no page falls through and changes nothing.
  for (SectionPage* page : sections_) {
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

void FieldReactions::EdDateStampChange() {
  if (skipNextReaction_) {
    skipNextReaction_ = false;
    return;
  }
  QLineEdit& box = EdDateStamp();
  RefillIfEmpty(box);
  const auto stamp = static_cast<std::uint32_t>(ParseBox(box, ParseWidth::Bits64, HexMode()));
  header_.LabelDate->setText(QString::fromStdString(TimeStampText(stamp)));
}

void FieldReactions::WriteBoxWithReaction(QLineEdit& box, const QString& text) {
  // A different text raises textChanged, and the connected reaction runs from there. An equal text
  // raises no signal, so the reaction is called directly. For example, ticking a flag whose bit is
  // already in the text still refreshes the ticks.
  if (box.text() != text) {
    box.setText(text);
  } else if (&box == &EdDateStamp()) {
    EdDateStampChange();
  } else {
    EdCharChange(box);
  }
}

void FieldReactions::SetFileFlagTicks(std::uint16_t characteristics) {
  const auto flags = FileCharacteristicFlags();
  for (std::size_t i = 0; i < flags.size(); ++i) {
    // FileFlags needs at least as many entries as FileCharacteristicFlags.
    header_.FileFlags[i]->setChecked((characteristics & flags[i].Mask) != 0);
  }
}

void FieldReactions::SetSectionFlagTicks(SectionPage& page, std::uint32_t characteristics) {
  const auto flags = SectionCharacteristicFlags();
  for (std::size_t m = 0; m < flags.size(); ++m) {
    page.Flags[m]->setChecked((characteristics & flags[m].Mask) != 0);
  }
}

bool FieldReactions::HasChangeReaction(const QLineEdit& box) const {
  // These are the boxes whose textChanged drives a reaction.
  if (&box == &EdChar() || &box == &EdDateStamp()) return true;
  return std::any_of(sections_.begin(), sections_.end(), [&](const SectionPage* page) {
    return page->Boxes[kSectionCharacteristicsBox] == &box;
  });
}

QLineEdit& FieldReactions::EdChar() const {
  // Looked up on the first call only; IndexOf throws if the name is not in the table.
  static const std::size_t index = FieldWidgets::IndexOf("EdChar");
  return *static_cast<QLineEdit*>(fields_.Widget(index));
}

QLineEdit& FieldReactions::EdDateStamp() const {
  static const std::size_t index = FieldWidgets::IndexOf("EdDateStamp");
  return *static_cast<QLineEdit*>(fields_.Widget(index));
}

}  // namespace zentara
