#include "app/start_up.h"

#include "app/frm_about.h"
#include "app/frm_edit.h"
#include "app/frm_hex.h"
#include "app/frm_strings.h"

namespace zentara {

std::optional<QString> PendingCommandLineFile(const QStringList& arguments) {
  if (arguments.size() < 2) return std::nullopt;
  return arguments[1];
}

std::unique_ptr<TFrmView> CreateApplicationWindows(Dialogs& dialogs) {
  auto view = std::make_unique<TFrmView>(dialogs);
  SecondaryWindows windows;
  windows.FrmAbout = new TFrmAbout(view.get());
  windows.FrmHex = new TFrmHex(view.get());
  windows.FrmEdit = new TFrmEdit(view.get());
  windows.FrmStrings = new TFrmStrings(view.get());
  view->AttachSecondaryWindows(windows);
  return view;
}

}  // namespace zentara
