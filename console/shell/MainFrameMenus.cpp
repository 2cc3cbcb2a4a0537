// The main frame's menus: the menu bar and the tray menu, laid out from their tables, each entry running its
// command from the command table.
#include "console/shell/MainFrame.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>

#include <vector>

#include "console/controls/ConsoleIcons.h"
#include "console/controls/ControlId.h"
#include "console/controls/Str.h"
#include "console/shell/MainFrameBars.h"
#include "console/shell/MainFrameCommandRow.h"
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

constexpr int kSystemPopup = 0;

// The icon of a menu entry: the icon of the command's button where it has one, every bandwidth kind the
// bandwidth button's, and a theme icon for the menus' own commands. The window commands take their window's
// icon once the windows exist.
QIcon MenuIcon(int command) {
  using namespace ids;
  if (const int icon = ButtonIcon(command)) return ConsoleIcon(icon);
  if (command >= ID_FLUX_TCP && command <= ID_FLUX_IGMP) return ConsoleIcon(ButtonIcon(ID_FLUX_TOTAL));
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
      connect(action, &QAction::triggered, this, [this, action, id] {
        // A click flips a checkable entry's mark before the command runs; the mark shows a state that only the
        // command changes, and it may refuse or be answered No.
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        OnCommand(id);
      });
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

void CMainFrame::SetServiceMenuCheck(int flag) {
  QMenu* system = MenuPopup(kSystemPopup);
  if (QAction* stop = system ? FindById<QAction>(system, ids::ID_STOP_SERVICE) : nullptr) stop->setChecked(flag == 1);
}
