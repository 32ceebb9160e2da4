#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/main_window/frm_view.h"

namespace zentara {

class Dialogs;

// The file named on the command line (arguments with the program's own name first): the argument
// that the parsed command line names, counted after the program's name; later ones are ignored.
std::optional<QString> PendingCommandLineFile(const QStringList& arguments,
                                              std::optional<std::size_t> fileArgument);

// Creates the windows of the program, main window first; the secondary windows belong to it.
std::unique_ptr<TFrmView> CreateApplicationWindows(Dialogs& dialogs,
                                                   ContextMenuRegistration& contextMenu);

// Shows the main window with the keyboard, also where no window manager hands it over.
void ShowMainWindow(TFrmView& view);

}  // namespace zentara
