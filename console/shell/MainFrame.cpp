#include "console/shell/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/SettingsMgr.h"
#include "common/XMLparse/XmlElement.h"
#include "console/controls/ConsoleIcons.h"
#include "console/controls/ControlId.h"
#include "console/controls/MdiBackgroundWnd.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/controls/SystemTray.h"
#include "console/controls/ToolBarEx.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/live/LogChildFrame.h"
#include "console/live/NbtInfoView.h"
#include "console/live/NoteMessageView.h"
#include "console/machines/MachineChildFrm.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeCommands.h"
#include "console/machines/MachineTreeView.h"
#include "console/machines/SendMessageDlg.h"
#include "console/machines/core/MachineDlgChecks.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/ExternalProgram.h"
#include "console/session/ServerMachine.h"
#include "console/shell/AboutDlg.h"
#include "console/shell/InterfaceLanguage.h"
#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/ReplyQueue.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/MainFrameIds.h"

namespace {

// The menu bar (menu 128) and the tray menu (142): each pop-up with its command ids, 0 for a separator.
struct Popup {
  uint32_t text;
  std::vector<int> commands;
};

const std::vector<Popup>& MenuBarLayout() {
  using namespace ids;
  static const std::vector<Popup> menus = {
      {IDS_MENU_SYSTEM,
       {ID_MENU_CONNECT, 0, ID_STOP_SERVICE, ID_FACTORY_RULES, ID_RESTART_SERVER, 0, ID_RIGHTS_VIEW, ID_PORT_DEFINE,
        ID_NETWORK_SETTINGS, ID_USER_MANAGER, ID_ACCOUNT_MANAGER, ID_SYSTEM_SETTINGS, 0, ID_EXPORT_SETTINGS,
        ID_IMPORT_SETTINGS, ID_EXPORT_IP_MAC, 0, ID_APP_EXIT}},
      {IDS_MENU_LOGS,
       {ID_LOG_QUERY, ID_WARN_QUERY, ID_CHAT_QUERY, ID_MAIL_QUERY, ID_HTTP_FILE_QUERY, ID_FTP_FILE_QUERY,
        ID_WEB_PAGE_QUERY, 0, ID_FLUX_QUERY, ID_EXPORT_LOG}},
      {IDS_MENU_RULES,
       {ID_IP_RULE, ID_GROUP_RULE, ID_GLOBAL_RULE, ID_ADVANCED_RULE, 0, ID_BACKUP_RULE, ID_PAGE_MONITOR_RULE, 0,
        ID_NO_BLOCK_ADDRESSES, ID_IDLE_ADDRESSES, ID_LIBRARY_MANAGER}},
      {IDS_MENU_FILTERS,
       {ID_FILTER_SEND_MAIL, ID_FILTER_RECEIVE_MAIL, ID_FILTER_FORUM, ID_FILTER_QQ_NUMBER, ID_FILTER_MSN,
        ID_FILTER_YAHOO, ID_FILTER_QQ_ROOM, ID_FILTER_ICQ}},
      {IDS_MENU_FLUX,
       {ID_FLUX_TOTAL, 0, ID_FLUX_TCP, ID_FLUX_UDP, ID_FLUX_ICMP, ID_FLUX_IGMP, 0, ID_FLUX_WEB, ID_FLUX_MAIL,
        ID_FLUX_FTP, ID_FLUX_QQ, ID_FLUX_MSN, ID_FLUX_POPO, ID_FLUX_UC, ID_FLUX_YAHOO, ID_FLUX_ICQ}},
      {IDS_MENU_LANGUAGE, {ID_LANG_GB, ID_LANG_BIG5, ID_LANG_EN, ID_LANG_JP, ID_LANG_KO}},
      {IDS_MENU_WINDOWS,
       {ID_RESTORE_WINDOWS, ID_WINDOW_CASCADE, ID_WINDOW_TILE, ID_WINDOW_ARRANGE, 0, ID_WINDOW_MACHINE, ID_WINDOW_WEB,
        ID_WINDOW_CHAT, ID_WINDOW_QQ, ID_WINDOW_MAIL, ID_WINDOW_UPDOWN, ID_WINDOW_FLUX, ID_WINDOW_ALARM}},
      {IDS_MENU_HELP, {ID_AUTO_UPDATE, ID_APP_ABOUT, 0, ID_HELP_FILE, ID_MAKER_SITE}},
  };
  return menus;
}

const Popup kTrayMenu = {
    ids::IDS_MENU_TRAY,
    {ids::ID_TRAY_SHOW, ids::ID_TRAY_HIDE, 0, ids::ID_TRAY_CONNECT, ids::ID_TRAY_ABOUT, 0, ids::ID_TRAY_EXIT}};

// The button bars: commands, icon resources and label strings, in button order.
struct BarLayout {
  int id;
  std::vector<int> commands;
  std::vector<int> icons;
  std::vector<uint32_t> labels;
};

const BarLayout& QueryBarLayout() {
  using namespace ids;
  static const BarLayout bar = {IDW_QUERY_BAR,
                                {ID_LOG_QUERY, ID_WARN_QUERY, ID_CHAT_QUERY, ID_MAIL_QUERY, ID_HTTP_FILE_QUERY,
                                 ID_FTP_FILE_QUERY, ID_WEB_PAGE_QUERY, ID_FLUX_QUERY, ID_EXPORT_LOG},
                                {382, 383, 385, 386, 388, 391, 389, 392, 394},
                                {381, 382, 383, 384, 385, 386, 387, 388, 389}};
  return bar;
}

const BarLayout& RuleBarLayout() {
  using namespace ids;
  static const BarLayout bar = {
      IDW_RULE_BAR,
      {ID_IP_RULE, ID_GROUP_RULE, ID_GLOBAL_RULE, ID_ADVANCED_RULE, ID_BACKUP_RULE, ID_PAGE_MONITOR_RULE, ID_FLUX_TOTAL,
       ID_NO_BLOCK_ADDRESSES, ID_IDLE_ADDRESSES, ID_LIBRARY_MANAGER},
      {148, 273, 138, 369, 372, 373, 375, 377, 378, 379},
      {371, 372, 373, 374, 375, 376, 377, 378, 379, 380}};
  return bar;
}

const BarLayout& FilterBarLayout() {
  using namespace ids;
  static const BarLayout bar = {
      IDW_FILTER_BAR,
      {ID_RESTORE_WINDOWS, ID_WINDOW_TILE, ID_FILTER_SEND_MAIL, ID_FILTER_RECEIVE_MAIL, ID_FILTER_FORUM,
       ID_FILTER_QQ_NUMBER, ID_FILTER_MSN, ID_FILTER_YAHOO, ID_FILTER_ICQ, ID_FILTER_QQ_ROOM},
      {357, 359, 399, 398, 360, 361, 363, 364, 366, 367},
      {363, 364, 407, 408, 365, 366, 367, 368, 369, 370}};
  return bar;
}

// The rule bar's bandwidth button opens the fifth pop-up of the menu bar.
constexpr int kFluxButton = 6;
constexpr int kFluxPopup = 4;
constexpr int kSystemPopup = 0;

// The event loop level at which a modal window or pop-up was shown: its own loop runs one above.
constexpr char kShownAtLoopLevel[] = "lwShownAtLoopLevel";
// The wait before the teardown looks again whether the nested event loops have returned.
constexpr int kTeardownRetryMs = 10;
// More modal windows one above the other than any command opens.
constexpr int kMaxModalWindows = 64;

int LoopLevel() { return static_cast<int>(QThread::currentThread()->loopLevel()); }

// The help file of a language, in the program folder.
QString HelpFileName(std::u16string_view language) {
  for (std::u16string_view code : {u"big5", u"en", u"jp", u"ko"}) {
    if (SameLanguage(language, code))
      return QStringLiteral("dodivi_%1.chm").arg(QString::fromUtf16(code.data(), code.size()));
  }
  return QStringLiteral("dodivi.chm");
}

// The icon of a menu entry: the icon of the command's button where it has one, every bandwidth kind the
// bandwidth button's, and a theme icon for the menus' own commands. The window commands take their window's
// icon once the windows exist.
QIcon MenuIcon(int command) {
  using namespace ids;
  for (const BarLayout* bar : {&QueryBarLayout(), &RuleBarLayout(), &FilterBarLayout()}) {
    for (size_t i = 0; i < bar->commands.size(); ++i) {
      if (bar->commands[i] == command) return ConsoleIcon(bar->icons[i]);
    }
  }
  if (command >= ID_FLUX_TCP && command <= ID_FLUX_IGMP) return ConsoleIcon(RuleBarLayout().icons[kFluxButton]);
  static const std::pair<int, const char*> own[] = {
      {ID_MENU_CONNECT, "network-wired"},
      {ID_TRAY_CONNECT, "network-wired"},
      {ID_FACTORY_RULES, "edit-clear"},
      {ID_RESTART_SERVER, "system-shutdown"},
      {ID_RIGHTS_VIEW, "emblem-readonly"},
      {ID_PORT_DEFINE, "network-server"},
      {ID_NETWORK_SETTINGS, "preferences-system-network-proxy"},
      {ID_USER_MANAGER, "config-users"},
      {ID_ACCOUNT_MANAGER, "x-office-address-book"},
      {ID_SYSTEM_SETTINGS, "preferences-system"},
      {ID_EXPORT_SETTINGS, "document-save"},
      {ID_IMPORT_SETTINGS, "document-open"},
      {ID_EXPORT_IP_MAC, "document-save-as"},
      {ID_APP_EXIT, "go-bottom"},
      {ID_LANG_GB, "preferences-desktop-locale"},
      {ID_LANG_BIG5, "preferences-desktop-locale"},
      {ID_LANG_EN, "preferences-desktop-locale"},
      {ID_LANG_JP, "preferences-desktop-locale"},
      {ID_LANG_KO, "preferences-desktop-locale"},
      {ID_WINDOW_CASCADE, "window-new"},
      {ID_WINDOW_ARRANGE, "view-fullscreen"},
      {ID_AUTO_UPDATE, "system-software-update"},
      {ID_APP_ABOUT, "dialog-information"},
      {ID_HELP_FILE, "help-browser"},
      {ID_MAKER_SITE, "internet-web-browser"},
      {ID_TRAY_SHOW, "view-fullscreen"},
      {ID_TRAY_HIDE, "go-bottom"},
      {ID_TRAY_ABOUT, "dialog-information"},
      {ID_TRAY_EXIT, "system-log-out"},
  };
  for (const auto& [id, name] : own) {
    if (id == command) return ThemeIcon(QString::fromLatin1(name));
  }
  return {};
}

}  // namespace

// One command of the menus, the tray menu and the button bars.
struct CMainFrame::CommandRow {
  enum Kind { kBuiltIn, kDialog, kAdminDialog, kFolderPicker, kRightsViewer };
  int id;
  uint32_t text;  // menu text
  Kind kind;
  bool gated;                 // the rights gate runs first
  int32_t dialogKind;         // a dialog's filter category or traffic kind, -1 for none
  bool raiseAfter;            // the frame comes to the top once the dialog has closed
  std::function<void()> run;  // a built-in command
};

CMainFrame::CMainFrame(CConsoleSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      m_settings(settings),
      m_serverSettings(std::make_unique<CSettingsMgr>()),
      m_caption(Str(ids::IDS_CAPTION)) {
  SetControlId(this, ids::IDR_MAINFRAME);
  BuildCommandTable();
  // Where no window manager maximises the frame, it still opens over the whole screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
}

CMainFrame::~CMainFrame() {
  // No layout while the windows go.
  if (m_area) m_area->viewport()->removeEventFilter(this);
  if (m_background) m_background->MdiDestroy();
  // The document goes while the views that it calls still exist; then the windows, before the objects that
  // the views point into.
  CloseDocument();
  delete m_machineFrame;
  m_live.reset();
}

void CMainFrame::SetTray(std::unique_ptr<CSystemTray> tray) {
  if (!m_created) m_tray = std::move(tray);
}

void CMainFrame::SetExitHooks(ExitHooks hooks) { m_exitHooks = std::move(hooks); }

AdminObjects CMainFrame::Admin() { return AdminObjects{*m_serverSettings, m_users, m_ports, m_accounts}; }

// Command table

void CMainFrame::BuildCommandTable() {
  using namespace ids;
  using K = CommandRow::Kind;
  auto builtIn = [this](int id, uint32_t text, bool gated, std::function<void()> run) {
    m_commands.push_back({id, text, K::kBuiltIn, gated, -1, false, std::move(run)});
  };
  auto dialog = [this](int id, uint32_t text, bool gated, int32_t kind = -1, bool raiseAfter = false) {
    m_commands.push_back({id, text, K::kDialog, gated, kind, raiseAfter, {}});
  };
  auto admin = [this](int id, uint32_t text) {
    m_commands.push_back({id, text, K::kAdminDialog, false, -1, false, [this, id] { OnServerData(id); }});
  };

  // 系统设置
  builtIn(ID_MENU_CONNECT, 52810, false, [this] { OnConnect(); });
  builtIn(ID_STOP_SERVICE, 52811, true, [this] { OnStopService(); });
  builtIn(ID_FACTORY_RULES, 52812, true, [this] { OnFactoryRules(); });
  builtIn(ID_RESTART_SERVER, 52813, true, [this] { OnRestartServer(); });
  m_commands.push_back({ID_RIGHTS_VIEW, 52814, K::kRightsViewer, false, -1, false, [this] { OnRightsView(); }});
  admin(ID_PORT_DEFINE, 52815);
  admin(ID_NETWORK_SETTINGS, 52816);
  admin(ID_USER_MANAGER, 52817);
  admin(ID_ACCOUNT_MANAGER, 52818);
  admin(ID_SYSTEM_SETTINGS, 52819);
  // Export and import pass the administrator gate like every other administration command.
  m_commands.push_back(
      {ID_EXPORT_SETTINGS, 52820, K::kFolderPicker, true, -1, false, [this] { OnSettingsTransfer(true); }});
  m_commands.push_back(
      {ID_IMPORT_SETTINGS, 52821, K::kFolderPicker, true, -1, false, [this] { OnSettingsTransfer(false); }});
  builtIn(ID_EXPORT_IP_MAC, 52822, false, [this] { OnExportIpMac(); });
  builtIn(ID_APP_EXIT, 52823, false, [this] { OnHide(); });

  // 日志管理
  dialog(ID_LOG_QUERY, 52830, false, -1, true);
  dialog(ID_WARN_QUERY, 52831, false);
  dialog(ID_CHAT_QUERY, 52832, false);
  dialog(ID_MAIL_QUERY, 52833, false);
  dialog(ID_HTTP_FILE_QUERY, 52834, false);
  dialog(ID_FTP_FILE_QUERY, 52835, false, -1, true);
  dialog(ID_WEB_PAGE_QUERY, 52836, false);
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
  if (!row) return false;
  switch (row->kind) {
    case CommandRow::kBuiltIn:
      return true;
    case CommandRow::kDialog:
    case CommandRow::kAdminDialog:
    case CommandRow::kFolderPicker:
    case CommandRow::kRightsViewer:
      return m_openers.count(commandId) != 0;
  }
  return false;
}

bool CMainFrame::OnCommand(int commandId) {
  const CommandRow* row = FindCommand(commandId);
  if (!row || !IsCommandAvailable(commandId)) return false;
  if (row->kind == CommandRow::kDialog) return OpenDialog(commandId, {});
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
  if (!row || row->kind != CommandRow::kDialog || opener == m_openers.end()) return false;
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

// Creation

bool CMainFrame::Create() {
  if (m_created) return false;
  setWindowIcon(ConsoleIcon(ids::IDR_MAINFRAME));
  m_area = new QMdiArea;
  // The layout follows the client area's size, as it follows the frame's.
  m_area->viewport()->installEventFilter(this);
  // Every modal window's loop level, for the teardown that waits until those loops have returned.
  qApp->installEventFilter(this);
  setCentralWidget(m_area);
  BuildMenus();
  if (!CreateCommandBars() || !CreateStatusBar()) return false;

  if (!m_tray) m_tray = std::make_unique<CSystemTray>();
  m_tray->Create(m_caption, windowIcon(), ids::IDR_MAINFRAME);
  connect(m_tray.get(), &CSystemTray::TrayNotify, this,
          [this](QSystemTrayIcon::ActivationReason reason) { OnTrayNotify(reason); });

  m_background = new CMdiBackgroundWnd(this);
  if (!m_background->Attach(this)) return false;
  m_background->LoadBitmaps();

  setWindowTitle(m_caption);
  m_settings.WriteEditionIni();
  for (const CommandRow& row : m_commands) UpdateCommandState(row.id);
  m_created = true;
  return true;
}

void CMainFrame::BuildMenus() {
  auto fill = [this](QMenu* popup, const Popup& layout) {
    for (int id : layout.commands) {
      if (id == 0) {
        popup->addSeparator();
        continue;
      }
      const CommandRow* row = FindCommand(id);
      QAction* action = popup->addAction(MenuIcon(id), Str(row ? row->text : 0));
      SetControlId(action, id);
      connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
  };
  for (const Popup& layout : MenuBarLayout()) {
    QMenu* popup = menuBar()->addMenu(Str(layout.text));
    SetControlId(popup, static_cast<int>(layout.text));
    fill(popup, layout);
    m_popups.push_back(popup);
  }
  if (QAction* stop =
          MenuPopup(kSystemPopup) ? FindById<QAction>(MenuPopup(kSystemPopup), ids::ID_STOP_SERVICE) : nullptr) {
    stop->setCheckable(true);
  }
  m_trayMenu = new QMenu(Str(kTrayMenu.text), this);
  SetControlId(m_trayMenu, ids::IDR_TRAY_MENU);
  fill(m_trayMenu, kTrayMenu);
}

QMenu* CMainFrame::MenuPopup(int index) const {
  return index >= 0 && index < static_cast<int>(m_popups.size()) ? m_popups[index] : nullptr;
}

bool CMainFrame::CreateCommandBars() {
  bool first = true;
  auto make = [this, &first](const BarLayout& layout) -> CToolBarEx* {
    auto* bar = new CToolBarEx(this);
    if (bar->CreateWithIcons(layout.icons, layout.commands, layout.labels) != 1) {
      delete bar;
      return nullptr;
    }
    SetControlId(bar, layout.id);
    connect(bar, &CToolBarEx::CommandTriggered, this, [this](int id) { OnCommand(id); });
    // One row for each bar, so that every button stays in reach.
    if (!first) addToolBarBreak(Qt::TopToolBarArea);
    first = false;
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
  };
  m_queryBar = make(QueryBarLayout());
  m_ruleBar = make(RuleBarLayout());
  m_filterBar = make(FilterBarLayout());
  if (!m_queryBar || !m_ruleBar || !m_filterBar) return false;
  return m_ruleBar->SetButtonDropDown(kFluxButton, ids::ID_FLUX_TOTAL, MenuPopup(kFluxPopup));
}

bool CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  if (!bar) return false;
  SetControlId(bar, ids::IDC_STATUS_BAR);
  m_statusMessage = new QLabel(Str(ids::IDS_IDLE_MESSAGE), bar);
  m_statusMessage->setTextFormat(Qt::PlainText);
  bar->addWidget(m_statusMessage, 1);
  const std::pair<int, uint32_t> indicators[] = {{ids::ID_INDICATOR_CAPS, ids::IDS_INDICATOR_CAPS},
                                                 {ids::ID_INDICATOR_NUM, ids::IDS_INDICATOR_NUM},
                                                 {ids::ID_INDICATOR_SCRL, ids::IDS_INDICATOR_SCRL}};
  for (const auto& [id, text] : indicators) {
    auto* pane = new QLabel(Str(text), bar);
    SetControlId(pane, id);
    // The keyboard's lock states are not readable here: the panes keep their place, greyed.
    pane->setEnabled(false);
    bar->addPermanentWidget(pane);
  }
  return true;
}

void CMainFrame::CreateChildFrames() {
  if (m_machineFrame || !m_area) return;
  m_doc = std::make_unique<CMachineDoc>();
  m_treeView = new CMachineTreeView(*m_doc);
  m_machineFrame = new CMachineChildFrm(m_treeView);
  m_area->addSubWindow(m_machineFrame);
  m_machineFrame->show();

  m_live = std::make_unique<CLiveWindows>();
  for (CLogChildFrame* frame : m_live->Frames()) {
    m_area->addSubWindow(frame);
    frame->show();
  }
  m_treeView->SetLiveWindows(m_live.get());
  // The window commands show their window's icon.
  for (QMenu* popup : m_popups) {
    for (QAction* action : popup->actions()) {
      if (const QMdiSubWindow* frame = FrameOfCommand(GetControlId(action))) action->setIcon(frame->windowIcon());
    }
  }
  m_treeView->SetRebuiltHandler([this] { SetServiceMenuCheck(m_serverSettings->m_Network.bStopCap); });
  // The open send-message dialog follows a deleted group at once.
  m_treeView->SetGroupDeletedHandler([this](int32_t) {
    if (m_sendMessage) m_sendMessage->RefreshTree();
  });
  m_treeView->SetLoggedInHandler([this] {
    OnLoggedIn();
    LayoutFrames(false);
    showMaximized();
  });
  LayoutFrames(false);
}

bool CMainFrame::StartMachineDocument(LoginDialog login) {
  if (!m_treeView || !m_doc || m_doc->GetServerLink()) return false;
  m_treeView->SetLoginDialog(std::move(login));
  if (!m_treeView->Start(Admin(), m_settings)) return false;
  for (CLinkSocket* link :
       {static_cast<CLinkSocket*>(m_doc->GetServerLink()), static_cast<CLinkSocket*>(m_doc->GetEventLink())}) {
    connect(link, &CLinkSocket::statusReport, this, [this](int, const QString& text) { OnStatusText(text); });
  }
  m_treeView->SetNewLoginRequest([this](bool afterFailure) {
    RequestTeardown(afterFailure ? Teardown::kNewLoginAfterFailure : Teardown::kNewLogin);
  });
  m_doc->GetReplyQueue()->SetModalCheck(
      [] { return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr; });
  m_context.emplace(this, *m_doc->GetMachineManager(), *m_doc->GetServerLink(), m_settings, Admin());

  // The tree's context menus open the frame's dialogs; their entries follow what the frame offers.
  TreeCommandHooks hooks = MachineDialogHooks(*m_treeView);
  hooks.globalRule = [this] { OnCommand(ids::ID_GLOBAL_RULE); };
  hooks.advancedRules = [this] { OnCommand(ids::ID_ADVANCED_RULE); };
  hooks.groupRule = [this](int32_t group) { OpenGroupRule(group); };
  hooks.singleRule = [this](int32_t group, uint32_t address) { OpenSingleMachineRule(group, address); };
  hooks.backupRule = [this](int32_t group, uint32_t address) { OpenDialog(ids::ID_BACKUP_RULE, {group, address}); };
  hooks.pageMonitoring = [this](int32_t group, uint32_t address) {
    OpenDialog(ids::ID_PAGE_MONITOR_RULE, {group, address});
  };
  hooks.libraries = [this] { OnCommand(ids::ID_LIBRARY_MANAGER); };
  hooks.sendMessage = [this] {
    OnCommand(ids::ID_SEND_MESSAGE);
    return SendMessageDialog();
  };
  hooks.logQuery = [this](int frameCommand, int32_t group, uint32_t address) {
    OpenDialog(frameCommand, {group, address});
  };
  hooks.frameCommandAvailable = [this](int commandId) { return IsCommandAvailable(commandId); };
  m_treeCommands = new CMachineTreeCommands(*m_treeView, *m_context, std::move(hooks));  // a child of the view
  return true;
}

void CMainFrame::CloseDocument() {
  delete m_treeCommands.data();
  delete m_sendMessage.data();
  m_context.reset();
  if (m_doc) m_doc->OnCloseDocument();
}

CMachineTreeView* CMainFrame::MachineTreeView() const { return m_treeView; }

CSendMsgDlg* CMainFrame::SendMessageDialog() const { return m_sendMessage.data(); }

CMachineManager* CMainFrame::GetMachineManager() const { return m_context ? &m_context->m_store : nullptr; }

CServerLink* CMainFrame::GetServerLink() const { return m_context ? &m_context->m_link : nullptr; }

QMdiSubWindow* CMainFrame::FrameOfCommand(int commandId) const {
  if (commandId == ids::ID_WINDOW_MACHINE) return m_machineFrame;
  if (!m_live) return nullptr;
  QWidget* view = nullptr;
  switch (commandId) {
    case ids::ID_WINDOW_WEB:
      view = &m_live->Web();
      break;
    case ids::ID_WINDOW_CHAT:
      view = &m_live->Chat();
      break;
    case ids::ID_WINDOW_QQ:
      view = &m_live->QQ();
      break;
    case ids::ID_WINDOW_MAIL:
      view = &m_live->Mail();
      break;
    case ids::ID_WINDOW_UPDOWN:
      view = &m_live->UpDown();
      break;
    case ids::ID_WINDOW_FLUX:
      view = &m_live->Statistics();
      break;
    case ids::ID_WINDOW_ALARM:
      view = &m_live->Alarms();
      break;
    default:
      return nullptr;
  }
  return m_live->FrameOf(view);
}

// Rights gate and status

bool CMainFrame::CheckConnectedAndAdmin() {
  CMachineManager* manager = GetMachineManager();
  const CServerLink* link = GetServerLink();
  if (!manager || !link || link->GetState() < kLoggedInState) {
    ShowStringBox(this, ids::IDS_GATE_NOT_LOGGED_IN);
    return false;
  }
  const CPurViewManager* user = manager->GetPurView();
  if (!user || user->GetOPGid() != -1 || !manager->CanManageGroup(LoadStr(ids::IDS_APP_ALL_MACHINES), -1)) {
    ShowStringBox(this, ids::IDS_GATE_NO_RIGHT);
    return false;
  }
  return true;
}

void CMainFrame::OnStatusText(const QString& text) {
  setWindowTitle(m_caption + QStringLiteral("--") + text);
  // The status line keeps it too: a lost link stays in sight after the balloon is gone.
  if (m_statusMessage) m_statusMessage->setText(text);
  if (m_tray) {
    m_tray->SetTooltipText(text);
    m_tray->ShowBalloon(text);
  }
}

void CMainFrame::SetServiceMenuCheck(int flag) {
  QMenu* system = MenuPopup(kSystemPopup);
  if (QAction* stop = system ? FindById<QAction>(system, ids::ID_STOP_SERVICE) : nullptr) stop->setChecked(flag == 1);
}

// Layout

void CMainFrame::LayoutFrames(bool restore) {
  if (!m_area) return;
  const QRect r = m_area->viewport()->rect();
  if (r.isEmpty()) return;
  const int w = m_machineFrame ? m_machineFrame->PreferredWidth() : CMachineChildFrm::kPreferredWidth;
  const int h = CLiveWindows::kAlarmFrameHeight;
  auto place = [restore](QMdiSubWindow* frame, const QRect& rect) {
    if (!frame) return;
    if (restore) {
      frame->showNormal();
    } else if (frame->isMaximized() || frame->isMinimized()) {
      return;  // the user's own state of the window stays
    }
    frame->setGeometry(rect);
  };
  place(m_machineFrame, QRect(r.left(), r.top(), w, r.height()));
  if (m_live) {
    const QRect alarm(r.left() + w, r.top() + r.height() - h, r.width() - w, h);
    const QRect upper(r.left() + w, r.top(), r.width() - w, r.height() - h);
    QMdiSubWindow* alarmFrame = m_live->FrameOf(&m_live->Alarms());
    for (CLogChildFrame* frame : m_live->Frames()) place(frame, frame == alarmFrame ? alarm : upper);
  }
  m_area->viewport()->update();
  if (restore && m_machineFrame) m_area->setActiveSubWindow(m_machineFrame);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    const bool modal = widget->isModal() || widget->testAttribute(Qt::WA_ShowModal);
    if (widget->isWindow() && (modal || widget->windowType() == Qt::Popup)) {
      widget->setProperty(kShownAtLoopLevel, LoopLevel());
    }
  }
  if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize && !isMinimized()) {
    LayoutFrames(false);
  }
  return QMainWindow::eventFilter(watched, event);
}

// Closing and exit

void CMainFrame::closeEvent(QCloseEvent* event) {
  hide();
  if (!m_exiting) {
    event->ignore();
    // Without a notification area a hidden frame could never come back: closing it ends the program.
    if (!m_tray || !m_tray->IsEnabled()) ExitApplication();
    return;
  }
  if (!m_closing) {
    event->ignore();  // the exit's teardown closes the frame once the modal windows have ended
    return;
  }
  if (m_background) m_background->MdiDestroy();
  CloseDocument();
  event->accept();
  if (m_exitHooks.endLoop) m_exitHooks.endLoop();
}

void CMainFrame::ExitApplication(bool restart) {
  if (m_exiting) return;
  m_exiting = true;
  m_restart = restart;
  RequestTeardown(Teardown::kExit);
  if (m_exitHooks.releaseInstance) m_exitHooks.releaseInstance();
}

void CMainFrame::RequestTeardown(Teardown what) {
  if (m_teardown == Teardown::kExit) return;
  if (what != Teardown::kExit) {
    // A login dialog that is open already goes on; the document's login needs the tree view.
    if (m_exiting || !m_treeView || !m_doc || !m_doc->GetServerLink() || m_treeView->IsConnecting()) return;
  }
  const bool waiting = m_teardown.has_value();
  // A second new login joins the one that waits.
  if (!waiting || what == Teardown::kExit) m_teardown = what;
  if (!waiting) m_teardownLevel = LoopLevel();
  EndModalWindows();
  // Nothing of the old session is applied any more. At the exit the worker is joined before the command
  // link's socket closes.
  if (CServerLink* link = m_doc ? m_doc->GetServerLink() : nullptr) {
    if (what == Teardown::kExit) {
      link->Shutdown();
    } else {
      link->Worker().Stop();
    }
  }
  if (CReplyQueue* replies = m_doc ? m_doc->GetReplyQueue() : nullptr) replies->Clear();
  if (!waiting) {
    QMetaObject::invokeMethod(
        this, [this] { RunTeardownWhenUnwound(); }, Qt::QueuedConnection);
  }
}

void CMainFrame::EndModalWindows() {
  // Innermost first: as each window ends, the one below it becomes the active one.
  for (int i = 0; i < kMaxModalWindows; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* window = popup ? popup : QApplication::activeModalWidget();
    if (!window) return;
    const QVariant level = window->property(kShownAtLoopLevel);
    if (level.isValid()) m_teardownLevel = std::min(m_teardownLevel, level.toInt());
    if (popup) {
      popup->close();
    } else {
      EndModalAsCancel(*window);
    }
    // A window that cannot end yet is tried again by the teardown.
    if (QApplication::activePopupWidget() == window || QApplication::activeModalWidget() == window) return;
  }
}

void CMainFrame::RunTeardownWhenUnwound() {
  if (!m_teardown) return;
  // Also what opened since, while the dialogs' loops returned.
  EndModalWindows();
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || LoopLevel() > m_teardownLevel) {
    QTimer::singleShot(kTeardownRetryMs, this, [this] { RunTeardownWhenUnwound(); });
    return;
  }
  const Teardown what = *m_teardown;
  m_teardown.reset();
  switch (what) {
    case Teardown::kExit:
      m_closing = true;
      close();
      break;
    case Teardown::kNewLogin:
    case Teardown::kNewLoginAfterFailure:
      if (m_treeView) m_treeView->RunNewLogin(what == Teardown::kNewLoginAfterFailure);
      break;
  }
}

void CMainFrame::OnHide() { close(); }

void CMainFrame::OnTrayShow() { showMaximized(); }

void CMainFrame::OnTrayNotify(int reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
      showNormal();
      raise();
      activateWindow();
      break;
    case QSystemTrayIcon::Context:
      activateWindow();
      m_trayMenu->popup(QCursor::pos());
      break;
    default:
      break;
  }
}

// System commands

uint32_t CMainFrame::UserId() const {
  const CMachineManager* manager = GetMachineManager();
  const CPurViewManager* user = manager ? manager->GetPurView() : nullptr;
  return user ? static_cast<uint32_t>(user->m_nUserId) : 0xFFFFFFFFu;
}

void CMainFrame::SendSessionCommand(uint32_t type) {
  CServerLink* link = GetServerLink();
  if (!link) return;
  std::string packet;
  if (link->Composer().ComposeSessionCommand(type, packet) != 0) link->SendString(std::move(packet));
}

bool CMainFrame::SendSettingsXml(const CXmlElement& element) {
  CServerLink* link = GetServerLink();
  if (!link) return false;
  std::string packet;
  if (link->Composer().ComposeSettingsXml(element, UserId(), packet) == 0) return false;
  link->SendString(std::move(packet));
  return true;
}

void CMainFrame::OnConnect() { RequestTeardown(Teardown::kNewLogin); }

void CMainFrame::OnStopService() {
  int32_t& stopped = m_serverSettings->m_Network.bStopCap;
  if (stopped == 0) {
    if (ShowStringBox(this, ids::IDS_STOP_SERVICE_QUESTION, BoxButtons::YesNo) != QMessageBox::Yes) return;
    stopped = 1;
  } else {
    stopped = 0;
  }
  SetServiceMenuCheck(stopped);
  SendSessionCommand(MSG_STOP_SERVICE);
}

void CMainFrame::OnRestartServer() {
  if (ShowStringBox(this, ids::IDS_RESTART_SERVER_QUESTION, BoxButtons::YesNo) != QMessageBox::Yes) return;
  SendSessionCommand(MSG_RESTART_SERVER);
}

void CMainFrame::OnFactoryRules() {
  if (ShowStringBox(this, ids::IDS_FACTORY_RULES_QUESTION, BoxButtons::YesNo) != QMessageBox::Yes) return;
  CMachineManager* manager = GetMachineManager();
  if (!manager) {
    ShowStringBox(this, ids::IDS_GATE_NOT_LOGGED_IN);
    return;
  }
  SendSessionCommand(MSG_RESTORE_FACTORY_RULES);
  manager->ResetAllRules();
}

void CMainFrame::OnRightsView() {
  CMachineManager* manager = GetMachineManager();
  const CPurViewManager* user = manager ? manager->GetPurView() : nullptr;
  if (!user) {
    ShowStringBox(this, ids::IDS_GATE_NOT_LOGGED_IN);
    return;
  }
  const int32_t limit = user->GetOPGid();
  std::u16string groupText = LoadStr(ids::IDS_APP_ALL_MACHINES);
  if (limit != -1) {
    const CMachineGroup* group = manager->GetGroupRule(limit);
    if (!group) {
      ShowStringBox(this, ids::IDS_GATE_NOT_LOGGED_IN);
      return;
    }
    groupText = FromUtf8(std::to_string(limit) + " [] ") + FromAnsi(group->GetName());
  }
  DialogArgs args;
  args.text = std::move(groupText);
  RunDialog(ids::ID_RIGHTS_VIEW, args);
}

std::unique_ptr<CXmlElement> CMainFrame::ServerDataXml(int commandId) const {
  switch (commandId) {
    case ids::ID_SYSTEM_SETTINGS:
      return m_serverSettings->GeneralToXml();
    case ids::ID_NETWORK_SETTINGS:
      return m_serverSettings->NetworkToXml();
    case ids::ID_PORT_DEFINE:
      return m_ports.ToXml();
    case ids::ID_USER_MANAGER:
      return m_users.ToXml();
    case ids::ID_ACCOUNT_MANAGER: {
      std::unique_ptr<CXmlElement> element = m_accounts.ToXml();
      if (element) {
        element->SetAttribute(u"bAccountManager",
                              FromUtf8(std::to_string(m_serverSettings->m_General.bAccountManager)));
      }
      return element;
    }
    default:
      return nullptr;
  }
}

void CMainFrame::OnServerData(int commandId) {
  if (commandId == ids::ID_USER_MANAGER) {
    // Only the super administrator edits the console users; the box follows a failed gate too.
    if (!CheckConnectedAndAdmin() || UserId() != 0) {
      ShowStringBox(this, ids::IDS_ONLY_ADMIN_USERS);
      return;
    }
  } else if (!CheckConnectedAndAdmin()) {
    return;
  }
  // The settings dialogs write the console's copy on OK; it is put back when the change cannot go out, so the
  // copy never runs ahead of the server.
  std::function<void()> restore;
  switch (commandId) {
    case ids::ID_PORT_DEFINE:
      restore = [this, before = std::shared_ptr<CXmlElement>(m_ports.ToXml())] {
        if (before) m_ports.FromXml(before.get());
      };
      break;
    case ids::ID_NETWORK_SETTINGS:
      restore = [this, before = m_serverSettings->m_Network] { m_serverSettings->m_Network = before; };
      break;
    case ids::ID_SYSTEM_SETTINGS:
      restore = [this, before = m_serverSettings->m_General] { m_serverSettings->m_General = before; };
      break;
    default:
      break;
  }
  const bool changed = RunDialog(commandId, {}).accepted;
  // The account and user lists change the console's copy at once; a change that could not go out is sent
  // with the next close of its list, even one without a change of its own.
  const bool listDialog = commandId == ids::ID_ACCOUNT_MANAGER || commandId == ids::ID_USER_MANAGER;
  if (!changed && !(listDialog && m_unsentChanges.contains(commandId))) return;
  if (!restore) m_unsentChanges.insert(commandId);
  const CServerLink* link = GetServerLink();
  if (const uint32_t box = link ? CheckLinkReady(*link) : ids::IDS_GATE_NOT_LOGGED_IN) {
    if (restore) restore();
    ShowStringBox(this, box);
    return;
  }
  const std::unique_ptr<CXmlElement> element = ServerDataXml(commandId);
  if (!element || !SendSettingsXml(*element)) {
    if (restore) restore();
    ShowStringBox(this, ids::IDS_BUILD_XML_FAILED);
    return;
  }
  m_unsentChanges.erase(commandId);
  if (commandId == ids::ID_USER_MANAGER) {
    // The server takes the new users first; then the console logs in again under them.
    QTimer::singleShot(kUsersSavedReconnectMs, this, [this] { OnConnect(); });
  }
}

void CMainFrame::OnSettingsTransfer(bool exporting) {
  const DialogResult chosen = RunDialog(exporting ? ids::ID_EXPORT_SETTINGS : ids::ID_IMPORT_SETTINGS, {});
  if (!chosen.accepted) return;
  // The link can drop while the picker is open: nothing is changed then.
  CServerLink* link = GetServerLink();
  if (const uint32_t box = link ? CheckLinkReady(*link) : ids::IDS_GATE_NOT_LOGGED_IN) {
    ShowStringBox(this, box);
    return;
  }
  const std::u16string path = chosen.text + u"ZAVODE\\LibPath";
  m_serverSettings->m_General.strExportLibPath = path;
  std::string packet;
  const size_t length = exporting ? link->Composer().ComposeExportSettings(UserId(), path, packet)
                                  : link->Composer().ComposeImportSettings(UserId(), path, packet);
  if (length != 0) link->SendString(std::move(packet));
}

void CMainFrame::OnExportIpMac() {
  if (m_treeView) m_treeView->ExportTree();
}

void CMainFrame::OnLanguage(std::u16string_view code) {
  if (SameLanguage(m_settings.Language, code)) return;
  // A language other than the program's own needs its string table; the probe only reads it.
  if (!SameLanguage(code, u"gb") && !LanguageFileLoads(m_settings.Path, LanguageFileCode(code))) {
    ShowStringBox(this, ids::IDS_NO_LANGUAGE);
    return;
  }
  m_settings.Language = std::u16string(code);
  m_settings.SaveAll(false);
  ExitApplication(true);
}

// Window commands

void CMainFrame::OnShowFrame(int commandId) {
  QMdiSubWindow* frame = FrameOfCommand(commandId);
  if (!frame) return;
  frame->showMaximized();
  m_area->setActiveSubWindow(frame);
}

void CMainFrame::CascadeFrames() {
  // The area's own cascade leaves every window at its size hint and the active one over the others' captions.
  // Here the windows step down by one caption from the bottom of the stack up, all of one size, so that each
  // caption shows above the window over it and the active window lies on top, last.
  const QRect r = m_area->viewport()->rect();
  QMdiSubWindow* active = m_area->activeSubWindow();
  std::vector<QMdiSubWindow*> frames;
  for (QMdiSubWindow* frame : m_area->subWindowList(QMdiArea::StackingOrder)) {
    if (!frame->isHidden() && !frame->isMinimized() && frame != active) frames.push_back(frame);
  }
  if (active && !active->isHidden() && !active->isMinimized()) frames.push_back(active);
  if (frames.empty() || r.isEmpty()) return;
  const QStyle* style = frames.front()->style();
  const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frames.front()) +
                   style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frames.front());
  // At most half the height for the steps; more windows start again at the top.
  const int steps = std::clamp(static_cast<int>(frames.size()) - 1, 1, std::max(r.height() / (2 * step), 1));
  const QSize size(std::max(r.width() - steps * step, r.width() / 2), std::max(r.height() - steps * step, step));
  for (size_t i = 0; i < frames.size(); ++i) {
    QMdiSubWindow* frame = frames[i];
    if (frame->isMaximized()) frame->showNormal();
    const int offset = step * static_cast<int>(i % static_cast<size_t>(steps + 1));
    frame->setGeometry(QRect(r.topLeft() + QPoint(offset, offset), size));
    frame->raise();
  }
  if (active) m_area->setActiveSubWindow(active);
}

void CMainFrame::OnArrangeIcons() {
  // Minimised windows in a row along the bottom of the area.
  const QRect r = m_area->viewport()->rect();
  int x = r.left();
  for (QMdiSubWindow* frame : m_area->subWindowList()) {
    if (!frame->isMinimized() || frame->isHidden()) continue;
    const QSize size = frame->size();
    frame->move(x, r.bottom() + 1 - size.height());
    x += size.width();
  }
}

// Help commands

void CMainFrame::OnAutoUpdate() {
  const QString folder = QString::fromStdU16String(m_settings.Path);
  StartExternalProgram(this, folder + QStringLiteral("/Renovex.exe"));
}

void CMainFrame::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CMainFrame::OnHelp() {
  const QString folder = QString::fromStdU16String(m_settings.Path) + u'/';
  QString file = folder + HelpFileName(m_settings.Language);
  if (!QFileInfo(file).isFile()) file = folder + HelpFileName(u"gb");
  OpenWithDesktop(this, file);
}

void CMainFrame::OnMakerSite() { OpenWithDesktop(this, Str(ids::IDS_MAKER_SITE_URL)); }

void CMainFrame::OnLoggedIn() {
  if (m_context) m_context->m_consoleOnServer = IsOwnMachineAddress(m_settings.strServer) ? 1 : 0;
  // The server's sub-folder of the log folder.
  m_settings.ServerName = m_settings.strServer;
}

void CMainFrame::OnSendMessage() {
  if (m_sendMessage) {
    m_sendMessage->showNormal();
    m_sendMessage->RebuildTree();
    return;
  }
  if (!m_context) return;
  m_sendMessage = new CSendMsgDlg(this, *m_context);
  m_sendMessage->show();
}
