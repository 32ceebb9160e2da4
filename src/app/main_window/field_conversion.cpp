/*
 * Gathers every field box the open file shows, converts or checks all of their texts in one batch,
 * and maps a refusal back to the box that caused it. Gather lists the header fields first, taking
 * PE fields only when the file has a PE header, then the boxes of each section page. It keeps
 * widgets and field descriptions at matching indices, and both Convert and Refusal rely on that
 * pairing.
 */
#include "app/main_window/field_conversion.h"

#include <QLineEdit>

#include "app/main_window/field_edit.h"
#include "app/main_window/field_reactions.h"
#include "app/main_window/field_widgets.h"
#include "app/main_window/loaded_file.h"
#include "app/main_window/section_pages.h"

namespace zentara {

FieldConversion::FieldConversion(FieldWidgets& fields, const std::vector<SectionPage*>& sections,
                                 FieldReactions& reactions, QAction& hexView,
                                 const LoadedFile& file)
    : fields_(fields), sections_(sections), reactions_(reactions), hexView_(hexView), file_(file) {}

FieldConversion::Targets FieldConversion::Gather() const {
  const bool withPe = file_.HasPeHeader;
  Targets targets;
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (IsPeField(table[i]) && !withPe) continue;
    targets.Widgets.push_back(fields_.Widget(i));
    targets.Fields.push_back({fields_.Text(i).toStdString(), table[i].Class, table[i].Validated,
                              IsUnsigned64Field(table[i], file_.Image && file_.Image->IsPe32Plus)});
  }
  if (withPe) {
    for (SectionPage* page : sections_) {
      for (FieldEdit* box : page->Boxes) {
        targets.Widgets.push_back(box);
        targets.Fields.push_back({WidgetText(*box).toStdString(), kSectionFieldClass, true});
      }
    }
  }
  return targets;
}

std::optional<FieldRefusal> FieldConversion::Refusal(const Targets& targets,
                                                     ConversionResult& result) {
  if (result.Passed()) return std::nullopt;
  // FailedField indexes Targets.Widgets; when it is absent, the first box is the one named.
  return FieldRefusal{std::move(*result.Refusal), targets.Widgets[result.FailedField.value_or(0)]};
}

std::optional<FieldRefusal> FieldConversion::Convert() {
  const Targets targets = Gather();
  ConversionResult result = ConvertFields(targets.Fields, HexMode(), /*checkOnly=*/false);
  // Nothing is written until every field has converted, so a refusal leaves all boxes as they
  // were.
  if (!result.Passed()) return Refusal(targets, result);
  for (std::size_t n = 0; n < targets.Widgets.size(); ++n) {
    QWidget& target = *targets.Widgets[n];
    const QString text = QString::fromStdString(result.NewTexts[n]);
    // A box whose text stays as it was fires no change, so the skip is asked only for a real
    // rewrite and is always consumed.
    const auto* edit = qobject_cast<QLineEdit*>(&target);
    if (edit && reactions_.HasChangeReaction(*edit) && edit->text() != text) {
      reactions_.SkipNextReaction();
    }
    SetWidgetText(target, text);
  }
  // The check mark flips only after the rewrite, so HexMode reports the new base once the texts
  // are already in it.
  hexView_.setChecked(!HexMode());
  return std::nullopt;
}

std::optional<FieldRefusal> FieldConversion::Check() const {
  const Targets targets = Gather();
  ConversionResult result = ConvertFields(targets.Fields, HexMode(), /*checkOnly=*/true);
  return Refusal(targets, result);
}

}  // namespace zentara
