// The main frame's command table: every command of the menus, the tray menu and the button bars with its text,
// its gate and what it runs; running a command, and the one registration seam of the dialogs.
#include "console/shell/MainFrame.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMetaObject>

#include <string_view>
#include <utility>
#include <vector>

#include "console/controls/ControlId.h"
#include "console/controls/ToolBarEx.h"
#include "console/shell/MainFrameCommandRow.h"
#include "res/ids/MainFrameIds.h"
#include "res/ids/SharedIds.h"

void CMainFrame::BuildCommandTable() {
  using namespace ids;
  auto builtIn = [this](int id, uint32_t text, bool gated, std::function<void()> run) {
    m_commands.push_back({id, text, gated, false, -1, false, std::move(run)});
  };
  // A dialog opened with the command's presets.
  auto dialog = [this](int id, uint32_t text, bool gated, int32_t kind = -1, bool raiseAfter = false) {
    m_commands.push_back({id, text, gated, true, kind, raiseAfter, {}});
  };
  // A handler of the frame around the command's dialog.
  auto aroundDialog = [this](int id, uint32_t text, bool gated, std::function<void()> run) {
    m_commands.push_back({id, text, gated, true, -1, false, std::move(run)});
  };
  auto admin = [&](int id, uint32_t text) { aroundDialog(id, text, false, [this, id] { OnServerData(id); }); };

  // 系统设置
  builtIn(ID_MENU_CONNECT, 52810, false, [this] { OnConnect(); });
  builtIn(ID_STOP_SERVICE, 52811, true, [this] { OnStopService(); });
  builtIn(ID_FACTORY_RULES, 52812, true, [this] { OnFactoryRules(); });
  builtIn(ID_RESTART_SERVER, 52813, true, [this] { OnRestartServer(); });
  aroundDialog(ID_RIGHTS_VIEW, 52814, false, [this] { OnRightsView(); });
  admin(ID_PORT_DEFINE, 52815);
  admin(ID_NETWORK_SETTINGS, 52816);
  admin(ID_USER_MANAGER, 52817);
  admin(ID_ACCOUNT_MANAGER, 52818);
  admin(ID_SYSTEM_SETTINGS, 52819);
  // Export and import pass the administrator gate like every other administration command.
  aroundDialog(ID_EXPORT_SETTINGS, 52820, true, [this] { OnSettingsTransfer(true); });
  aroundDialog(ID_IMPORT_SETTINGS, 52821, true, [this] { OnSettingsTransfer(false); });
  builtIn(ID_EXPORT_IP_MAC, 52822, false, [this] { OnExportIpMac(); });
  builtIn(ID_APP_EXIT, 52823, false, [this] { OnHide(); });

  // 日志管理
  dialog(ID_LOG_QUERY, IDS_LOG_QUERY_CAPTION, false, -1, true);
  dialog(ID_WARN_QUERY, 52831, false);
  dialog(ID_CHAT_QUERY, 52832, false);
  dialog(ID_MAIL_QUERY, IDS_MAIL_QUERY_CAPTION, false);
  dialog(ID_HTTP_FILE_QUERY, IDS_HTTP_QUERY_CAPTION, false);
  dialog(ID_FTP_FILE_QUERY, 52835, false, -1, true);
  dialog(ID_WEB_PAGE_QUERY, IDS_WEB_PAGE_QUERY_CAPTION, false);
  dialog(ID_FLUX_QUERY, 52837, false);
  dialog(ID_EXPORT_LOG, 52838, false);

  // 规则设置
  dialog(ID_IP_RULE, 52840, false);
  dialog(ID_GROUP_RULE, 52841, false);
  dialog(ID_GLOBAL_RULE, 52842, true);
  dialog(ID_ADVANCED_RULE, 52843, false);
  dialog(ID_BACKUP_RULE, 52844, false);
  dialog(ID_PAGE_MONITOR_RULE, 52845, false);
  dialog(ID_NO_BLOCK_ADDRESSES, 52846, true);
  dialog(ID_IDLE_ADDRESSES, 52847, true);
  dialog(ID_LIBRARY_MANAGER, 52848, true);

  // 内容过滤, with the filter category of each.
  const std::pair<int, int32_t> filters[] = {
      {ID_FILTER_SEND_MAIL, 7}, {ID_FILTER_RECEIVE_MAIL, 8}, {ID_FILTER_FORUM, 6},   {ID_FILTER_QQ_NUMBER, 0},
      {ID_FILTER_MSN, 1},       {ID_FILTER_YAHOO, 2},        {ID_FILTER_QQ_ROOM, 4}, {ID_FILTER_ICQ, 3}};
  uint32_t text = 52850;
  for (const auto& [id, category] : filters) dialog(id, text++, false, category);

  // 带宽流量, with the traffic kind of each.
  const std::pair<int, int32_t> flux[] = {{ID_FLUX_TOTAL, 0},  {ID_FLUX_TCP, 1}, {ID_FLUX_UDP, 2},   {ID_FLUX_ICMP, 3},
                                          {ID_FLUX_IGMP, 4},   {ID_FLUX_WEB, 5}, {ID_FLUX_MAIL, 6},  {ID_FLUX_FTP, 7},
                                          {ID_FLUX_QQ, 8},     {ID_FLUX_MSN, 9}, {ID_FLUX_POPO, 10}, {ID_FLUX_UC, 11},
                                          {ID_FLUX_YAHOO, 13}, {ID_FLUX_ICQ, 14}};
  text = 52860;
  for (const auto& [id, kind] : flux) dialog(id, text++, false, kind);

  // 语言(Lang)
  const std::pair<int, std::u16string_view> languages[] = {
      {ID_LANG_GB, u"gb"}, {ID_LANG_BIG5, u"big5"}, {ID_LANG_EN, u"en"}, {ID_LANG_JP, u"jp"}, {ID_LANG_KO, u"ko"}};
  text = 52880;
  for (const auto& [id, code] : languages) builtIn(id, text++, false, [this, code = code] { OnLanguage(code); });

  // 窗口管理
  builtIn(ID_RESTORE_WINDOWS, 52890, false, [this] { RestoreWindows(); });
  builtIn(ID_WINDOW_CASCADE, 52891, false, [this] { CascadeFrames(); });
  builtIn(ID_WINDOW_TILE, 52892, false, [this] { m_area->tileSubWindows(); });
  builtIn(ID_WINDOW_ARRANGE, 52893, false, [this] { OnArrangeIcons(); });
  text = 52894;
  for (int id : {ID_WINDOW_MACHINE, ID_WINDOW_WEB, ID_WINDOW_CHAT, ID_WINDOW_QQ, ID_WINDOW_MAIL, ID_WINDOW_UPDOWN,
                 ID_WINDOW_FLUX, ID_WINDOW_ALARM}) {
    builtIn(id, text++, false, [this, id] { OnShowFrame(id); });
  }

  // 帮助(&H)
  builtIn(ID_AUTO_UPDATE, 52910, false, [this] { OnAutoUpdate(); });
  builtIn(ID_APP_ABOUT, 52911, false, [this] { OnAbout(); });
  builtIn(ID_HELP_FILE, 52912, false, [this] { OnHelp(); });
  builtIn(ID_MAKER_SITE, 52913, false, [this] { OnMakerSite(); });

  // The tray menu.
  builtIn(ID_TRAY_SHOW, 52920, false, [this] { OnTrayShow(); });
  builtIn(ID_TRAY_HIDE, 52921, false, [this] { hide(); });
  builtIn(ID_TRAY_CONNECT, 52922, false, [this] { OnConnect(); });
  builtIn(ID_TRAY_ABOUT, 52923, false, [this] {
    QMetaObject::invokeMethod(
        this, [this] { OnCommand(ids::ID_APP_ABOUT); }, Qt::QueuedConnection);
  });
  builtIn(ID_TRAY_EXIT, 52924, false, [this] { ExitApplication(); });

  builtIn(ID_SEND_MESSAGE, 0, false, [this] { OnSendMessage(); });
}

const CMainFrame::CommandRow* CMainFrame::FindCommand(int commandId) const {
  for (const CommandRow& row : m_commands) {
    if (row.id == commandId) return &row;
  }
  return nullptr;
}

bool CMainFrame::IsCommandAvailable(int commandId) const {
  const CommandRow* row = FindCommand(commandId);
  return row && (!row->needsDialog || m_openers.count(commandId) != 0);
}

bool CMainFrame::OnCommand(int commandId) {
  const CommandRow* row = FindCommand(commandId);
  if (!row || !IsCommandAvailable(commandId)) return false;
  if (!row->run) return OpenDialog(commandId, {});
  if (row->gated && !CheckConnectedAndAdmin()) return true;
  row->run();
  return true;
}

void CMainFrame::UpdateCommandState(int commandId) {
  const bool available = IsCommandAvailable(commandId);
  std::vector<QWidget*> holders(m_popups.begin(), m_popups.end());
  for (QWidget* holder : {static_cast<QWidget*>(m_trayMenu), static_cast<QWidget*>(m_queryBar),
                          static_cast<QWidget*>(m_ruleBar), static_cast<QWidget*>(m_filterBar)}) {
    if (holder) holders.push_back(holder);
  }
  for (QWidget* holder : holders) {
    for (QAction* action : holder->actions()) {
      if (GetControlId(action) == commandId) action->setEnabled(available);
    }
  }
}

void CMainFrame::SetDialogOpener(int commandId, DialogOpener opener) {
  m_openers[commandId] = std::move(opener);
  UpdateCommandState(commandId);
}

CMainFrame::DialogResult CMainFrame::RunDialog(int commandId, const DialogArgs& args) {
  // A copy: the dialog may register openers anew while it runs.
  const DialogOpener open = m_openers.at(commandId);
  return open(*m_context, args);
}

bool CMainFrame::OpenDialog(int commandId, const DialogArgs& args) {
  const CommandRow* row = FindCommand(commandId);
  const auto opener = m_openers.find(commandId);
  if (!row || row->run || opener == m_openers.end()) return false;
  if (row->gated && !CheckConnectedAndAdmin()) return true;
  if (!m_context) return false;
  DialogArgs given = args;
  given.kind = row->dialogKind;
  RunDialog(commandId, given);
  if (row->raiseAfter) {
    raise();
    activateWindow();
  }
  return true;
}

bool CMainFrame::OpenGroupRule(int32_t group) { return OpenDialog(ids::ID_GROUP_RULE, {group, kNoAddress}); }

bool CMainFrame::OpenSingleMachineRule(int32_t group, uint32_t address) {
  return OpenDialog(ids::ID_IP_RULE, {group, address});
}

bool CMainFrame::OpenLogQuery(int32_t group, uint32_t address) {
  return OpenDialog(ids::ID_LOG_QUERY, {group, address});
}
