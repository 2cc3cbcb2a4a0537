// LanwardenClient: the management console.
#include <QApplication>

#include "console/session/ConsoleSettings.h"
#include "console/shell/ConsoleApp.h"
#include "console/shell/MainFrame.h"
#include "editors/simplerule/AllMachineSimpleRuleDlg.h"
#include "editors/simplerule/GroupRuleSetDlg.h"
#include "editors/simplerule/IPRuleSetDlg.h"
#include "res/ids/MainFrameIds.h"

namespace {

// The dialogs of the editors that the menus and the tree commands open.
void RegisterDialogs(CMainFrame& frame) {
  using Args = CMainFrame::DialogArgs;
  frame.SetDialogOpener(ids::ID_IP_RULE, [](CMainFrame& f, const Args& args) {
    CIPRuleSetDlg dialog(&f, f.GetMachineManager(), f.GetServerLink(), args.group, args.address);
    dialog.exec();
  });
  frame.SetDialogOpener(ids::ID_GROUP_RULE, [](CMainFrame& f, const Args& args) {
    CGroupRuleSetDlg dialog(&f, f.GetMachineManager(), f.GetServerLink(), args.group);
    dialog.exec();
  });
  frame.SetDialogOpener(ids::ID_GLOBAL_RULE, [](CMainFrame& f, const Args&) {
    CAllMachineSimpleRuleDlg dialog(&f, f.GetMachineManager(), f.GetServerLink());
    dialog.exec();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("LanwardenClient"));
  CConsoleApp::Options options;
  options.registerDialogs = RegisterDialogs;
  CConsoleApp console(ConsoleSettings(), options);
  const int code = console.InitInstance() ? application.exec() : 0;
  console.ExitInstance();
  return code;
}
