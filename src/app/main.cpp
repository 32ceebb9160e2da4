#include <QApplication>

#include "app/services/dialogs.h"
#include "app/start_up.h"
#include "app/widgets/app_style.h"
#include "platform/system_context_menu.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  zentara::ApplyApplicationStyle();
  zentara::QtDialogs dialogs;
  const std::unique_ptr<zentara::ContextMenuRegistration> contextMenu =
      zentara::SystemContextMenuRegistration();
  const std::unique_ptr<zentara::TFrmView> view =
      zentara::CreateApplicationWindows(dialogs, *contextMenu);
  view->SetPendingCommandLineFile(zentara::PendingCommandLineFile(application.arguments()));
  view->show();
  application.exec();
  return 0;
}
