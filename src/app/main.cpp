/*
 * Parses the command line before anything else, so that help, version and the installers' switch
 * can print their answer and return before the QApplication is created. Otherwise it builds the
 * application, applies the style, creates the windows with the dialog service and the context-menu
 * registration, hands over any file named on the command line, and runs the event loop.
 */
#include <QApplication>

#include "app/services/dialogs.h"
#include "app/start_up.h"
#include "app/widgets/app_style.h"
#include "command_line/desktop_options.h"
#include "platform/program_arguments.h"
#include "platform/standard_output.h"
#include "platform/system_context_menu.h"

int main(int argc, char** argv) {
  const zentara::DesktopCommandLine line =
      zentara::ParseDesktopCommandLine(zentara::ProgramArguments(argc, argv));
  const std::unique_ptr<zentara::ContextMenuRegistration> contextMenu =
      zentara::SystemContextMenuRegistration();
  // Help, version and the installers' switch answer on the standard streams, with no window.
  const std::optional<int> answered = zentara::AnswerWithoutWindow(
      line, *contextMenu,
      [](std::string_view text) { zentara::WriteStandard(zentara::StandardStream::Output, text); },
      [](std::string_view text) { zentara::WriteStandard(zentara::StandardStream::Error, text); });
  if (answered) return *answered;

  QApplication application(argc, argv);
  zentara::ApplyApplicationStyle();
  zentara::QtDialogs dialogs;
  const std::unique_ptr<zentara::TFrmView> view =
      zentara::CreateApplicationWindows(dialogs, *contextMenu);
  view->SetPendingCommandLineFile(
      zentara::PendingCommandLineFile(application.arguments(), line.FileArgument));
  zentara::ShowMainWindow(*view);
  application.exec();
  // The event loop's return value is dropped, so a run that showed a window exits with zero.
  return 0;
}
