/*
 * Keeps an undo list of box edits, with the cursor done_ separating the steps in force from the
 * steps undone. Record either extends the open typing stretch or truncates the list at the cursor
 * and appends a step. Undo and Redo move the cursor by one and close any stretch. They hand back
 * the stored text converted by TextInMode from the mode it was recorded in to the mode shown now.
 */
#include "fields/edit_history.h"

#include "fields/conversion.h"
#include "fields/field_table.h"

namespace zentara {

std::string TextInMode(const FieldKey& field, const std::string& text, bool fromHex, bool toHex,
                       bool isPe32Plus) {
  if (fromHex == toHex) return text;
  // Every section box converts with the single section class and is never treated as unsigned
  // 64-bit. A header box takes its class and its 64-bit width from its table row.
  ConversionField converted{text, kSectionFieldClass, true};
  if (!field.Section) {
    const FieldDefinition& fieldDefinition = HeaderFieldTable()[field.Index];
    converted = {text, fieldDefinition.Class, true, IsUnsigned64Field(fieldDefinition, isPe32Plus)};
  }
  // Converting out of fromHex yields the other mode, which here is toHex, because the equal case
  // returned above.
  const ConversionResult result = ConvertFields({&converted, 1}, fromHex, /*checkOnly=*/false);
  return result.Passed() ? result.NewTexts.front() : text;
}

void EditHistory::Record(const FieldKey& field, std::string before, std::string after, bool hexMode,
                         bool typing) {
  if (before == after) return;
  // Joining needs the cursor at the end, with no undone steps, and the same box and mode as the
  // last step. A mode switch between keystrokes therefore starts a new step.
  const bool joins = typing && stretchOpen_ && done_ == steps_.size() && done_ > 0 &&
                     steps_.back().Field == field && steps_.back().HexMode == hexMode;
  if (joins) {
    steps_.back().After = std::move(after);
    // Typed back to where the stretch began: nothing is left to take back.
    if (steps_.back().After == steps_.back().Before) {
      steps_.pop_back();
      --done_;
      stretchOpen_ = false;
    }
    return;
  }
  // Drops the undone steps. For example, after two undos of five steps, a new edit leaves the
  // first three steps plus this one.
  steps_.resize(done_);
  steps_.push_back({field, std::move(before), std::move(after), hexMode});
  done_ = steps_.size();
  stretchOpen_ = typing;
}

std::optional<FieldRestore> EditHistory::Undo(bool hexMode, bool isPe32Plus) {
  stretchOpen_ = false;
  if (!CanUndo()) return std::nullopt;
  const FieldEditStep& step = steps_[--done_];
  return FieldRestore{step.Field,
                      TextInMode(step.Field, step.Before, step.HexMode, hexMode, isPe32Plus)};
}

std::optional<FieldRestore> EditHistory::Redo(bool hexMode, bool isPe32Plus) {
  stretchOpen_ = false;
  if (!CanRedo()) return std::nullopt;
  const FieldEditStep& step = steps_[done_++];
  return FieldRestore{step.Field,
                      TextInMode(step.Field, step.After, step.HexMode, hexMode, isPe32Plus)};
}

void EditHistory::Clear() {
  steps_.clear();
  done_ = 0;
  stretchOpen_ = false;
}

}  // namespace zentara
