/*
 * Tests EditHistory through Boxes, which keeps the texts of three fields and records every change
 * as the window would. Typed keystrokes are grouped into stretches that EndStretch closes; changes
 * the program makes are steps of their own. Convert flips every text between hex and decimal and
 * records nothing. Undo and Redo pass the current mode and write back the text the history
 * returns, so steps recorded in one mode come back converted to the other. Each sequence case
 * replays actions, then compares the three texts and the undo and redo flags.
 */
#include "fields/edit_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fields/field_table.h"

namespace zentara {
namespace {

// Finds a header row's index by its control name; a missing name throws while the constants below
// are initialised, before any test runs.
std::size_t Row(const char* control) {
  const auto table = HeaderFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].ControlName == control) return i;
  }
  throw std::logic_error(control);
}

const FieldKey kMachine = FieldKey::Header(Row("EdMachine"));
const FieldKey kImageBase = FieldKey::Header(Row("EdImageBase"));
const FieldKey kFirstVirtualSize = FieldKey::SectionBox(0, 0);

// A user at the boxes: each action changes the boxes' texts and tells the history as the window
// does; Undo and Redo put back what the history returns.
class Boxes {
 public:
  // The starting texts are hex, matching hex_ = true.
  Boxes() {
    texts_[kMachine] = "014C";
    texts_[kImageBase] = "00400000";
    texts_[kFirstVirtualSize] = "00001000";
  }

  // Keystrokes in one box: each character is a change of its own.
  Boxes& Type(const FieldKey& field, const std::string& text) {
    // Records clearing the box first and then each prefix. For "8664" that is "", "8", "86", "866"
    // and "8664", all in one stretch.
    Change(field, "", true);
    for (std::size_t n = 1; n <= text.size(); ++n) Change(field, text.substr(0, n), true);
    history_.EndStretch();  // the box loses the focus
    return *this;
  }
  // Keystrokes without leaving the box.
  Boxes& Keys(const FieldKey& field, const std::string& text) {
    Change(field, text, true);
    return *this;
  }
  // A change that the program makes for the user: a tick's new number.
  Boxes& Tick(const FieldKey& field, const std::string& text) {
    Change(field, text, false);
    return *this;
  }
  // Convert > Hex on every box.
  Boxes& Convert() {
    // Ends the current stretch before changing the mode, so keys typed after a Convert start a new
    // step.
    history_.EndStretch();
    // TextInMode gets the current mode and its opposite, and texts it cannot read come back
    // unchanged.
    for (auto& [field, text] : texts_) text = TextInMode(field, text, hex_, !hex_, false);
    hex_ = !hex_;
    return *this;
  }
  Boxes& Undo() {
    // The current mode lets the history return the text in the boxes' present form; nullopt, as
    // when there is nothing to undo, changes nothing.
    Put(history_.Undo(hex_, false));
    return *this;
  }
  Boxes& Redo() {
    Put(history_.Redo(hex_, false));
    return *this;
  }

  const std::string& Text(const FieldKey& field) { return texts_[field]; }
  const EditHistory& History() const { return history_; }

 private:
  struct KeyOrder {
    // Keys sort by section, then index. Header keys have no section, take the largest size_t and
    // so sort after every section box.
    bool operator()(const FieldKey& a, const FieldKey& b) const {
      return std::pair(a.Section.value_or(~std::size_t{0}), a.Index) <
             std::pair(b.Section.value_or(~std::size_t{0}), b.Index);
    }
  };

  void Change(const FieldKey& field, const std::string& text, bool typing) {
    // The old text, the new text, the mode and whether this is typing all go to the history.
    history_.Record(field, texts_[field], text, hex_, typing);
    texts_[field] = text;
  }
  void Put(const std::optional<FieldRestore>& restore) {
    if (restore) texts_[restore->Field] = restore->Text;
  }

  EditHistory history_;
  std::map<FieldKey, std::string, KeyOrder> texts_;
  bool hex_ = true;
};

struct SequenceCase {
  const char* Name;
  std::function<void(Boxes&)> Play;
  std::string Machine, ImageBase, VirtualSize;
  bool CanUndo, CanRedo;
};

class EditHistorySequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(EditHistorySequences, LeaveTheBoxesAsTheRemainingStepsMadeThem) {
  Boxes boxes;
  GetParam().Play(boxes);
  EXPECT_EQ(boxes.Text(kMachine), GetParam().Machine);
  EXPECT_EQ(boxes.Text(kImageBase), GetParam().ImageBase);
  EXPECT_EQ(boxes.Text(kFirstVirtualSize), GetParam().VirtualSize);
  EXPECT_EQ(boxes.History().CanUndo(), GetParam().CanUndo);
  EXPECT_EQ(boxes.History().CanRedo(), GetParam().CanRedo);
  // HasPendingEdits is expected to follow CanUndo in every case.
  EXPECT_EQ(boxes.History().HasPendingEdits(), GetParam().CanUndo);
}

// Each case lists Machine, ImageBase and VirtualSize after playing, then CanUndo and CanRedo.
// After a Convert into decimal, 0x400000 shows as 4194304 and 0x1000 as 4096. Converting back to
// hex and redoing gives the step's text exactly as typed, "ff" rather than "00FF". "12G" cannot be
// converted, so undo returns it unchanged. Typing a box back to its starting text within one
// stretch leaves no step.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditHistorySequences,
    ::testing::Values(
        SequenceCase{"typing_is_one_step", [](Boxes& b) { b.Type(kMachine, "8664").Undo(); },
                     "014C", "00400000", "00001000", false, true},
        SequenceCase{"redo_puts_the_whole_stretch_back",
                     [](Boxes& b) { b.Type(kMachine, "8664").Undo().Redo(); }, "8664", "00400000",
                     "00001000", true, false},
        SequenceCase{"a_stretch_per_box",
                     [](Boxes& b) { b.Type(kMachine, "8664").Type(kImageBase, "10000000").Undo(); },
                     "8664", "00400000", "00001000", true, true},
        SequenceCase{"coming_back_to_a_box_is_a_new_stretch",
                     [](Boxes& b) { b.Type(kMachine, "8664").Type(kMachine, "01C4").Undo(); },
                     "8664", "00400000", "00001000", true, true},
        SequenceCase{"undo_everything",
                     [](Boxes& b) {
                       // Two stretches in two boxes take two undos, and both boxes return to their
                       // starting texts.
                       b.Type(kMachine, "8664").Type(kFirstVirtualSize, "2000").Undo().Undo();
                     },
                     "014C", "00400000", "00001000", false, true},
        SequenceCase{"undo_past_the_first_step_does_nothing",
                     [](Boxes& b) { b.Type(kMachine, "8664").Undo().Undo().Redo(); }, "8664",
                     "00400000", "00001000", true, false},
        SequenceCase{"a_new_edit_drops_what_was_undone",
                     [](Boxes& b) { b.Type(kMachine, "8664").Undo().Type(kImageBase, "1").Redo(); },
                     "014C", "1", "00001000", true, false},
        SequenceCase{"typed_back_to_its_start_leaves_no_step",
                     [](Boxes& b) { b.Keys(kMachine, "014").Keys(kMachine, "014C"); }, "014C",
                     "00400000", "00001000", false, false},
        SequenceCase{
            "each_tick_is_a_step",
            [](Boxes& b) {
              // Each tick is its own step, so one undo takes back only the second tick and
              // 00003000 remains.
              b.Tick(kFirstVirtualSize, "00003000").Tick(kFirstVirtualSize, "00007000").Undo();
            },
            "014C", "00400000", "00003000", true, true},
        SequenceCase{"a_tick_ends_the_stretch",
                     [](Boxes& b) {
                       // The tick closes the keystroke stretch before it, and the keys after it
                       // open a new one.
                       b.Keys(kFirstVirtualSize, "1")
                           .Tick(kFirstVirtualSize, "3")
                           .Keys(kFirstVirtualSize, "37");
                       // Only the "37" stretch is undone, leaving the tick's "3".
                       b.Undo();
                     },
                     "014C", "00400000", "3", true, true},
        SequenceCase{"undo_after_convert_gives_the_decimal_text",
                     [](Boxes& b) { b.Type(kMachine, "8664").Convert().Undo(); }, "332", "4194304",
                     "4096", false, true},
        SequenceCase{"redo_after_convert_gives_the_decimal_text",
                     [](Boxes& b) { b.Type(kMachine, "ff").Convert().Undo().Redo(); }, "255",
                     "4194304", "4096", true, false},
        SequenceCase{"redo_in_the_mode_of_the_step_gives_its_very_text",
                     [](Boxes& b) { b.Type(kMachine, "ff").Convert().Undo().Convert().Redo(); },
                     "ff", "00400000", "00001000", true, false},
        SequenceCase{
            "an_unreadable_text_comes_back_as_it_was",
            [](Boxes& b) { b.Type(kMachine, "12G").Type(kMachine, "12").Convert().Undo(); }, "12G",
            "4194304", "4096", true, true},
        SequenceCase{"convert_ends_the_stretch",
                     [](Boxes& b) { b.Keys(kMachine, "1").Convert().Keys(kMachine, "12").Undo(); },
                     "1", "4194304", "4096", true, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(EditHistory, ClearForgetsEveryStep) {
  EditHistory history;
  history.Record(kMachine, "014C", "8664", true, true);
  history.Record(kImageBase, "0", "1", true, false);
  // After this undo, the history holds both an undo step and a redo step, and Clear must drop
  // both.
  history.Undo(true, false);
  history.Clear();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_TRUE(history.Steps().empty());
}

// The unsigned 64-bit values of a PE32+ image keep their unsigned decimal text, as the
// conversion writes it.
TEST(EditHistory, TextInModeConvertsAsTheConversionPassDoes) {
  // With the unsigned flag, all ones reads as 18446744073709551615; without it, as -1. Decimal to
  // hex pads by class, so 332 gives 014C and 3 gives 00000003. Empty text stays empty, and the
  // unreadable "x" comes back unchanged.
  EXPECT_EQ(TextInMode(kImageBase, "FFFFFFFFFFFFFFFF", true, false, true), "18446744073709551615");
  EXPECT_EQ(TextInMode(kImageBase, "FFFFFFFFFFFFFFFF", true, false, false), "-1");
  EXPECT_EQ(TextInMode(kMachine, "332", false, true, false), "014C");
  EXPECT_EQ(TextInMode(kFirstVirtualSize, "3", false, true, false), "00000003");
  EXPECT_EQ(TextInMode(kMachine, "", false, true, false), "");
  EXPECT_EQ(TextInMode(kMachine, "x", true, true, false), "x");
}

}  // namespace
}  // namespace zentara
