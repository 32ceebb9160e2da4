#pragma once

#include <QLineEdit>

namespace zentara {

// The edit box of a header field. Its length limit holds for typing and pasting only: text the
// program puts in (a conversion can make a value longer) is always shown whole. Undo and redo are
// the window's, over every box: the box keeps no history of its own.
class FieldEdit final : public QLineEdit {
  Q_OBJECT

 public:
  FieldEdit(int typingLimit, QWidget* parent);

  // True while an input event of the user is changing the text.
  bool UserEditing() const { return userEditing_; }

 protected:
  bool event(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  class TypingLimitValidator;

  int typingLimit_;
  // Raised while an input event of the user is being handled.
  bool userEditing_ = false;
  int committedLength_ = 0;
};

}  // namespace zentara
