#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "hexview/go_to_find.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zentara {

class Dialogs;
class HexEditor;

// The go-to and find dialog of the hex view. Created once at start-up and reused: its text, its
// search kind and the search state stay from one use to the next.
class TFrmEdit final : public QDialog {
  Q_OBJECT

 public:
  TFrmEdit(Dialogs& dialogs, HexEditor& hexEditor, QWidget* parent = nullptr);

  // Sets the mode, caption, height and prompt, and shows the dialog modally.
  void ShowForMode(EditDialogMode mode);
  // Find Next: the last search again with the dialog's text and kind, the dialog not shown.
  void FindNext();

  // Event handlers.
  void ButOkClick();
  void ButCloseClick();

 private:
  SearchKind CheckedSearchKind() const;
  // The looking of a search, as a job that shows its progress once it outlasts the quiet time: the
  // match or -1, nothing when the user cancelled.
  std::optional<std::int64_t> FindWithProgress(const HexSearch& search);
  // Message boxes belong to the dialog while it is shown, else to the hex view window.
  QWidget* MessageOwner();

  Dialogs& dialogs_;
  HexEditor& hexEditor_;
  EditDialogMode editDialogMode_ = EditDialogMode::Search;
  SearchState searchState_;
  QLabel* label1_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QWidget* searchKinds_ = nullptr;
  QRadioButton* radioButtonHex_ = nullptr;
  QRadioButton* radioButtonTextS_ = nullptr;
  QRadioButton* radioButtonTextI_ = nullptr;
};

}  // namespace zentara
