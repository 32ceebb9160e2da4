#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

#include "hexview/hex_block.h"
#include "hexview/hex_document.h"
#include "hexview/strings_extract.h"

class QAction;
class QLabel;

namespace zentara {

class Dialogs;
class HexEditor;
class TFrmEdit;
class TFrmStrings;

// The hex view of a section body or of the entry point's bytes. Created once at start-up and
// reused for every showing: its content, offset notation, size and place stay between openings.
class TFrmHex final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmHex(Dialogs& dialogs, QWidget* parent = nullptr);

  // The go-to and find dialog and the strings window, which start-up creates after this one.
  void AttachDialogWindows(TFrmEdit& frmEdit, TFrmStrings& frmStrings);

  HexEditor& Editor() const { return *hexEditor_; }

  // Makes the block the whole content of the view, cursor on the given byte and nothing selected,
  // and shows the window modally until the user closes it. An empty block throws
  // "Invalid SelStart" before the window is shown.
  void ShowBytesInHexView(std::unique_ptr<ByteBlock> block, std::uint64_t cursor = 0);
  // Captions the window and shows what an opening read, or tells (over `messageOwner`) why the
  // window stays closed.
  void ShowHexBlock(HexBlock block, QWidget* messageOwner);
  // Lets go of the block when the main window closes its file, which a mapping would keep in use
  // (a mapped file cannot even be deleted on Windows). The window is hidden then and every opening
  // replaces its content, so the user sees no difference.
  void ReleaseFile();

  // Event handlers.
  void HexEditorStateChanged();
  void MnuItemCopyClick();
  void MenuItemOffsetClick();
  void MenuItemLineClick();
  void MenuItemFindClick();
  void MenuItemNextClick();
  void MnuOffDecClick();
  void MnuOffHexClick();
  void MnuOffOctClick();
  void MnuAsciiClick();
  void MnuUnicodeClick();
  void MnubothClick();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildMenus();
  // The notation of the offset column; its item becomes the menu's default item (bold).
  void SetOffsetNotation(OffsetNotation notation);
  void ShowStrings(StringsKind kind);

  Dialogs& dialogs_;
  TFrmEdit* frmEdit_ = nullptr;
  TFrmStrings* frmStrings_ = nullptr;
  HexEditor* hexEditor_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  // The offset-display items, in the order of OffsetNotation.
  std::array<QAction*, 3> offsetItems_{};
};

}  // namespace zentara
