#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zentara {

// The box an edit changed: a row of HeaderFieldTable(), or box `Box` of section `Section`'s page.
struct FieldKey {
  std::optional<std::size_t> Section;  // empty for a header field
  std::size_t Index = 0;               // the header row, or the box of the section page

  static FieldKey Header(std::size_t row) { return {std::nullopt, row}; }
  static FieldKey SectionBox(std::size_t section, std::size_t box) { return {section, box}; }

  friend bool operator==(const FieldKey&, const FieldKey&) = default;
};

// One change of one box's text, both texts in the display mode of the moment it was made.
struct FieldEditStep {
  FieldKey Field;
  std::string Before;
  std::string After;
  bool HexMode = false;

  friend bool operator==(const FieldEditStep&, const FieldEditStep&) = default;
};

// What an undo or a redo puts back: the box and its text in the display mode asked for.
struct FieldRestore {
  FieldKey Field;
  std::string Text;

  friend bool operator==(const FieldRestore&, const FieldRestore&) = default;
};

// The text a box would show in the other display mode, converted as Convert > Hex converts it; a
// text that the conversion would refuse stays as it is (it is refused again when read).
std::string TextInMode(const FieldKey& field, const std::string& text, bool fromHex, bool toHex,
                       bool isPe32Plus);

// The edits of the open file since it was loaded or last saved, as steps that can be taken back
// and made again. Typing is one step per box per stretch: keystrokes in the box that the last step
// changed join that step until the stretch ends (another box is edited, the box loses the focus,
// the display mode switches, an undo or a redo). Every other change is a step of its own.
class EditHistory {
 public:
  // Records that a box's text changed from `before` to `after`; `typing` when the user typed it.
  // A new step drops the steps that were undone.
  void Record(const FieldKey& field, std::string before, std::string after, bool hexMode,
              bool typing);
  void EndStretch() { stretchOpen_ = false; }

  // The step before the cursor taken back, or nothing when there is none; its text is given in
  // the display mode asked for.
  std::optional<FieldRestore> Undo(bool hexMode, bool isPe32Plus);
  std::optional<FieldRestore> Redo(bool hexMode, bool isPe32Plus);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Some edit is in force: undoing every step would leave none.
  bool HasPendingEdits() const { return done_ > 0; }

  // Forgets every step: a load, a close and a successful save start afresh.
  void Clear();

  const std::vector<FieldEditStep>& Steps() const { return steps_; }

 private:
  std::vector<FieldEditStep> steps_;
  std::size_t done_ = 0;  // the steps in force are steps_[0, done_)
  bool stretchOpen_ = false;
};

}  // namespace zentara
