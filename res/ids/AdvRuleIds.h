// Resource ids of the advanced-rule editors: the sheet's page, the seven part editors and the application
// mask, their controls and their texts.
#pragma once

namespace ids {

// Templates.
inline constexpr int IDD_ADV_RULE_PAGE = 173;     // 高级规则设置
// The resource compiler reads macros, not constexpr constants, so an .rc script cannot take these
// numbers from here; a renumbered template must be changed in both places.
inline constexpr int IDD_ADV_IP_RULE = 175;       // 高级IP规则设置
inline constexpr int IDD_ADV_PORT_RULE = 176;     // 高级端口规则设置
inline constexpr int IDD_ADV_APP_RULE = 179;      // 互联网,内网,高级管理设置
inline constexpr int IDD_ADV_KEY_WORD = 180;      // 指定上网设置
// IDS_RULE_APPLY_TO is 181 as well. Dialogs and strings are separate resource types, so the two do
// not collide.
inline constexpr int IDD_ADV_FILE_DOWN = 181;     // 文件下载高级控制
inline constexpr int IDD_ADV_FILE_UP = 182;       // 文件上传高级控制
inline constexpr int IDD_ADV_SEND_MAIL = 186;     // 发送邮件高级控制
inline constexpr int IDD_ADV_RECEIVE_MAIL = 187;  // 接收邮件高级控制

// The page.
inline constexpr int IDC_AR_RULE_LIST = 1045;
// Control ids need to be unique only within one dialog. 1053 is also IDC_IP_ADD, just as 1045 is
// both the rule list and IDC_IP_ALLOWED, so a handler must know which dialog sent the id.
inline constexpr int IDC_AR_ADD = 1053;
inline constexpr int IDC_AR_RENAME = 1152;
inline constexpr int IDC_AR_DELETE = 1151;
inline constexpr int IDC_AR_NAME = 1167;
inline constexpr int IDC_AR_USE_TIME = 1113;
// The days run without a gap, so a day's box is this id plus its distance from Monday: Thursday is
// 1157 + 3 = 1160.
inline constexpr int IDC_AR_MONDAY = 1157;  // to 1163, Sunday
inline constexpr int IDC_AR_START_TIME = 1168;
inline constexpr int IDC_AR_END_TIME = 1169;
inline constexpr int IDC_AR_SAVE = 1170;
inline constexpr int IDC_AR_IP_RULE = 1153;
inline constexpr int IDC_AR_PORT_RULE = 1154;
inline constexpr int IDC_AR_KEY_WORD = 1210;
// 133 lies far from the other part buttons, and their ids are not consecutive either, so a range
// of ids cannot cover the nine buttons; each has to be named.
inline constexpr int IDC_AR_FILE_DOWN = 133;
inline constexpr int IDC_AR_FILE_UP = 1110;
inline constexpr int IDC_AR_SEND_MAIL = 1111;
inline constexpr int IDC_AR_RECEIVE_MAIL = 1112;
inline constexpr int IDC_AR_APP_RULE = 1155;
// The ninth part button. Its dialog's template, IDD_ADV_INFO_BACK_RULE, is defined in
// res/ids/BackupRuleIds.h and not among the templates above.
inline constexpr int IDC_AR_BACKUP_RULE = 1378;
// Equals the standard IDCANCEL, which the dialog manager also sends for Esc, so the key and the
// button arrive as the same command.
inline constexpr int IDC_AR_CANCEL = 2;

// The part editors: the mode radios and lists of each box (the tables of the editors give which is which).
inline constexpr int IDC_MODE_NONE = 1172, IDC_MODE_ALLOW = 1173, IDC_MODE_BLOCK = 1174;
inline constexpr int IDC_IP_ALLOWED = 1045, IDC_IP_ADD = 1053, IDC_IP_DELETE = 1054;
inline constexpr int IDC_IP_RANGES = 1175, IDC_IP_ADD_RANGE = 1055, IDC_IP_DELETE_RANGE = 1112;
// These three are neither consecutive nor near each other, so mode 1 is not MODE0 + 1, and a call
// that takes a first and last radio, such as CheckRadioButton, would span 131 to 1181. 1175 is
// also IDC_IP_RANGES and IDC_MAIL_R_MODE0.
inline constexpr int IDC_PORT_UDP_MODE0 = 1175, IDC_PORT_UDP_MODE1 = 131, IDC_PORT_UDP_MODE2 = 1181;
inline constexpr int IDC_PORT_TCP_PORTS = 1177, IDC_PORT_TCP_ADD = 1180, IDC_PORT_TCP_DELETE = 1126;
inline constexpr int IDC_PORT_TCP_RANGES = 1178, IDC_PORT_TCP_ADD_RANGE = 1127, IDC_PORT_TCP_DELETE_RANGE = 1179;
inline constexpr int IDC_PORT_UDP_PORTS = 1182, IDC_PORT_UDP_ADD = 1184, IDC_PORT_UDP_DELETE = 1128;
inline constexpr int IDC_PORT_UDP_RANGES = 1183, IDC_PORT_UDP_ADD_RANGE = 1129, IDC_PORT_UDP_DELETE_RANGE = 1185;
// Not the standard IDOK and IDCANCEL, which are 1 and 2: Esc sends 2, so it does not arrive as
// IDC_PORT_CANCEL.
inline constexpr int IDC_PORT_OK = 7, IDC_PORT_CANCEL = 8;
inline constexpr int IDC_WORDS_ALLOWED = 1210, IDC_WORDS_ADD = 1212, IDC_WORDS_DELETE = 1213;
inline constexpr int IDC_WORDS_BLOCKED = 1211, IDC_WORDS_ADD_BLOCKED = 1216, IDC_WORDS_DELETE_BLOCKED = 1217;
inline constexpr int IDC_MAIL_S_MODE0 = 1349, IDC_MAIL_S_MODE1 = 1350, IDC_MAIL_S_MODE2 = 1351;
inline constexpr int IDC_MAIL_S_ALLOWED = 1252, IDC_MAIL_S_ADD = 1254, IDC_MAIL_S_DELETE = 1255;
inline constexpr int IDC_MAIL_S_BLOCKED = 1253, IDC_MAIL_S_ADD_BLOCKED = 1256, IDC_MAIL_S_DELETE_BLOCKED = 1257;
// Consecutive, unlike the UDP radios, but shared with the port editor, where 1175 is a radio too
// and 1177 is the TCP port list.
inline constexpr int IDC_MAIL_R_MODE0 = 1175, IDC_MAIL_R_MODE1 = 1176, IDC_MAIL_R_MODE2 = 1177;
inline constexpr int IDC_MAIL_R_ALLOWED = 1214, IDC_MAIL_R_ADD = 1258, IDC_MAIL_R_DELETE = 1259;
inline constexpr int IDC_MAIL_R_BLOCKED = 1215, IDC_MAIL_R_ADD_BLOCKED = 1260, IDC_MAIL_R_DELETE_BLOCKED = 1261;

// Boxes and the sheet's caption.
inline constexpr int IDS_AR_SHEET_CAPTION = 121;  // 高级规则设置
inline constexpr int IDS_AR_NO_EXTENSION = 150;   // mode 1 without a file extension
inline constexpr int IDS_AR_NO_ADDRESS = 153;
inline constexpr int IDS_AR_NO_SITE = 154;
inline constexpr int IDS_AR_PORT_RANGE_TAKEN = 155;
inline constexpr int IDS_AR_NO_TCP_PORT = 156;
inline constexpr int IDS_AR_NO_SENDER_SERVER = 157;
inline constexpr int IDS_AR_NO_RECEIVER_SERVER = 158;
inline constexpr int IDS_AR_NO_RULE = 159;         // 请先选一个规则,或者添加一条规则
inline constexpr int IDS_AR_NAME_TAKEN = 160;      // 规则名不能重复
// The limit of 20 is written into the text itself, so a change of the limit must change the string
// too.
inline constexpr int IDS_AR_TOO_MANY_RULES = 161;  // 规则总数量不能超过20条
inline constexpr int IDS_AR_CLOSE_MODIFIED = 162;  // closing while the page is modified

// Texts of our own: the part editors' captions, radios, group boxes, buttons and notes.
inline constexpr int IDS_AR_CAPTION_IP = 61500;
inline constexpr int IDS_AR_CAPTION_PORT = 61501;
inline constexpr int IDS_AR_CAPTION_KEY_WORD = 61502;
inline constexpr int IDS_AR_CAPTION_FILE_DOWN = 61503;
inline constexpr int IDS_AR_CAPTION_FILE_UP = 61504;
inline constexpr int IDS_AR_CAPTION_SEND_MAIL = 61505;
inline constexpr int IDS_AR_CAPTION_RECEIVE_MAIL = 61506;
inline constexpr int IDS_AR_CAPTION_APP = 61507;

inline constexpr int IDS_AR_NOTE_IP = 61510;
inline constexpr int IDS_AR_NOTE_PORT = 61511;

inline constexpr int IDS_AR_NO_FILTER = 61520;          // 不过滤
inline constexpr int IDS_AR_ALLOW_ONLY = 61521;         // 只允许通过
inline constexpr int IDS_AR_BLOCK_IP_RANGES = 61522;    // 阻止IP段
// Only the blocking text differs between addresses and ports; 61520 and 61521 name neither.
inline constexpr int IDS_AR_BLOCK_PORT_RANGES = 61523;  // 阻止端口段
inline constexpr int IDS_AR_NO_SITE_GIVEN = 61524;      // 不指定任何网址
inline constexpr int IDS_AR_SITES_ONLY = 61525;         // 指定上网(只允许通过)
inline constexpr int IDS_AR_NO_EXTENSION_FILTER = 61526;
inline constexpr int IDS_AR_EXTENSIONS_ONLY = 61527;
inline constexpr int IDS_AR_BLOCK_EXTENSIONS = 61528;
inline constexpr int IDS_AR_NO_MAIL_CONTROL = 61529;  // 不控制
// Eight texts in a regular order: send before receive, then SBOX before RBOX, then ONLY before
// BLOCK. The last, receive, RBOX and BLOCK, is 61530 + 4 + 2 + 1 = 61537.
inline constexpr int IDS_AR_SEND_SBOX_ONLY = 61530;
inline constexpr int IDS_AR_SEND_SBOX_BLOCK = 61531;
inline constexpr int IDS_AR_SEND_RBOX_ONLY = 61532;
inline constexpr int IDS_AR_SEND_RBOX_BLOCK = 61533;
inline constexpr int IDS_AR_RECEIVE_SBOX_ONLY = 61534;
inline constexpr int IDS_AR_RECEIVE_SBOX_BLOCK = 61535;
inline constexpr int IDS_AR_RECEIVE_RBOX_ONLY = 61536;
inline constexpr int IDS_AR_RECEIVE_RBOX_BLOCK = 61537;

inline constexpr int IDS_AR_GROUP_IP_MODE = 61540;     // IP规则控制类型
inline constexpr int IDS_AR_GROUP_IP_ALLOWED = 61541;  // 只允许通过IP表
inline constexpr int IDS_AR_GROUP_IP_BLOCKED = 61542;  // 阻止的IP段列表
inline constexpr int IDS_AR_GROUP_TCP_MODE = 61543;
inline constexpr int IDS_AR_GROUP_TCP_ALLOWED = 61544;
inline constexpr int IDS_AR_GROUP_TCP_BLOCKED = 61545;
inline constexpr int IDS_AR_GROUP_UDP_MODE = 61546;
inline constexpr int IDS_AR_GROUP_UDP_ALLOWED = 61547;
inline constexpr int IDS_AR_GROUP_UDP_BLOCKED = 61548;
inline constexpr int IDS_AR_GROUP_SITE_MODE = 61549;
inline constexpr int IDS_AR_GROUP_SITES = 61550;
inline constexpr int IDS_AR_GROUP_FILE_MODE = 61551;
inline constexpr int IDS_AR_GROUP_FILES_ALLOWED = 61552;
inline constexpr int IDS_AR_GROUP_FILES_BLOCKED = 61553;
inline constexpr int IDS_AR_GROUP_SBOX_MODE = 61554;     // 发件箱控制
inline constexpr int IDS_AR_GROUP_SBOX_ALLOWED = 61555;  // 只允许使用的发件箱
inline constexpr int IDS_AR_GROUP_SBOX_BLOCKED = 61556;  // 限定的发件箱
inline constexpr int IDS_AR_GROUP_RBOX_MODE = 61557;     // 收件箱控制
inline constexpr int IDS_AR_GROUP_SEND_RBOX_ALLOWED = 61558;
// The allowed receiver boxes have one text for sending and one for receiving, while the blocked
// ones have the single text 61560.
inline constexpr int IDS_AR_GROUP_RECEIVE_RBOX_ALLOWED = 61559;
inline constexpr int IDS_AR_GROUP_RBOX_BLOCKED = 61560;  // 限定接收的邮箱

inline constexpr int IDS_AR_ADD = 61570;           // 添加
inline constexpr int IDS_AR_DELETE = 61571;        // 删除
inline constexpr int IDS_AR_ADD_RANGE = 61572;     // 添加段
inline constexpr int IDS_AR_DELETE_RANGE = 61573;  // 删除段
inline constexpr int IDS_AR_OK = 61574;            // 确定
inline constexpr int IDS_AR_CANCEL = 61575;        // 取消

// The page's own texts.
inline constexpr int IDS_AR_RENAME = 61576;  // 编辑规则名
inline constexpr int IDS_AR_USE_TIME = 61577;
// In the same order as the day boxes from IDC_AR_MONDAY, so one index serves both: Thursday, index
// 3, is box 1160 with text 61581. The start time's text follows Sunday's directly.
inline constexpr int IDS_AR_MONDAY = 61578;  // to 61584, Sunday
inline constexpr int IDS_AR_START_TIME = 61585;
inline constexpr int IDS_AR_END_TIME = 61586;
inline constexpr int IDS_AR_SAVE = 61587;
inline constexpr int IDS_AR_SAVE_NOTE = 61588;
// Consecutive although the buttons' own ids are scattered, so a text is found by the button's
// position and not from its id: the third button's is 61589 + 2 = 61591. The block is full, as
// 61598 is already the list's group box.
inline constexpr int IDS_AR_PART_BUTTON_FIRST = 61589;  // to 61597: the nine part buttons in the page's order
inline constexpr int IDS_AR_RULE_NAMES = 61598;         // the list's group box

}  // namespace ids
