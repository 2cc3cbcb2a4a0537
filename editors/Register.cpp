#include "editors/Register.h"

#include "console/shell/MainFrame.h"
#include "editors/backup/IPSimpleBackRuleDlg.h"
#include "editors/backup/IPWebPageBackRuleDlg.h"
#include "editors/simplerule/AllMachineSimpleRuleDlg.h"
#include "editors/simplerule/GroupRuleSetDlg.h"
#include "editors/simplerule/IPRuleSetDlg.h"
#include "res/ids/MainFrameIds.h"

void RegisterEditorDialogs(CMainFrame& frame) {
  using Args = CMainFrame::DialogArgs;
  frame.SetDialogOpener(ids::ID_IP_RULE, [](const ConsoleContext& context, const Args& args) {
    CIPRuleSetDlg dialog(context.m_parent, context, args.group, args.address);
    dialog.exec();
  });
  frame.SetDialogOpener(ids::ID_GROUP_RULE, [](const ConsoleContext& context, const Args& args) {
    CGroupRuleSetDlg dialog(context.m_parent, context, args.group);
    dialog.exec();
  });
  frame.SetDialogOpener(ids::ID_GLOBAL_RULE, [](const ConsoleContext& context, const Args&) {
    CAllMachineSimpleRuleDlg dialog(context.m_parent, context);
    dialog.exec();
  });
  frame.SetDialogOpener(ids::ID_BACKUP_RULE, [](const ConsoleContext& context, const Args& args) {
    CIPSimpleBackRuleDlg dialog(context.m_parent, context, args.group, args.address);
    dialog.exec();
  });
  frame.SetDialogOpener(ids::ID_PAGE_MONITOR_RULE, [](const ConsoleContext& context, const Args& args) {
    CIPWebPageBackRuleDlg dialog(context.m_parent, context, args.group, args.address);
    dialog.exec();
  });
}
