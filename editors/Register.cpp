#include "editors/Register.h"

#include "console/shell/MainFrame.h"
#include "editors/addresses/IdleIPSectMgrDlg.h"
#include "editors/addresses/NoBlockManagerDlg.h"
#include "editors/admin/AccountManagerDlg.h"
#include "editors/admin/BaseNetWordSetsDlg.h"
#include "editors/admin/PortDefineDlg.h"
#include "editors/admin/PurViewLookDlg.h"
#include "editors/admin/SelectDirDlg.h"
#include "editors/admin/SystemSetDlg.h"
#include "editors/admin/UserManagerSetDlg.h"
#include "editors/advrule/AllControlsSheet.h"
#include "editors/backup/IPSimpleBackRuleDlg.h"
#include "editors/backup/IPWebPageBackRuleDlg.h"
#include "editors/bandwidth/FluxRuleControlDlg.h"
#include "editors/filter/ContentFilterRuleDlg.h"
#include "editors/libraries/AllLibManagerDlg.h"
#include "editors/simplerule/AllMachineSimpleRuleDlg.h"
#include "editors/simplerule/GroupRuleSetDlg.h"
#include "editors/simplerule/IPRuleSetDlg.h"
#include "res/ids/MainFrameIds.h"

namespace {

using Args = CMainFrame::DialogArgs;
using Result = CMainFrame::DialogResult;

void RegisterAdministrationDialogs(CMainFrame& frame) {
  // The account and user lists report a change however they were closed; the settings dialogs send on OK.
  frame.SetDialogOpener(ids::ID_ACCOUNT_MANAGER, [](const ConsoleContext& context, const Args&) {
    CAccountManagerDlg dialog(context);
    dialog.exec();
    return Result{dialog.ChangeFlag() != 0, {}};
  });
  frame.SetDialogOpener(ids::ID_USER_MANAGER, [](const ConsoleContext& context, const Args&) {
    CUserManagerSetDlg dialog(context);
    dialog.exec();
    return Result{dialog.ChangeFlag() != 0, {}};
  });
  frame.SetDialogOpener(ids::ID_PORT_DEFINE, [](const ConsoleContext& context, const Args&) {
    CPortDefineDlg dialog(context);
    return Result{dialog.exec() == QDialog::Accepted, {}};
  });
  frame.SetDialogOpener(ids::ID_NETWORK_SETTINGS, [](const ConsoleContext& context, const Args&) {
    CBaseNetWordSetsDlg dialog(context);
    return Result{dialog.exec() == QDialog::Accepted, {}};
  });
  frame.SetDialogOpener(ids::ID_SYSTEM_SETTINGS, [](const ConsoleContext& context, const Args&) {
    CSystemSetDlg dialog(context);
    return Result{dialog.exec() == QDialog::Accepted, {}};
  });
  // Export and import pick the server's folder with the same dialog.
  for (int command : {ids::ID_EXPORT_SETTINGS, ids::ID_IMPORT_SETTINGS}) {
    frame.SetDialogOpener(command, [](const ConsoleContext& context, const Args&) {
      CSelectDirDlg dialog(context);
      if (dialog.exec() != QDialog::Accepted) return Result{};
      return Result{true, dialog.m_path};
    });
  }
  // The arguments carry the text of the group the console user may manage.
  frame.SetDialogOpener(ids::ID_RIGHTS_VIEW, [](const ConsoleContext& context, const Args& args) {
    CPurViewLookDlg dialog(context, args.text);
    dialog.exec();
    return Result{};
  });
}

// The address, word library, content-filter and bandwidth editors.
void RegisterPolicyDialogs(CMainFrame& frame) {
  frame.SetDialogOpener(ids::ID_NO_BLOCK_ADDRESSES, [](const ConsoleContext& context, const Args&) {
    CNoBlockManagerDlg dialog(context);
    dialog.exec();
    return Result{};
  });
  frame.SetDialogOpener(ids::ID_IDLE_ADDRESSES, [](const ConsoleContext& context, const Args&) {
    CIdleIPSectMgrDlg dialog(context);
    dialog.exec();
    return Result{};
  });
  frame.SetDialogOpener(ids::ID_LIBRARY_MANAGER, [](const ConsoleContext& context, const Args&) {
    CAllLibManagerDlg dialog(context);
    dialog.exec();
    return Result{};
  });
  // Each command carries its filter category or traffic kind in the arguments.
  for (int command :
       {ids::ID_FILTER_SEND_MAIL, ids::ID_FILTER_RECEIVE_MAIL, ids::ID_FILTER_FORUM, ids::ID_FILTER_QQ_NUMBER,
        ids::ID_FILTER_MSN, ids::ID_FILTER_YAHOO, ids::ID_FILTER_QQ_ROOM, ids::ID_FILTER_ICQ}) {
    frame.SetDialogOpener(command, [](const ConsoleContext& context, const Args& args) {
      CContentFilterRuleDlg dialog(context, args.kind);
      dialog.exec();
      return Result{};
    });
  }
  for (int command : {ids::ID_FLUX_TOTAL, ids::ID_FLUX_TCP, ids::ID_FLUX_UDP, ids::ID_FLUX_ICMP, ids::ID_FLUX_IGMP,
                      ids::ID_FLUX_WEB, ids::ID_FLUX_MAIL, ids::ID_FLUX_FTP, ids::ID_FLUX_QQ, ids::ID_FLUX_MSN,
                      ids::ID_FLUX_POPO, ids::ID_FLUX_UC, ids::ID_FLUX_YAHOO, ids::ID_FLUX_ICQ}) {
    frame.SetDialogOpener(command, [](const ConsoleContext& context, const Args& args) {
      CFluxRuleControlDlg dialog(context, args.kind);
      dialog.exec();
      return Result{};
    });
  }
}

}  // namespace

void RegisterEditorDialogs(CMainFrame& frame) {
  frame.SetDialogOpener(ids::ID_IP_RULE, [](const ConsoleContext& context, const Args& args) {
    CIPRuleSetDlg dialog(context, args.group, args.address);
    dialog.exec();
    return Result{};
  });
  frame.SetDialogOpener(ids::ID_GROUP_RULE, [](const ConsoleContext& context, const Args& args) {
    CGroupRuleSetDlg dialog(context, args.group);
    dialog.exec();
    return Result{};
  });
  frame.SetDialogOpener(ids::ID_GLOBAL_RULE, [](const ConsoleContext& context, const Args&) {
    CAllMachineSimpleRuleDlg dialog(context);
    dialog.exec();
    return Result{};
  });
  frame.SetDialogOpener(ids::ID_BACKUP_RULE, [](const ConsoleContext& context, const Args& args) {
    CIPSimpleBackRuleDlg dialog(context, args.group, args.address);
    dialog.exec();
    return Result{};
  });
  frame.SetDialogOpener(ids::ID_PAGE_MONITOR_RULE, [](const ConsoleContext& context, const Args& args) {
    CIPWebPageBackRuleDlg dialog(context, args.group, args.address);
    dialog.exec();
    return Result{};
  });
  frame.SetDialogOpener(ids::ID_ADVANCED_RULE, [](const ConsoleContext& context, const Args&) {
    RunAllControlsSheet(context);
    return Result{};
  });
  RegisterAdministrationDialogs(frame);
  RegisterPolicyDialogs(frame);
}
