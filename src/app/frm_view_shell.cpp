/*
 * Passes a context-menu click on, shows each message it returns in turn, and renames the menu item
 * when a new caption comes back.
 */
#include <QAction>

#include "app/dialogs.h"
#include "app/frm_view.h"

namespace zentara {

void TFrmView::MnuContextMenuClick() {
  const ContextMenuClickResult result = contextMenu_.MnuContextMenuClick();
  for (const UserMessage& message : result.Messages) dialogs_.ShowMessage(this, message);
  if (result.Caption) actions_.MnuContextMenu->setText(QString::fromStdString(*result.Caption));
}

}  // namespace zentara
