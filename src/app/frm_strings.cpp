/*
 * Shows the found strings in a fixed-width, non-wrapping text view that fills the dialog without
 * margins. ShowStrings fills the view, shows the dialog modally through Dialogs, then clears the
 * view, so the window holds no text while hidden.
 */
#include "app/frm_strings.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/dialogs.h"

namespace zentara {
namespace {

constexpr QSize kInitialSize{520, 440};

}  // namespace

TFrmStrings::TFrmStrings(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TFrmStrings"));
  setWindowTitle(QStringLiteral("Strings"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  memoStrings_ = new QPlainTextEdit(this);
  memoStrings_->setObjectName(QStringLiteral("MemoStrings"));
  memoStrings_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memoStrings_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoStrings_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(memoStrings_);
  resize(kInitialSize);
}

void TFrmStrings::ShowStrings(const std::string& lines) {
  // One line a string: the last line feed ends the last line and opens no empty one.
  const std::string_view text =
      lines.empty() ? std::string_view() : std::string_view(lines).substr(0, lines.size() - 1);
  // Decoded as Latin-1, so each byte becomes exactly one character.
  memoStrings_->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  dialogs_.ShowModal(*this);
  // Runs only after the modal showing returns.
  memoStrings_->clear();
}

}  // namespace zentara
