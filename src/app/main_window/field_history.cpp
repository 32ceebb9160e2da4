/*
 * Turns each text change of a watched FieldEdit into a step of the EditHistory, and puts texts
 * back on undo and redo. Watch keeps a map from each box to its key and its last known text.
 * BoxChanged compares the box's current text with that copy, updates the copy, and records a step
 * unless a Pause is held or no image is loaded. Restore finds the box by its key and writes the
 * text under a Pause, through the change reaction when the box has one. Losing focus on any
 * watched box ends the current stretch.
 */
#include "app/main_window/field_history.h"

#include <QAction>
#include <QEvent>
#include <algorithm>
#include <utility>

#include "app/main_window/field_edit.h"
#include "app/main_window/field_reactions.h"
#include "app/main_window/loaded_file.h"
#include "app/widgets/field_focus.h"

namespace zentara {

FieldHistory::FieldHistory(FieldReactions& reactions, const QAction& hexView,
                           const LoadedFile& file, QObject* parent)
    : QObject(parent), reactions_(reactions), hexView_(hexView), file_(file) {}

bool FieldHistory::HexMode() const { return hexView_.isChecked(); }

void FieldHistory::Watch(FieldEdit& box, const FieldKey& key) {
  // The text taken here is the "before" of the box's first recorded change.
  boxes_[&box] = {key, box.text()};
  connect(&box, &QLineEdit::textChanged, this, [this, &box] { BoxChanged(box); });
  box.installEventFilter(this);
}

void FieldHistory::ForgetSections() {
  // Only entries whose key names a section go; header boxes stay watched. ReleaseFile calls this
  // before it deletes the section pages, so no entry outlives its box.
  std::erase_if(boxes_, [](const auto& entry) { return entry.second.Key.Section.has_value(); });
}

void FieldHistory::BoxChanged(FieldEdit& box) {
  const auto watched = boxes_.find(&box);
  if (watched == boxes_.end()) return;
  // Read from the box, not from the signal: a change reaction may have rewritten the text (the
  // refill of an emptied box) before this slot hears of the first change.
  const QString now = box.text();
  // Equal text makes no step. This also absorbs the second signal that comes after a reaction has
  // refilled an emptied box.
  if (now == watched->second.Text) return;
  // The copy is updated even while paused or with no image. The next user change then has the
  // program's text as its "before".
  const QString before = std::exchange(watched->second.Text, now);
  if (paused_ > 0 || !file_.Image) return;
  // Whether a user input event is running, and the display mode, go with the step; how they are
  // used is up to EditHistory.
  history_.Record(watched->second.Key, before.toStdString(), now.toStdString(), HexMode(),
                  box.UserEditing());
  emit Changed();
}

bool FieldHistory::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed, never consumed: the box still gets its FocusOut.
  if (event->type() == QEvent::FocusOut) history_.EndStretch();
  return QObject::eventFilter(watched, event);
}

void FieldHistory::Restore(const FieldRestore& restore) {
  // A linear search by key; a key whose box was forgotten (a released section) finds nothing and
  // the undo does nothing visible.
  const auto box = std::find_if(boxes_.begin(), boxes_.end(), [&](const auto& entry) {
    return entry.second.Key == restore.Field;
  });
  if (box == boxes_.end()) return;
  FieldEdit& edit = *box->first;
  {
    // Held only around the write, so the restore itself is no new step, while Changed below is
    // still emitted.
    const Pause pause(*this);
    const QString text = QString::fromStdString(restore.Text);
    // Going through the reaction keeps the ticks or the date label in step, even when the restored
    // text equals the current one.
    if (reactions_.HasChangeReaction(edit)) {
      reactions_.WriteBoxWithReaction(edit, text);
    } else {
      edit.setText(text);
    }
  }
  emit Changed();
  PointOutField(edit);
}

void FieldHistory::Undo() {
  // Without an image this is false; the history receives it as it is.
  const bool pe32Plus = file_.Image && file_.Image->IsPe32Plus;
  if (const auto restore = history_.Undo(HexMode(), pe32Plus)) Restore(*restore);
}

void FieldHistory::Redo() {
  const bool pe32Plus = file_.Image && file_.Image->IsPe32Plus;
  if (const auto restore = history_.Redo(HexMode(), pe32Plus)) Restore(*restore);
}

void FieldHistory::EndStretch() { history_.EndStretch(); }

void FieldHistory::Clear() {
  history_.Clear();
  emit Changed();
}

}  // namespace zentara
