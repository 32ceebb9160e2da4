#include <QApplication>

#include "app/app_style.h"
#include "app/dialogs.h"
#include "app/start_up.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  zentara::ApplyApplicationStyle();
  zentara::QtDialogs dialogs;
  const std::unique_ptr<zentara::TFrmView> view = zentara::CreateApplicationWindows(dialogs);
  view->SetPendingCommandLineFile(zentara::PendingCommandLineFile(application.arguments()));
  view->show();
  application.exec();
  return 0;
}
