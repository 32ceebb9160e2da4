/*
 * Opens the hex window on bytes read from the open file: either the raw body of the section whose
 * tab is in front, or the bytes at the entry point's file offset. Both handlers gather the texts
 * the user sees, leave the reading to ReadSectionBodyBlock or ReadEntryPointBlock, and pass the
 * resulting block to OpenHexBlock. OpenHexBlock captions the window and then either shows the
 * bytes or shows the refusal message.
 */
#include <QPushButton>

#include "app/dialogs.h"
#include "app/field_edit.h"
#include "app/field_widgets.h"
#include "app/frm_hex.h"
#include "app/frm_view.h"
#include "app/section_pages.h"
#include "hexview/hex_block.h"

namespace zentara {
namespace {

// These are indexes into a section page's Boxes, found from the header field each box shows.
constexpr std::size_t kSizeOfRawDataBox = SectionBoxOf(HeaderField::SizeOfRawData);
constexpr std::size_t kPointerToRawDataBox = SectionBoxOf(HeaderField::PointerToRawData);

// Captions the hex window and shows the block, or tells why it stays closed.
void OpenHexBlock(Dialogs& dialogs, QWidget* owner, TFrmHex& frmHex, HexBlock block) {
  if (!block.Caption.empty()) frmHex.setWindowTitle(QString::fromStdString(block.Caption));
  if (block.Refusal) {
    dialogs.ShowMessage(owner, *block.Refusal);
    return;
  }
  frmHex.ShowBytesInHexView(std::move(block.Block));
}

}  // namespace

void TFrmView::ButViewClick() {
  if (!fileStream_) return;
  SectionBodyRequest request;
  // With no section pages the request is still passed on, with HasSectionPages false and the other
  // fields left empty.
  request.HasSectionPages = pageControl3_->count() > 0;
  if (request.HasSectionPages) {
    const int front = pageControl3_->currentIndex();
    const SectionPage& page = Section(front);  // the pages stand in tab order
    request.TabCaption = pageControl3_->Caption(front).toStdString();
    request.SizeText = WidgetText(*page.Boxes[kSizeOfRawDataBox]).toStdString();
    request.PointerText = WidgetText(*page.Boxes[kPointerToRawDataBox]).toStdString();
    request.HexMode = HexMode();
  }
  OpenHexBlock(dialogs_, this, *windows_.FrmHex, ReadSectionBodyBlock(*fileStream_, request));
}

void TFrmView::ButDumpClick() {
  if (!fileStream_) return;
  const QString offsetText = fields_.Text(FieldWidgets::IndexOf("LabelFileoffset"));
  OpenHexBlock(dialogs_, this, *windows_.FrmHex,
               ReadEntryPointBlock(*fileStream_, offsetText.toStdString(), HexMode()));
}

}  // namespace zentara
