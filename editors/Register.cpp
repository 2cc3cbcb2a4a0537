#include "editors/Register.h"

#include <optional>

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

void RegisterAdministrationDialogs(CMainFrame& frame) {
  // The account and user lists report a change however they were closed; the settings dialogs send on OK.
  frame.SetAdminDialog(ids::ID_ACCOUNT_MANAGER, [](const ConsoleContext& context) {
    CAccountManagerDlg dialog(context.m_parent, context.m_admin.settings, context.m_admin.accounts);
    dialog.exec();
    return dialog.ChangeFlag() != 0;
  });
  frame.SetAdminDialog(ids::ID_USER_MANAGER, [](const ConsoleContext& context) {
    CUserManagerSetDlg dialog(context.m_parent, context.m_admin.settings, context.m_admin.users);
    dialog.exec();
    return dialog.ChangeFlag() != 0;
  });
  frame.SetAdminDialog(ids::ID_PORT_DEFINE, [](const ConsoleContext& context) {
    CPortDefineDlg dialog(context.m_parent, context.m_admin.ports);
    return dialog.exec() == QDialog::Accepted;
  });
  frame.SetAdminDialog(ids::ID_NETWORK_SETTINGS, [](const ConsoleContext& context) {
    CBaseNetWordSetsDlg dialog(context.m_parent, context.m_admin.settings);
    return dialog.exec() == QDialog::Accepted;
  });
  frame.SetAdminDialog(ids::ID_SYSTEM_SETTINGS, [](const ConsoleContext& context) {
    CSystemSetDlg dialog(context.m_parent, context.m_admin.settings);
    return dialog.exec() == QDialog::Accepted;
  });
  frame.SetServerFolderPicker([](const ConsoleContext& context) -> std::optional<std::u16string> {
    CSelectDirDlg dialog(context.m_parent, context.m_admin.settings);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.m_path;
  });
  frame.SetRightsViewer([](const ConsoleContext& context, const std::u16string& groupText) {
    CPurViewLookDlg dialog(context.m_parent, context.m_rights, groupText);
    dialog.exec();
  });
}

// The address, word library, content-filter and bandwidth editors.
void RegisterPolicyDialogs(CMainFrame& frame) {
  using Args = CMainFrame::DialogArgs;
  frame.SetDialogOpener(ids::ID_NO_BLOCK_ADDRESSES, [](const ConsoleContext& context, const Args&) {
    CNoBlockManagerDlg dialog(context.m_parent, context);
    dialog.exec();
  });
  frame.SetDialogOpener(ids::ID_IDLE_ADDRESSES, [](const ConsoleContext& context, const Args&) {
    CIdleIPSectMgrDlg dialog(context.m_parent, context);
    dialog.exec();
  });
  frame.SetDialogOpener(ids::ID_LIBRARY_MANAGER, [](const ConsoleContext& context, const Args&) {
    CAllLibManagerDlg dialog(context.m_parent, context);
    dialog.exec();
  });
  // Each command carries its filter category or traffic kind in the arguments.
  for (int command :
       {ids::ID_FILTER_SEND_MAIL, ids::ID_FILTER_RECEIVE_MAIL, ids::ID_FILTER_FORUM, ids::ID_FILTER_QQ_NUMBER,
        ids::ID_FILTER_MSN, ids::ID_FILTER_YAHOO, ids::ID_FILTER_QQ_ROOM, ids::ID_FILTER_ICQ}) {
    frame.SetDialogOpener(command, [](const ConsoleContext& context, const Args& args) {
      CContentFilterRuleDlg dialog(context.m_parent, context, args.kind);
      dialog.exec();
    });
  }
  for (int command : {ids::ID_FLUX_TOTAL, ids::ID_FLUX_TCP, ids::ID_FLUX_UDP, ids::ID_FLUX_ICMP, ids::ID_FLUX_IGMP,
                      ids::ID_FLUX_WEB, ids::ID_FLUX_MAIL, ids::ID_FLUX_FTP, ids::ID_FLUX_QQ, ids::ID_FLUX_MSN,
                      ids::ID_FLUX_POPO, ids::ID_FLUX_UC, ids::ID_FLUX_YAHOO, ids::ID_FLUX_ICQ}) {
    frame.SetDialogOpener(command, [](const ConsoleContext& context, const Args& args) {
      CFluxRuleControlDlg dialog(context.m_parent, context, args.kind);
      dialog.exec();
    });
  }
}

}  // namespace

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
  frame.SetDialogOpener(ids::ID_ADVANCED_RULE,
                        [](const ConsoleContext& context, const Args&) { RunAllControlsSheet(context); });
  RegisterAdministrationDialogs(frame);
  RegisterPolicyDialogs(frame);
}
