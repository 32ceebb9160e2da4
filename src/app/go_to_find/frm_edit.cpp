/*
 * Builds and runs the hex view's go-to and find dialog: an input line, OK and Close buttons, and
 * three search kinds that are visible only in search mode. ShowForMode stores the mode and shows
 * the dialog modally. OK, or FindNext without showing the dialog, dispatches on the stored mode to
 * a search, an offset jump or a line jump on the hex editor's document. A search is prepared, run
 * as a job behind a progress wait, then reported. Any message keeps the dialog open; otherwise
 * accept closes it. searchState_ carries over from one search to the next.
 */
#include "app/go_to_find/frm_edit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>
#include <variant>

#include "app/hex_window/hex_editor.h"
#include "app/services/dialogs.h"
#include "app/services/handler_boundary.h"
#include "app/services/job_progress.h"
#include "jobs/job.h"
#include "platform/search_code_pages.h"

namespace zentara {
namespace {

// The longest text the input line takes.
constexpr int kInputMaxLength = 32768;
constexpr int kWidth = 420;

QRadioButton* NewRadioButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QPushButton* NewButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

TFrmEdit::TFrmEdit(Dialogs& dialogs, HexEditor& hexEditor, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), hexEditor_(hexEditor) {
  setObjectName(QStringLiteral("TFrmEdit"));
  UseBoxFrame(*this);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 8, 10, 8);
  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  grid->addWidget(label1_, 0, 0, 1, 3);
  edit1_ = new QLineEdit(this);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  edit1_->setMaxLength(kInputMaxLength);
  grid->addWidget(edit1_, 1, 0);
  QPushButton* butOk = NewButton("ButOk", "&OK", this);
  butOk->setDefault(true);
  grid->addWidget(butOk, 1, 1);
  QPushButton* butClose = NewButton("ButClose", "&Close", this);
  grid->addWidget(butClose, 1, 2);

  searchKinds_ = new QWidget(this);
  auto* kinds = new QVBoxLayout(searchKinds_);
  kinds->setContentsMargins(0, 4, 0, 0);
  radioButtonHex_ = NewRadioButton("RadioButtonHex", "Hexadecimal search", searchKinds_);
  radioButtonTextS_ = NewRadioButton("RadioButtonTextS", "Text (Sensitive)", searchKinds_);
  radioButtonTextI_ = NewRadioButton("RadioButtonTextI", "Text (Insensitive)", searchKinds_);
  // Case-insensitive text is checked at construction; the choice then stays from one use of the
  // dialog to the next.
  radioButtonTextI_->setChecked(true);
  for (QRadioButton* button : {radioButtonHex_, radioButtonTextS_, radioButtonTextI_}) {
    kinds->addWidget(button);
  }
  grid->addWidget(searchKinds_, 2, 0, 1, 3, Qt::AlignTop);
  grid->setRowStretch(2, 1);

  connect(butOk, &QPushButton::clicked, this,
          [this] { RunHandler(dialogs_, MessageOwner(), [this] { ButOkClick(); }); });
  connect(butClose, &QPushButton::clicked, this, [this] { ButCloseClick(); });
  // The starting height is that of search mode; ShowForMode fixes the height for each mode before
  // every showing.
  resize(kWidth, EditDialogSetupFor(EditDialogMode::Search).Height);
}

// While the dialog is hidden, as when FindNext runs, messages attach to the hex editor's window
// instead.
QWidget* TFrmEdit::MessageOwner() { return isVisible() ? this : hexEditor_.window(); }

void TFrmEdit::ShowForMode(EditDialogMode mode) {
  editDialogMode_ = mode;
  const EditDialogSetup& setup = EditDialogSetupFor(mode);
  setWindowTitle(QString::fromLatin1(setup.Caption));
  label1_->setText(QString::fromLatin1(setup.Prompt));
  searchKinds_->setVisible(mode == EditDialogMode::Search);
  setFixedHeight(setup.Height);
  edit1_->setFocus();
  edit1_->selectAll();
  dialogs_.ShowModal(*this);
}

void TFrmEdit::FindNext() {
  // Search mode is forced so that a go-to used last does not make Find Next jump again; the text
  // and kind are whatever the dialog last held.
  editDialogMode_ = EditDialogMode::Search;
  ButOkClick();
}

SearchKind TFrmEdit::CheckedSearchKind() const {
  // The checks are read in this order; if neither of the first two is checked, the result is
  // case-sensitive text.
  if (radioButtonTextI_->isChecked()) return SearchKind::TextInsensitive;
  if (radioButtonHex_->isChecked()) return SearchKind::Hexadecimal;
  return SearchKind::TextSensitive;
}

void TFrmEdit::ButOkClick() {
  HexDocument& document = hexEditor_.Document();
  const std::string text = edit1_->text().toStdString();
  std::optional<UserMessage> message;
  if (editDialogMode_ == EditDialogMode::Search) {
    std::variant<HexSearch, UserMessage> prepared =
        PrepareSearch(document, text, CheckedSearchKind(), searchState_, SystemSearchCodePages());
    if (const HexSearch* search = std::get_if<HexSearch>(&prepared)) {
      const std::optional<std::int64_t> found = FindWithProgress(*search);
      if (!found) return;  // cancelled: the cursor stays where it was and nothing is said
      message = ShowSearchResult(document, searchState_, *search, *found);
    } else {
      message = std::get<UserMessage>(std::move(prepared));
    }
  } else if (editDialogMode_ == EditDialogMode::JumpToOffset) {
    GoToOffset(document, text);  // its errors go to the application's error report
  } else {
    GoToLine(document, text);
  }
  if (message) {
    dialogs_.ShowMessage(MessageOwner(), *message);
    return;  // the dialog stays open so that the text can be corrected
  }
  accept();
}

std::optional<std::int64_t> TFrmEdit::FindWithProgress(const HexSearch& search) {
  // The lambda captures the search by value, so the job holds its own copy while it runs.
  Job<std::optional<std::int64_t>> find(
      [search](const JobProgress& progress) { return FindMatch(search, progress); });
  const bool finished = WaitWithProgress(
      MessageOwner(), QString::fromLatin1(EditDialogSetupFor(editDialogMode_).Caption),
      QStringLiteral("Searching..."), find);
  // The job's result is taken whether or not the wait finished; an unfinished wait then discards
  // it and reports nothing.
  std::optional<std::int64_t> found = find.Take();
  if (!finished) return std::nullopt;
  return found;
}

void TFrmEdit::ButCloseClick() { close(); }

}  // namespace zentara
