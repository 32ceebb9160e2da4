#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/main_window/frm_view.h"

namespace zentara {

class Dialogs;

// The file named on the command line: the first argument after the program's own name; later
// arguments are ignored.
std::optional<QString> PendingCommandLineFile(const QStringList& arguments);

// Creates the windows of the program, main window first; the secondary windows belong to it.
std::unique_ptr<TFrmView> CreateApplicationWindows(Dialogs& dialogs,
                                                   ContextMenuRegistration& contextMenu);

}  // namespace zentara
