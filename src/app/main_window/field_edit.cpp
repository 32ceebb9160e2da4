#include "app/main_window/field_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QValidator>
#include <memory>

namespace zentara {
namespace {

// The keys of the window's Undo and Redo, which a line edit would otherwise take for its own.
bool IsHistoryKey(const QKeyEvent& key) {
  const QKeySequence pressed(key.keyCombination());
  return key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo) ||
         pressed == QKeySequence(Qt::CTRL | Qt::Key_Y) ||
         pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

}  // namespace

// Refuses a user edit that makes the text longer than the limit (and longer than it was: a text
// that the program made longer may still be shortened or edited in place).
class FieldEdit::TypingLimitValidator final : public QValidator {
 public:
  explicit TypingLimitValidator(FieldEdit& edit) : QValidator(&edit), edit_(edit) {}

  State validate(QString& input, int&) const override {
    const bool grows = input.size() > edit_.typingLimit_ && input.size() > edit_.committedLength_;
    return edit_.userEditing_ && grows ? Invalid : Acceptable;
  }

 private:
  FieldEdit& edit_;
};

FieldEdit::FieldEdit(int typingLimit, QWidget* parent)
    : QLineEdit(parent), typingLimit_(typingLimit) {
  setValidator(new TypingLimitValidator(*this));
  connect(this, &QLineEdit::textChanged, this,
          [this](const QString& text) { committedLength_ = static_cast<int>(text.size()); });
}

bool FieldEdit::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Left to the window's shortcuts.
      if (IsHistoryKey(static_cast<QKeyEvent&>(*event))) return false;
      return QLineEdit::event(event);
    case QEvent::KeyPress:
      if (IsHistoryKey(static_cast<QKeyEvent&>(*event))) return true;
      [[fallthrough]];
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease: {
      const bool outer = userEditing_;
      userEditing_ = true;
      const bool handled = QLineEdit::event(event);
      userEditing_ = outer;
      return handled;
    }
    default:
      return QLineEdit::event(event);
  }
}

void FieldEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The menu runs here, not deferred, so that its Paste counts as the user's edit.
  const std::unique_ptr<QMenu> menu(createStandardContextMenu());
  for (const char* own : {"edit-undo", "edit-redo"}) {
    if (auto* action = menu->findChild<QAction*>(QString::fromLatin1(own))) {
      menu->removeAction(action);
    }
  }
  userEditing_ = true;
  menu->exec(event->globalPos());
  userEditing_ = false;
}

}  // namespace zentara
