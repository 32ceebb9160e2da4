#pragma once

#include <QObject>
#include <QString>
#include <unordered_map>

#include "fields/edit_history.h"

class QAction;

namespace zentara {

class FieldEdit;
class FieldReactions;
struct LoadedFile;

// Undo and redo for the boxes of the main window: every change of a watched box's text is a step
// of the EditHistory unless the program itself is rewriting the boxes (a load, a conversion, a
// close, an undo), and an undo or a redo puts a box's text back with its change reaction.
class FieldHistory final : public QObject {
  Q_OBJECT

 public:
  // `hexView` is Convert > Hex, whose check mark is the display mode the texts are in.
  FieldHistory(FieldReactions& reactions, const QAction& hexView, const LoadedFile& file,
               QObject* parent);

  void Watch(FieldEdit& box, const FieldKey& key);
  // The section pages are about to go with the file.
  void ForgetSections();

  // While one is held, changes of the boxes are the program's own and no steps.
  class Pause {
   public:
    explicit Pause(FieldHistory& history) : history_(history) { ++history_.paused_; }
    ~Pause() { --history_.paused_; }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    FieldHistory& history_;
  };

  // Puts back the box of the step before (after) the cursor and shows it to the user.
  void Undo();
  void Redo();
  void EndStretch();
  void Clear();

  const EditHistory& History() const { return history_; }

 signals:
  // A step was made, taken back, made again, or the history was cleared.
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Watched {
    FieldKey Key;
    QString Text;  // the text as it was after its last change
  };

  void BoxChanged(FieldEdit& box);
  void Restore(const FieldRestore& restore);
  bool HexMode() const;

  FieldReactions& reactions_;
  const QAction& hexView_;
  const LoadedFile& file_;
  EditHistory history_;
  std::unordered_map<FieldEdit*, Watched> boxes_;
  int paused_ = 0;
};

}  // namespace zentara
