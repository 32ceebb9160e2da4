/*
 * Shows two hex editors side by side in a grid, A in column 0 and B in column 1, each under a
 * caption label. ShowSideBySide loads each side's block into its editor, puts the cursor at the
 * block's cursor and selects up to the side's Last byte. It then shows the dialog modally through
 * Dialogs and empties both documents once it returns. A side with a refusal or no block shows only
 * its caption text over an empty view.
 */
#include "app/compare_window/frm_compare_bytes.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <limits>

#include "app/hex_window/hex_editor.h"
#include "app/services/dialogs.h"

namespace zentara {
namespace {

constexpr QSize kCompareBytesWindowSize{1280, 520};
// Used both in the widgets' object names and as the caption prefix, as in "A: ".
constexpr std::array<const char*, 2> kSideNames{"A", "B"};

}  // namespace

TFrmCompareBytes::TFrmCompareBytes(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TFrmCompareBytes"));
  setWindowTitle(QStringLiteral("Compare Bytes"));
  auto* layout = new QGridLayout(this);
  for (std::size_t side = 0; side < editors_.size(); ++side) {
    const QString name = QString::fromLatin1(kSideNames[side]);
    captions_[side] = new QLabel(this);
    captions_[side]->setObjectName(QStringLiteral("LabelBytes") + name);
    captions_[side]->setTextFormat(Qt::PlainText);
    editors_[side] = new HexEditor(this);
    editors_[side]->setObjectName(QStringLiteral("HexEditor") + name);
    const int column = static_cast<int>(side);
    layout->addWidget(captions_[side], 0, column);
    layout->addWidget(editors_[side], 1, column);
  }
  // Row 1 takes the spare height, so the editors grow while the captions keep their height.
  layout->setRowStretch(1, 1);
  resize(kCompareBytesWindowSize);
}

void TFrmCompareBytes::ShowSideBySide(std::array<ComparedBytes, 2> sides) {
  for (std::size_t side = 0; side < sides.size(); ++side) {
    HexBlock& opening = sides[side].Opening;
    HexDocument& document = editors_[side]->Document();
    const QString name = QString::fromLatin1(kSideNames[side]) + QStringLiteral(": ");
    // A refusal's text takes precedence over the caption, and the view is emptied so it shows
    // nothing from an earlier showing.
    if (opening.Refusal || !opening.Block) {
      captions_[side]->setText(name + QString::fromStdString(
                                          opening.Refusal ? opening.Refusal->Text : opening.Caption));
      document.ReplaceContent(nullptr);
      continue;
    }
    captions_[side]->setText(name + QString::fromStdString(opening.Caption));
    ShowBlock(document, std::move(opening.Block), opening.Cursor);
    // Last is clamped to the document's last byte. The selection is extended only when the range
    // reaches past the cursor, so a one-byte difference shows just the cursor.
    const std::uint64_t last = std::min(sides[side].Last, document.GetDataSize() - 1);
    if (last > opening.Cursor) {
      // SetSelEnd takes a signed value, so the end is capped at the largest std::int64_t before
      // the cast.
      document.SetSelEnd(static_cast<std::int64_t>(
          std::min<std::uint64_t>(last, std::numeric_limits<std::int64_t>::max())));
    }
  }
  editors_[0]->setFocus();
  // Blocks until the dialog closes; the documents are emptied only after that.
  dialogs_.ShowModal(*this);
  // A mapped file stays in use while a view holds it.
  for (HexEditor* editor : editors_) editor->Document().ReplaceContent(nullptr);
}

}  // namespace zentara
