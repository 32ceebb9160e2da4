/*
 * Builds the hex view window: a HexEditor filling the dialog, a status line for the selection, and
 * a menu bar made from a table whose items each call a member handler. Openings go through
 * ShowHexBlock or ShowBytesInHexView, which load a block into the editor's document and show the
 * window modally. The go-to, find and strings items hand their work to the edit and strings
 * windows, so AttachDialogWindows must be called before any of those items is used. Copy, the
 * offset notation and the status text all work on the editor's document.
 */
#include "app/hex_window/frm_hex.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/go_to_find/frm_edit.h"
#include "app/hex_window/hex_editor.h"
#include "app/services/clipboard_copy.h"
#include "app/services/dialogs.h"
#include "app/services/handler_boundary.h"
#include "app/strings_window/frm_strings.h"
#include "app/widgets/menu_table.h"

namespace zentara {
namespace {

constexpr QSize kHexWindowSize{760, 520};

// Each item calls its handler of the window.
using HexMenuHandler = void (TFrmHex::*)();

// Each entry names a top menu by object name and caption and lists its items with object name,
// caption, shortcut and the member handler to call.
std::vector<MenuDescription<HexMenuHandler>> HexMenuTree() {
  using F = TFrmHex;
  return {
      {"MnuEdit",
       "&Edit",
       {{"MnuItemCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), true, &F::MnuItemCopyClick},
        {"MenuItemOffset", "Go To Offset ...", QKeySequence(Qt::Key_F1), true,
         &F::MenuItemOffsetClick},
        {"MenuItemLine", "Go To Line ...", QKeySequence(Qt::Key_F2), true, &F::MenuItemLineClick},
        {"MenuItemFind", "Find ...", QKeySequence(Qt::Key_F3), true, &F::MenuItemFindClick},
        {"MenuItemNext", "Find Next", QKeySequence(Qt::Key_F4), true, &F::MenuItemNextClick}}},
      {"MnuOffDisplay",
       "&Offset Display",
       {{"MnuOffDec", "Dec", {}, true, &F::MnuOffDecClick},
        {"MnuOffHex", "Hex", {}, true, &F::MnuOffHexClick},
        {"MnuOffOct", "Oct", {}, true, &F::MnuOffOctClick}}},
      {"MnuStrings",
       "&Strings",
       {{"MnuAscii", "ASCII", QKeySequence(Qt::CTRL | Qt::Key_A), true, &F::MnuAsciiClick},
        {"MnuUnicode", "UNICODE", QKeySequence(Qt::CTRL | Qt::Key_U), true, &F::MnuUnicodeClick},
        {"Mnuboth", "ASCII && UNICODE", QKeySequence(Qt::CTRL | Qt::Key_B), true,
         &F::MnubothClick}}},
  };
}

}  // namespace

TFrmHex::TFrmHex(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TFrmHex"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  hexEditor_ = new HexEditor(this);
  layout->addWidget(hexEditor_, 1);
  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar"));
  statusBar->setSizeGripEnabled(true);
  statusPanel_ = new QLabel(QStringLiteral("Selection: "), statusBar);
  statusPanel_->setObjectName(QStringLiteral("StatusPanel"));
  statusBar->addWidget(statusPanel_, 1);
  layout->addWidget(statusBar);
  BuildMenus();
  // The state change arrives through the event queue, after the change that caused it.
  connect(hexEditor_, &HexEditor::StateChanged, this, &TFrmHex::HexEditorStateChanged,
          Qt::QueuedConnection);
  resize(kHexWindowSize);
}

void TFrmHex::BuildMenus() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("MenuHexEdit"));
  // setMenuBar places the bar above the layout's content rather than as one of its rows.
  layout()->setMenuBar(bar);
  AddMenus(*bar, HexMenuTree(),
           [this](const MenuItemDescription<HexMenuHandler>& item, QAction& action) {
             // The window's shortcuts win over the editor's own keys.
             action.setShortcutContext(Qt::WindowShortcut);
             // Adding the action to the window makes its shortcut work without the menu being
             // open.
             addAction(&action);
             connect(&action, &QAction::triggered, this, [this, handler = item.Bind] {
               // The member pointer is captured per item, and any exception from the handler is
               // shown by RunHandler over this window.
               RunHandler(dialogs_, this, [&] { (this->*handler)(); });
             });
           });
  // findChild finds these because AddMenus named the actions from the table; their order in the
  // array must follow OffsetNotation, since SetOffsetNotation compares each index with the enum
  // value.
  offsetItems_ = {findChild<QAction*>(QStringLiteral("MnuOffDec")),
                  findChild<QAction*>(QStringLiteral("MnuOffHex")),
                  findChild<QAction*>(QStringLiteral("MnuOffOct"))};
  // Hexadecimal is the starting notation: it is set on the document and its item is shown bold.
  SetOffsetNotation(OffsetNotation::Hexadecimal);
}

void TFrmHex::AttachDialogWindows(TFrmEdit& frmEdit, TFrmStrings& frmStrings) {
  frmEdit_ = &frmEdit;
  frmStrings_ = &frmStrings;
}

void TFrmHex::ShowBytesInHexView(std::unique_ptr<ByteBlock> block, std::uint64_t cursor) {
  ShowBlock(hexEditor_->Document(), std::move(block), cursor);
  hexEditor_->setFocus();
  // Focus is given before the modal showing so that keys reach the editor from the start.
  dialogs_.ShowModal(*this);
}

void TFrmHex::ShowHexBlock(HexBlock block, QWidget* messageOwner) {
  // The caption is set before the refusal check, so the title changes even when the window stays
  // closed.
  if (!block.Caption.empty()) setWindowTitle(QString::fromStdString(block.Caption));
  if (block.Refusal) {
    dialogs_.ShowMessage(messageOwner, *block.Refusal);
    return;
  }
  ShowBytesInHexView(std::move(block.Block), block.Cursor);
}

void TFrmHex::ReleaseFile() { hexEditor_->Document().ReplaceContent(nullptr); }

void TFrmHex::hideEvent(QHideEvent* event) {
  // A dialog the program never moved is centred on its parent at every showing; the place the
  // user gave it is to stay, as its size does.
  setAttribute(Qt::WA_Moved);
  QDialog::hideEvent(event);
}

void TFrmHex::HexEditorStateChanged() {
  statusPanel_->setText(QString::fromStdString(SelectionStatusText(hexEditor_->Document())));
}

void TFrmHex::MnuItemCopyClick() {
  const HexDocument& document = hexEditor_->Document();
  const std::span<const std::uint8_t> selected = document.SelectedBytes();
  if (selected.empty()) return;
  CopyToClipboard(
      dialogs_, this, 2 * std::uint64_t{selected.size()},
      [block = document.SharedBlock(), selected](CopyText& out, const JobProgress& progress) {
        // block holds the selected bytes while the copy reads them
        for (std::size_t done = 0; done < selected.size();) {
          // The selection is converted in pieces of at most kCopyStep bytes so progress can be
          // reported between them. With 10 bytes and a step of 4, the pieces would be 4, 4 and 2.
          const std::size_t piece = std::min(kCopyStep, selected.size() - done);
          out.Append(HexPairsText(selected.subspan(done, piece)));
          done += piece;
          // A false answer from progress ends the loop after the pieces appended so far.
          if (!progress(done, selected.size())) return;
        }
      });
}

void TFrmHex::MenuItemOffsetClick() { frmEdit_->ShowForMode(EditDialogMode::JumpToOffset); }
void TFrmHex::MenuItemLineClick() { frmEdit_->ShowForMode(EditDialogMode::JumpToLine); }
void TFrmHex::MenuItemFindClick() { frmEdit_->ShowForMode(EditDialogMode::Search); }
void TFrmHex::MenuItemNextClick() { frmEdit_->FindNext(); }

void TFrmHex::MnuOffDecClick() { SetOffsetNotation(OffsetNotation::Decimal); }
void TFrmHex::MnuOffHexClick() { SetOffsetNotation(OffsetNotation::Hexadecimal); }
void TFrmHex::MnuOffOctClick() { SetOffsetNotation(OffsetNotation::Octal); }

void TFrmHex::SetOffsetNotation(OffsetNotation notation) {
  hexEditor_->Document().SetOffsetDisplay(notation);
  for (std::size_t i = 0; i < offsetItems_.size(); ++i) {
    QFont font = offsetItems_[i]->font();
    // Index i stands for the notation with the same underlying value, so exactly one item is bold
    // at a time.
    font.setBold(i == static_cast<std::size_t>(notation));
    offsetItems_[i]->setFont(font);
  }
}

void TFrmHex::MnuAsciiClick() { ShowStrings(StringsKind::Ascii); }
void TFrmHex::MnuUnicodeClick() { ShowStrings(StringsKind::Unicode); }
void TFrmHex::MnubothClick() { ShowStrings(StringsKind::Both); }

void TFrmHex::ShowStrings(StringsKind kind) {
  const HexDocument& document = hexEditor_->Document();
  // Without a block there is nothing to scan, and the strings window is not opened.
  if (document.Block() == nullptr) return;
  frmStrings_->ShowStrings(document.SharedBlock(), document.Bytes(), kind);
}

}  // namespace zentara
