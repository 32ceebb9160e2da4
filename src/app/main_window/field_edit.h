#pragma once

#include <QLineEdit>

namespace zentara {

// The edit box of a header field. Its length limit holds for typing and pasting only: text the
// program puts in (a conversion can make a value longer) is always shown whole.
class FieldEdit final : public QLineEdit {
  Q_OBJECT

 public:
  FieldEdit(int typingLimit, QWidget* parent);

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
