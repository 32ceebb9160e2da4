/*
 * Picks the file argument out of the command line and builds the main window, then its secondary
 * windows, each parented to a window made before it.
 */
#include "app/start_up.h"

#include "app/about/frm_about.h"
#include "app/go_to_find/frm_edit.h"
#include "app/hex_window/frm_hex.h"
#include "app/hex_window/hex_editor.h"
#include "app/strings_window/frm_strings.h"

namespace zentara {

std::optional<QString> PendingCommandLineFile(const QStringList& arguments,
                                              std::optional<std::size_t> fileArgument) {
  if (!fileArgument) return std::nullopt;
  // The index steps past the program's name, so fileArgument 0 reads arguments[1]; an index at or
  // past the end gives no file.
  const qsizetype index = static_cast<qsizetype>(*fileArgument) + 1;
  if (index >= arguments.size()) return std::nullopt;
  return arguments[index];
}

std::unique_ptr<TFrmView> CreateApplicationWindows(Dialogs& dialogs,
                                                   ContextMenuRegistration& contextMenu) {
  auto view = std::make_unique<TFrmView>(dialogs, contextMenu);
  SecondaryWindows windows;
  windows.FrmAbout = new TFrmAbout(view.get());
  auto* frmHex = new TFrmHex(dialogs, view.get());
  windows.FrmHex = frmHex;
  // The go-to and find dialog and the strings window are shown over the hex view.
  windows.FrmEdit = new TFrmEdit(dialogs, frmHex->Editor(), frmHex);
  windows.FrmStrings = new TFrmStrings(dialogs, frmHex);
  frmHex->AttachDialogWindows(*windows.FrmEdit, *windows.FrmStrings);
  view->AttachSecondaryWindows(windows);
  return view;
}

void ShowMainWindow(TFrmView& view) {
  view.show();
  view.activateWindow();
}

}  // namespace zentara
