// Resource ids of the machine tree's context menus and their commands, and the commands' texts.
#pragma once

namespace ids {

// Menus: the root's, a group's and a machine's.
inline constexpr int IDR_TREE_MENU_ROOT = 144;     // 全局规则
// MachineTreeIds.h names the same three menus 144 to 146 as IDR_TREE_ROOT_MENU,
// IDR_TREE_GROUP_MENU and IDR_TREE_MACHINE_MENU. A new number has to go into both headers.
inline constexpr int IDR_TREE_MENU_GROUP = 145;    // 组规则
inline constexpr int IDR_TREE_MENU_MACHINE = 146;  // IP规则
inline constexpr int IDR_TREE_MENU_SORT = 2120;    // the 排序 pop-up of the root and group menus
inline constexpr int IDR_TREE_MENU_MOVE = 2121;    // the 移动到 pop-up of the machine menu
// Win32 counts menu positions from zero and includes separators, so 5 means the sixth item. Adding
// or removing an item above it in the machine menu requires a new value here.
inline constexpr int kMoveSubmenuPosition = 5;

// Commands.
inline constexpr int ID_TREE_ADD_GROUP = 32798;
inline constexpr int ID_TREE_SEND_TO_ALL = 32805;
inline constexpr int ID_TREE_ADD_MACHINE = 32823;
inline constexpr int ID_TREE_RENAME_GROUP = 32824;
inline constexpr int ID_TREE_SEND_TO_GROUP = 32826;
inline constexpr int ID_TREE_SEND_TO_MACHINE = 32835;
// Same number as ID_SEND_MESSAGE in MainFrameIds.h. The three send commands above differ from it,
// which lets a handler tell the root, a group and a machine apart.
inline constexpr int ID_TREE_SEND_MESSAGE = 32886;      // the main frame's send-message command
inline constexpr int ID_TREE_FRAME_GROUP_RULE = 32978;  // the main frame's rule commands
inline constexpr int ID_TREE_FRAME_IP_RULE = 32979;
inline constexpr int ID_TREE_FRAME_GLOBAL_RULE = 32980;
inline constexpr int ID_TREE_FRAME_BACKUP_RULE = 33344;
inline constexpr int ID_TREE_FRAME_PAGE_MONITORING = 33366;
inline constexpr int ID_TREE_FRAME_LIBRARIES = 33121;
inline constexpr int ID_TREE_FRAME_LOG_QUERY = 32962;  // the main frame's query commands
inline constexpr int ID_TREE_FRAME_HTTP_FILE_QUERY = 33290;
inline constexpr int ID_TREE_FRAME_FTP_FILE_QUERY = 33291;
inline constexpr int ID_TREE_FRAME_MAIL_QUERY = 33292;
inline constexpr int ID_TREE_FRAME_WARN_QUERY = 33317;
inline constexpr int ID_TREE_FRAME_CHAT_QUERY = 33368;
inline constexpr int ID_TREE_FRAME_WEB_PAGE_QUERY = 33370;
inline constexpr int ID_TREE_DELETE_GROUP = 32901;
inline constexpr int ID_TREE_DELETE_MACHINE = 32902;
// One command under three names: ID_MENU_CONNECT in MainFrameIds.h and ID_CONNECT_SERVER in
// MachineTreeIds.h are 32964 as well.
inline constexpr int ID_TREE_CONNECT = 32964;
inline constexpr int ID_TREE_REFRESH = 32972;
inline constexpr int ID_TREE_ADVANCED_RULES = 33031;  // the main frame's advanced-rule command
// The check-box tree's ID_TREEEX_FIND_MACHINE has this number too, so the number alone doesn't
// tell which tree's menu sent it.
inline constexpr int ID_TREE_FIND_MACHINE = 33119;
inline constexpr int ID_TREE_ROOT_ADVANCED_RULES = 33156;
inline constexpr int ID_TREE_GROUP_ADVANCED_RULES = 33157;
inline constexpr int ID_TREE_MODIFY_MACHINE = 33160;
// Separate from ID_TREE_DELETE_GROUP, with its own question and request: this one asks
// IDS_TREE_DELETE_GROUP_MACHINES before request 137, the other asks IDS_TREE_DELETE_GROUP before
// request 114.
inline constexpr int ID_TREE_DELETE_GROUP_MACHINES = 33170;
inline constexpr int ID_TREE_GLOBAL_RULE = 33245;
inline constexpr int ID_TREE_GROUP_RULE = 33247;
inline constexpr int ID_TREE_SINGLE_RULE = 33249;
// The next twelve commands form a table of three scopes (root, group, machine) by four queries
// (log, HTTP file, other file, mail). The number is 33254 + 4 * scope + query: a group's mail
// query is 33254 + 4 + 3 = 33261. Keep the order if code relies on this.
inline constexpr int ID_TREE_ROOT_LOG_QUERY = 33254;
inline constexpr int ID_TREE_ROOT_HTTP_FILE_QUERY = 33255;
inline constexpr int ID_TREE_ROOT_OTHER_FILE_QUERY = 33256;
inline constexpr int ID_TREE_ROOT_MAIL_QUERY = 33257;
inline constexpr int ID_TREE_GROUP_LOG_QUERY = 33258;
inline constexpr int ID_TREE_GROUP_HTTP_FILE_QUERY = 33259;
inline constexpr int ID_TREE_GROUP_OTHER_FILE_QUERY = 33260;
inline constexpr int ID_TREE_GROUP_MAIL_QUERY = 33261;
inline constexpr int ID_TREE_MACHINE_LOG_QUERY = 33262;
inline constexpr int ID_TREE_MACHINE_HTTP_FILE_QUERY = 33263;
inline constexpr int ID_TREE_MACHINE_OTHER_FILE_QUERY = 33264;
inline constexpr int ID_TREE_MACHINE_MAIL_QUERY = 33265;
inline constexpr int ID_TREE_LIBRARIES = 33278;
inline constexpr int ID_TREE_BACKUP_RULE = 33373;
inline constexpr int ID_TREE_PAGE_MONITORING = 33374;
inline constexpr int ID_TREE_ALARM_QUERY = 33375;
inline constexpr int ID_TREE_FULL_PAGE_QUERY = 33376;
inline constexpr int ID_TREE_CHAT_QUERY = 33377;
inline constexpr int ID_TREE_RESET_BOUND_IPS = 33415;
// The mode is the command less this number: sorting by traffic is 33428 - 33425 = 3. There is no
// room for a sixth mode, since 33430 is already ID_TREE_MOVE_FIRST.
inline constexpr int ID_TREE_SORT_BY_NAME = 33425;  // + mode 0..4
inline constexpr int ID_TREE_SORT_BY_ADDRESS = 33426;
inline constexpr int ID_TREE_SORT_BY_ONLINE = 33427;
inline constexpr int ID_TREE_SORT_BY_TRAFFIC = 33428;
inline constexpr int ID_TREE_SORT_BY_MARK = 33429;
// The target group travels in the command number itself: index 7 is sent as 33437, and subtracting
// this base gives 7 back. The numbers up to ID_TREE_MOVE_LAST must therefore stay free of other
// commands.
inline constexpr int ID_TREE_MOVE_FIRST = 33430;  // + group index 0..99
inline constexpr int ID_TREE_MOVE_LAST = 33530;
// MFC's standard number for opening a file, outside the range of the tree's other commands.
inline constexpr int ID_TREE_FILE_OPEN = 57601;

// Strings.
inline constexpr int IDS_TREE_DELETE_GROUP = 135;     // Yes/No before request 114
inline constexpr int IDS_TREE_NEW_GROUP = 250;        // "新组"
inline constexpr int IDS_TREE_RESET_BOUND_IPS = 403;  // Yes/No before request 4385
inline constexpr int IDS_TREE_MOVE_TO = 409;          // "移动到"
// Menu texts, numbers of our own.
inline constexpr int IDS_TREE_MENU_ADD_GROUP = 61300;
inline constexpr int IDS_TREE_MENU_ADD_MACHINE = 61301;
inline constexpr int IDS_TREE_MENU_FIND = 61302;
inline constexpr int IDS_TREE_MENU_REFRESH = 61303;
inline constexpr int IDS_TREE_MENU_SORT = 61304;
// Runs parallel to the sort commands, so mode 3 is text 61305 + 3 = 61308. The block ends at
// 61309, right below IDS_TREE_MENU_GLOBAL_RULE.
inline constexpr int IDS_TREE_MENU_SORT_FIRST = 61305;  // + mode 0..4
inline constexpr int IDS_TREE_MENU_GLOBAL_RULE = 61310;
inline constexpr int IDS_TREE_MENU_VIEW_GLOBAL_RULE = 61311;
inline constexpr int IDS_TREE_MENU_ADVANCED_RULES = 61312;
inline constexpr int IDS_TREE_MENU_LIBRARIES = 61313;
inline constexpr int IDS_TREE_MENU_BACKUP = 61314;
inline constexpr int IDS_TREE_MENU_PAGE_MONITORING = 61315;
inline constexpr int IDS_TREE_MENU_RESET_BOUND_IPS = 61316;
inline constexpr int IDS_TREE_MENU_SEND_TO_ALL = 61317;
inline constexpr int IDS_TREE_MENU_SEND_TO_GROUP = 61318;
inline constexpr int IDS_TREE_MENU_SEND = 61319;
// The four query texts from here serve the twelve query commands, as the wording has no variant
// for root, group or machine.
inline constexpr int IDS_TREE_MENU_LOG_QUERY = 61320;
inline constexpr int IDS_TREE_MENU_HTTP_FILE_QUERY = 61321;
inline constexpr int IDS_TREE_MENU_OTHER_FILE_QUERY = 61322;
inline constexpr int IDS_TREE_MENU_MAIL_QUERY = 61323;
inline constexpr int IDS_TREE_MENU_ALARM_QUERY = 61324;
inline constexpr int IDS_TREE_MENU_FULL_PAGE_QUERY = 61325;
inline constexpr int IDS_TREE_MENU_CHAT_QUERY = 61326;
inline constexpr int IDS_TREE_MENU_DELETE_GROUP_MACHINES = 61327;
inline constexpr int IDS_TREE_MENU_DELETE_GROUP = 61328;
inline constexpr int IDS_TREE_MENU_RENAME = 61329;
inline constexpr int IDS_TREE_MENU_DELETE_MACHINE = 61330;
inline constexpr int IDS_TREE_MENU_MODIFY_MACHINE = 61331;
inline constexpr int IDS_TREE_MENU_SINGLE_RULE = 61332;
inline constexpr int IDS_TREE_MENU_GROUP_RULE = 61333;
inline constexpr int IDS_TREE_MENU_VIEW_GROUP_RULE = 61334;
inline constexpr int IDS_TREE_MENU_MACHINE_TITLE = 61335;     // "IP规则"
// A question for a box, although it continues the menu texts' numbering. The menu entry that leads
// to it is IDS_TREE_MENU_DELETE_GROUP_MACHINES (61327).
inline constexpr int IDS_TREE_DELETE_GROUP_MACHINES = 61336;  // Yes/No before request 137

}  // namespace ids
