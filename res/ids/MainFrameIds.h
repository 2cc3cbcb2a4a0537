// Resource ids of the main frame and the application: menus, commands, button bars, status panes and texts.
// Numbers of our own lie in 52800-52999.
#pragma once

namespace ids {

// Resources.
inline constexpr int IDD_ABOUTBOX = 100;
// Win32 keys a resource by type and number together, so the menu and the icon can both be 128.
// Giving either one a new number means splitting this name in two.
inline constexpr int IDR_MAINFRAME = 128;  // menu bar, frame icon and tray icon
inline constexpr int IDR_TRAY_MENU = 142;
// Equals the Win32 IDOK, which the dialog manager also sends when Enter is pressed and no button
// is the default. Another number would cut the button off from that standard handling.
inline constexpr int IDC_ABOUT_OK = 1;
inline constexpr int IDC_ABOUT_PRODUCT = 52990;
inline constexpr int IDC_ABOUT_CONTACT = 52991;
inline constexpr int IDC_STATUS_BAR = 59393;  // AFX_IDW_STATUS_BAR
// The three bars take consecutive numbers at the upper end of this header's own range, away from
// the menu texts, which end at 52949.
inline constexpr int IDW_QUERY_BAR = 52980;
inline constexpr int IDW_RULE_BAR = 52981;
inline constexpr int IDW_FILTER_BAR = 52982;

// 系统设置
inline constexpr int ID_MENU_CONNECT = 32964;
inline constexpr int ID_STOP_SERVICE = 33410;
inline constexpr int ID_FACTORY_RULES = 33413;
inline constexpr int ID_RESTART_SERVER = 33411;
inline constexpr int ID_RIGHTS_VIEW = 33123;
inline constexpr int ID_PORT_DEFINE = 33268;
inline constexpr int ID_NETWORK_SETTINGS = 33273;
inline constexpr int ID_USER_MANAGER = 33277;
inline constexpr int ID_ACCOUNT_MANAGER = 33534;
inline constexpr int ID_SYSTEM_SETTINGS = 33172;
inline constexpr int ID_EXPORT_SETTINGS = 33282;
inline constexpr int ID_IMPORT_SETTINGS = 33283;
inline constexpr int ID_EXPORT_IP_MAC = 33318;
// MFC's standard number for leaving the application. The tray menu's ID_TRAY_EXIT (32788) is a
// different command, so a handler mapped to one is not reached by the other.
inline constexpr int ID_APP_EXIT = 57665;  // 隐藏(&X): hides the frame unless the program is exiting

// 日志管理
inline constexpr int ID_LOG_QUERY = 32962;
// Numbers here follow no order, although the entries do: 33317 stands between 32962 and 33368. A
// command range over the log queries would take in foreign commands such as ID_FILTER_MSN (33312),
// so map them singly. TreeCommandIds.h repeats these values as ID_TREE_FRAME_ names.
inline constexpr int ID_WARN_QUERY = 33317;
inline constexpr int ID_CHAT_QUERY = 33368;
inline constexpr int ID_MAIL_QUERY = 33292;
inline constexpr int ID_HTTP_FILE_QUERY = 33290;
inline constexpr int ID_FTP_FILE_QUERY = 33291;
inline constexpr int ID_WEB_PAGE_QUERY = 33370;
inline constexpr int ID_FLUX_QUERY = 33108;
inline constexpr int ID_EXPORT_LOG = 32984;

// 规则设置
inline constexpr int ID_IP_RULE = 32979;
// The tree's menu header holds the same three rule commands as ID_TREE_FRAME_GROUP_RULE,
// ID_TREE_FRAME_IP_RULE and ID_TREE_FRAME_GLOBAL_RULE. Change both headers together, or a command
// sent from the tree no longer matches the frame's.
inline constexpr int ID_GROUP_RULE = 32978;
inline constexpr int ID_GLOBAL_RULE = 32980;
inline constexpr int ID_ADVANCED_RULE = 33031;
inline constexpr int ID_BACKUP_RULE = 33344;
inline constexpr int ID_PAGE_MONITOR_RULE = 33366;
inline constexpr int ID_NO_BLOCK_ADDRESSES = 33005;
inline constexpr int ID_IDLE_ADDRESSES = 33217;
inline constexpr int ID_LIBRARY_MANAGER = 33121;

// 内容过滤
inline constexpr int ID_FILTER_SEND_MAIL = 33230;
inline constexpr int ID_FILTER_RECEIVE_MAIL = 33231;
inline constexpr int ID_FILTER_FORUM = 33226;
inline constexpr int ID_FILTER_QQ_NUMBER = 33228;
inline constexpr int ID_FILTER_MSN = 33312;
inline constexpr int ID_FILTER_YAHOO = 33313;
inline constexpr int ID_FILTER_QQ_ROOM = 33314;
inline constexpr int ID_FILTER_ICQ = 33315;

// 带宽流量
inline constexpr int ID_FLUX_TOTAL = 33194;
// A traffic kind can't be had by subtracting ID_FLUX_TOTAL. The run breaks after a few entries:
// ID_FLUX_ICQ gives 33212 - 33194 = 18, beyond the last kind, 15, that PolicyEditorIds.h allows
// for the captions. Use an explicit mapping.
inline constexpr int ID_FLUX_TCP = 33195;
inline constexpr int ID_FLUX_UDP = 33196;
inline constexpr int ID_FLUX_ICMP = 33197;
inline constexpr int ID_FLUX_IGMP = 33214;
inline constexpr int ID_FLUX_WEB = 33198;
inline constexpr int ID_FLUX_MAIL = 33199;
inline constexpr int ID_FLUX_FTP = 33200;
inline constexpr int ID_FLUX_QQ = 33201;
inline constexpr int ID_FLUX_MSN = 33202;
inline constexpr int ID_FLUX_POPO = 33209;
inline constexpr int ID_FLUX_UC = 33210;
inline constexpr int ID_FLUX_YAHOO = 33207;
inline constexpr int ID_FLUX_ICQ = 33212;

// 语言(Lang)
inline constexpr int ID_LANG_GB = 33236;
// The languages form two runs, 33236 to 33238 and 33382 to 33383, so an index taken from the first
// number fails for the second run: ID_LANG_JP would give 146.
inline constexpr int ID_LANG_BIG5 = 33237;
inline constexpr int ID_LANG_EN = 33238;
inline constexpr int ID_LANG_JP = 33382;
inline constexpr int ID_LANG_KO = 33383;

// 窗口管理
inline constexpr int ID_RESTORE_WINDOWS = 32889;
// Cascade, tile and arrange carry MFC's standard window command numbers, with tile being the
// horizontal one. CMDIFrameWnd handles these by number, so renumbering them would lose the
// built-in behaviour.
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE = 57651;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_MACHINE = 32895;
inline constexpr int ID_WINDOW_WEB = 32896;
inline constexpr int ID_WINDOW_CHAT = 32898;
inline constexpr int ID_WINDOW_QQ = 33045;
inline constexpr int ID_WINDOW_MAIL = 33049;
inline constexpr int ID_WINDOW_UPDOWN = 33046;
inline constexpr int ID_WINDOW_FLUX = 33047;
inline constexpr int ID_WINDOW_ALARM = 32899;

// 帮助(&H)
inline constexpr int ID_AUTO_UPDATE = 33417;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_HELP_FILE = 33114;
inline constexpr int ID_MAKER_SITE = 33117;

// The tray menu 开始.
inline constexpr int ID_TRAY_SHOW = 33111;
// The tray's connect and about entries have numbers of their own, unlike 32964 and 57664 in the
// menu bar. Each needs its own mapping even where the action is the same.
inline constexpr int ID_TRAY_HIDE = 33112;
inline constexpr int ID_TRAY_CONNECT = 32789;
inline constexpr int ID_TRAY_ABOUT = 32790;
inline constexpr int ID_TRAY_EXIT = 32788;

// No menu entry: sent by the tree commands.
inline constexpr int ID_SEND_MESSAGE = 32886;

// Status bar panes.
inline constexpr int ID_SEPARATOR = 0;
// These are MFC's standard indicator numbers, by which the frame window switches the lock-key
// panes on and off. The pane number is not the text's number: caps lock is pane 59137 but text
// 52970.
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;

// Boxes and texts of the string table.
inline constexpr int IDS_FACTORY_RULES_QUESTION = 1;
inline constexpr int IDS_ALREADY_RUNNING = 182;
inline constexpr int IDS_CAPTION = 346;
inline constexpr int IDS_NO_LANGUAGE = 362;
inline constexpr int IDS_STOP_SERVICE_QUESTION = 393;
inline constexpr int IDS_RESTART_SERVER_QUESTION = 394;
inline constexpr int IDS_ONLY_ADMIN_USERS = 423;
inline constexpr int IDS_IDLE_MESSAGE = 57345;  // AFX_IDS_IDLEMESSAGE

// Menu texts: pop-ups 52800-52809, entries 52810-52949 (in menu order).
inline constexpr int IDS_MENU_SYSTEM = 52800;
// Entry texts are numbered by position too. The log menu's start at 52830 in SharedIds.h, so its
// fourth entry, the mail query, is 52830 + 3 = 52833. Inserting an entry in the middle shifts
// those below it, and the query captions share these numbers.
inline constexpr int IDS_MENU_LOGS = 52801;
inline constexpr int IDS_MENU_RULES = 52802;
inline constexpr int IDS_MENU_FILTERS = 52803;
inline constexpr int IDS_MENU_FLUX = 52804;
inline constexpr int IDS_MENU_LANGUAGE = 52805;
inline constexpr int IDS_MENU_WINDOWS = 52806;
inline constexpr int IDS_MENU_HELP = 52807;
inline constexpr int IDS_MENU_TRAY = 52808;

// Texts of our own.
inline constexpr int IDS_MACHINE_FRAME_CAPTION = 52950;  // "机器控制"
inline constexpr int IDS_PROGRAM_MISSING = 52951;
inline constexpr int IDS_PROGRAM_FAILED = 52952;
inline constexpr int IDS_FILE_MISSING = 52953;
inline constexpr int IDS_MAKER_SITE_URL = 52954;
inline constexpr int IDS_SYSTEM_PROGRAM_MISSING = 52955;
inline constexpr int IDS_ABOUT_CAPTION = 52960;
// The text and the control that shows it are numbered apart: this string is 52961, while the
// control IDC_ABOUT_PRODUCT is 52990.
inline constexpr int IDS_ABOUT_PRODUCT = 52961;
inline constexpr int IDS_ABOUT_CONTACT = 52962;
inline constexpr int IDS_ABOUT_OK = 52963;
inline constexpr int IDS_INDICATOR_CAPS = 52970;
inline constexpr int IDS_INDICATOR_NUM = 52971;
inline constexpr int IDS_INDICATOR_SCRL = 52972;

}  // namespace ids
