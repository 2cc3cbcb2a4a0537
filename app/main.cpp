// LanwardenClient: the management console.
#include <QApplication>

#include "console/session/ConsoleSettings.h"
#include "console/shell/ConsoleApp.h"
#include "editors/Register.h"
#include "logs/Register.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("LanwardenClient"));
  CConsoleApp::Options options;
  options.registerDialogs = [](CMainFrame& frame) {
    RegisterEditorDialogs(frame);
    RegisterLogDialogs(frame);
  };
  // The program's one settings object; the frame hands it on to every dialog in its context.
  CConsoleSettings settings;
  CConsoleApp console(settings, options);
  const int code = console.InitInstance() ? application.exec() : 0;
  console.ExitInstance();
  return code;
}
