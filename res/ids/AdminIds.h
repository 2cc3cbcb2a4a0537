// Resource ids of the administration dialogs: the internet accounts, the console users and their rights, the
// port definitions, the network and system settings of the server and its drive picker. Numbers of our own lie
// in 61700-61799.
#pragma once

namespace ids {

// The account list.
inline constexpr int IDD_ACCOUNT_MANAGER = 401;
// 1453 also stands for IDC_BATCH_DRAW_PASSWORDS and IDC_SYS_CONTROL_ALL. Control numbers here are
// unique only within their own dialog, so a control must be looked up in the dialog it belongs to,
// and a switch that lists two of these names as cases does not compile.
inline constexpr int IDC_ACCOUNT_SWITCH = 1453;
inline constexpr int IDC_ACCOUNT_LIST = 1484;
inline constexpr int IDC_ACCOUNT_EXEMPT_LIST = 1501;
inline constexpr int IDC_ACCOUNT_EXEMPT_ADD = 1502;
inline constexpr int IDC_ACCOUNT_EXEMPT_DELETE = 1503;
inline constexpr int IDC_ACCOUNT_NAME = 1319;
// 1303 is a password field in three dialogs: this one, the batch (IDC_BATCH_PASSWORD) and the user
// dialog (IDC_USER_NEW_PASSWORD).
inline constexpr int IDC_ACCOUNT_PASSWORD = 1303;
inline constexpr int IDC_ACCOUNT_REMARK = 1491;
// 1110 is also IDC_NET_SUBNET_ADD and IDC_SYS_CHANGE_LOG_PATH.
inline constexpr int IDC_ACCOUNT_ADD = 1110;
inline constexpr int IDC_ACCOUNT_BATCH = 1495;
inline constexpr int IDC_ACCOUNT_DELETE = 1053;
inline constexpr int IDC_ACCOUNT_MODIFY = 1349;
// 1378 returns in the user dialog as the hidden IDC_USER_LOG_TYPES, so a handler shared by both
// dialogs cannot go by the number alone.
inline constexpr int IDC_ACCOUNT_EXPORT = 1378;

// The batch of accounts.
inline constexpr int IDD_AUTO_ADD_ACCOUNT = 403;
inline constexpr int IDC_BATCH_START = 1496;
inline constexpr int IDC_BATCH_COUNT = 1497;
inline constexpr int IDC_BATCH_DRAW_PASSWORDS = 1453;
inline constexpr int IDC_BATCH_PASSWORD = 1303;

// The console users.
inline constexpr int IDD_USER_MANAGER = 203;
inline constexpr int IDC_USER_LIST = 1045;
inline constexpr int IDC_USER_ADD = 1348;
inline constexpr int IDC_USER_EDIT = 1349;
inline constexpr int IDC_USER_DELETE = 1350;

// The IDC_USER_ prefix covers two dialogs. The four names above belong to the user list (203);
// those from IDC_USER_ID to IDC_USER_CANCEL belong to this one (198).
inline constexpr int IDD_ADD_EDIT_USER = 198;
inline constexpr int IDC_USER_ID = 1298;
inline constexpr int IDC_USER_NAME = 1011;
inline constexpr int IDC_USER_READ_LOG = 1299;
inline constexpr int IDC_USER_SET_RULE = 1300;
inline constexpr int IDC_USER_GROUP = 1301;
inline constexpr int IDC_USER_OLD_PASSWORD = 1302;
inline constexpr int IDC_USER_NEW_PASSWORD = 1303;
inline constexpr int IDC_USER_CONFIRMATION = 1304;
inline constexpr int IDC_USER_LOG_TYPES = 1378;  // hidden: the log-type mask is carried unchanged
// The user dialog has 1001 and 1003 where the others have the 1 and 2 of IDC_ADMIN_OK and
// IDC_ADMIN_CANCEL, so code common to the dialogs must treat it apart.
inline constexpr int IDC_USER_OK = 1001;
inline constexpr int IDC_USER_CANCEL = 1003;

inline constexpr int IDD_RIGHTS_VIEW = 194;
inline constexpr int IDC_RIGHTS_GROUP = 1275;
// 1014 is IDC_PORT_SMTP in the port dialog.
inline constexpr int IDC_RIGHTS_READ_LOG = 1014;
inline constexpr int IDC_RIGHTS_SET_RULE = 1274;

// The port definitions.
inline constexpr int IDD_PORT_DEFINE = 275;
// HTTP stands apart from the run 1013 to 1015 of FTP, SMTP and POP3, so the four fields cannot be
// reached by counting up from one base.
inline constexpr int IDC_PORT_HTTP = 1379;
inline constexpr int IDC_PORT_FTP = 1013;
inline constexpr int IDC_PORT_SMTP = 1014;
inline constexpr int IDC_PORT_POP3 = 1015;
inline constexpr int IDC_PORT_TCP_LIST = 1380;
inline constexpr int IDC_PORT_UDP_LIST = 1381;
// The TCP and UDP lists are 1 apart, but their buttons are 2 apart: 1382 and 1383 are TCP's, 1384
// and 1385 are UDP's.
inline constexpr int IDC_PORT_TCP_ADD = 1382;
inline constexpr int IDC_PORT_TCP_DELETE = 1383;
inline constexpr int IDC_PORT_UDP_ADD = 1384;
inline constexpr int IDC_PORT_UDP_DELETE = 1385;

// The network settings.
inline constexpr int IDD_NETWORK_SETTINGS = 199;
inline constexpr int IDC_NET_WORK_MODE = 1305;
inline constexpr int IDC_NET_NETWORK_MODE = 1306;
inline constexpr int IDC_NET_CAPTURE_ADAPTER = 1362;
inline constexpr int IDC_NET_COMMUNICATION_ADAPTER = 1364;
inline constexpr int IDC_NET_MIRROR = 1307;
inline constexpr int IDC_NET_GATEWAY = 1130;
inline constexpr int IDC_NET_INNER_GATEWAY = 1309;
inline constexpr int IDC_NET_MASK = 1310;
inline constexpr int IDC_NET_TEST = 1351;
inline constexpr int IDC_NET_SUBNET_SWITCH = 1312;
inline constexpr int IDC_NET_SUBNET_LIST = 1313;
// The switch, the list and the delete button run from 1312 to 1314, but the add button lies
// outside that run.
inline constexpr int IDC_NET_SUBNET_ADD = 1110;
inline constexpr int IDC_NET_SUBNET_DELETE = 1314;
inline constexpr int IDC_NET_PROXY_SWITCH = 1315;
inline constexpr int IDC_NET_PROXY_ADDRESS = 1316;
inline constexpr int IDC_NET_PROXY_PORT = 1317;

// The system settings.
inline constexpr int IDD_SYSTEM_SETTINGS = 202;
inline constexpr int IDC_SYS_LOG_PATH = 1352;
inline constexpr int IDC_SYS_CHANGE_LOG_PATH = 1110;
inline constexpr int IDC_SYS_LOG_DAYS = 1339;
inline constexpr int IDC_SYS_DISK_WARNING = 1346;
inline constexpr int IDC_SYS_DISK_LIMIT = 1347;
inline constexpr int IDC_SYS_EXPORT_PATH = 1361;
inline constexpr int IDC_SYS_CONTROL_ALL = 1453;
inline constexpr int IDC_SYS_SECURITY_CHECK = 1459;
inline constexpr int IDC_SYS_FORBID_REMOTE = 1468;

// The drive picker.
inline constexpr int IDD_SELECT_DIR = 250;
inline constexpr int IDC_SELECT_DIR_TREE = 1359;

// OK (保存) and Cancel of every dialog but the user dialog.
inline constexpr int IDC_ADMIN_OK = 1;
// 1 and 2 are also the values of IDOK and IDCANCEL on Windows.
inline constexpr int IDC_ADMIN_CANCEL = 2;

// The administration dialogs' texts in the string table.
inline constexpr int IDS_ADMIN_USER_NAME_HEADER = 129;
// String numbers are plain ints like the dialog and control numbers, so the compiler accepts an
// IDC_ name where LoadStr wants an IDS_ one; the result is an empty text when the table has no
// such id.
inline constexpr int IDS_ADMIN_RIGHT_YES = 223;
inline constexpr int IDS_ADMIN_RIGHT_NO = 224;
inline constexpr int IDS_ADMIN_SEND_QUESTION = 231;
// The work modes fill 243 to 245 and the network modes follow at once with 246 and 247. An index
// added to the first work mode must stay within 0 to 2, since 3 already names a network mode.
inline constexpr int IDS_ADMIN_WORK_MODE_BYPASS = 243;
inline constexpr int IDS_ADMIN_WORK_MODE_FIREWALL = 244;
inline constexpr int IDS_ADMIN_WORK_MODE_BRIDGE = 245;
inline constexpr int IDS_ADMIN_NETWORK_MODE_NORMAL = 246;
inline constexpr int IDS_ADMIN_NETWORK_MODE_SECURE = 247;
// Takes four texts, the last two being the disk size and the free space. A language file that
// replaces the line must keep the four places in the same order, since a bare %s is filled by
// position.
inline constexpr int IDS_ADMIN_DRIVE_LINE = 251;  // %s [%s][磁盘大小 %s][剩余空间 %s]
inline constexpr int IDS_ADMIN_BAD_FOLDER = 252;
inline constexpr int IDS_ADMIN_USER_ID_HEADER = 336;
inline constexpr int IDS_ADMIN_USER_GROUP_HEADER = 337;
inline constexpr int IDS_ADMIN_USER_RIGHTS_HEADER = 338;
inline constexpr int IDS_ADMIN_GATEWAY_FAILED = 347;
inline constexpr int IDS_ADMIN_INNER_GATEWAY_FAILED = 348;
// The \r\n is in the escaped form of the string files, which Unescape turns into a real line
// break. The gateway's address comes first, the inner gateway's second.
inline constexpr int IDS_ADMIN_GATEWAY_MACS = 349;    // 网关MAC:%s;\r\n内部网关MAC%s
inline constexpr int IDS_ADMIN_GROUP_MACHINES = 390;  // 第%d组机器
inline constexpr int IDS_ADMIN_READ_LOG = 396;
inline constexpr int IDS_ADMIN_SET_RULE = 397;
inline constexpr int IDS_ADMIN_ACCOUNT_TOO_LONG = 412;
inline constexpr int IDS_ADMIN_ACCOUNT_EXISTS = 413;
inline constexpr int IDS_ADMIN_ACCOUNT_LIMIT = 414;
inline constexpr int IDS_ADMIN_BATCH_COUNT = 415;
inline constexpr int IDS_ADMIN_ADD_USER_TITLE = 417;
inline constexpr int IDS_ADMIN_EDIT_USER_TITLE = 418;
inline constexpr int IDS_ADMIN_PASSWORDS_DIFFER = 419;
inline constexpr int IDS_ADMIN_PASSWORD_LENGTH = 420;
inline constexpr int IDS_ADMIN_USER_EXISTS = 421;
inline constexpr int IDS_ADMIN_OLD_PASSWORD_WRONG = 422;

// Texts of our own: captions.
inline constexpr int IDS_ADMIN_ACCOUNT_CAPTION = 61700;
// The captions run from 61700 to 61707, one for each dialog above except IDD_ADD_EDIT_USER, which
// has two titles instead, 417 for adding and 418 for editing.
inline constexpr int IDS_ADMIN_BATCH_CAPTION = 61701;
inline constexpr int IDS_ADMIN_USERS_CAPTION = 61702;
inline constexpr int IDS_ADMIN_RIGHTS_CAPTION = 61703;
inline constexpr int IDS_ADMIN_PORTS_CAPTION = 61704;
inline constexpr int IDS_ADMIN_NETWORK_CAPTION = 61705;
inline constexpr int IDS_ADMIN_SYSTEM_CAPTION = 61706;
inline constexpr int IDS_ADMIN_SELECT_DIR_CAPTION = 61707;

// The account dialogs.
inline constexpr int IDS_ADMIN_ACCOUNT_NUMBER_HEADER = 61710;
inline constexpr int IDS_ADMIN_ACCOUNT_NAME_HEADER = 61711;
inline constexpr int IDS_ADMIN_ACCOUNT_PASSWORD_HEADER = 61712;
inline constexpr int IDS_ADMIN_ACCOUNT_REMARK_HEADER = 61713;
inline constexpr int IDS_ADMIN_ACCOUNT_SWITCH = 61714;
inline constexpr int IDS_ADMIN_ACCOUNT_NAME_LABEL = 61715;
inline constexpr int IDS_ADMIN_ACCOUNT_PASSWORD_LABEL = 61716;
inline constexpr int IDS_ADMIN_ACCOUNT_REMARK_LABEL = 61717;
inline constexpr int IDS_ADMIN_ADD = 61718;
inline constexpr int IDS_ADMIN_DELETE = 61719;
inline constexpr int IDS_ADMIN_ACCOUNT_BATCH = 61720;
inline constexpr int IDS_ADMIN_ACCOUNT_MODIFY = 61721;
inline constexpr int IDS_ADMIN_ACCOUNT_EXPORT = 61722;
inline constexpr int IDS_ADMIN_EXEMPT_LABEL = 61723;
inline constexpr int IDS_ADMIN_BATCH_START = 61724;
inline constexpr int IDS_ADMIN_BATCH_COUNT_LABEL = 61725;
inline constexpr int IDS_ADMIN_BATCH_DRAW = 61726;
inline constexpr int IDS_ADMIN_BATCH_PASSWORD = 61727;
inline constexpr int IDS_ADMIN_EXPORT_FILE = 61728;      // Account.txt
inline constexpr int IDS_ADMIN_EXPORT_FILTER = 61729;    // the save dialog's filter
inline constexpr int IDS_ADMIN_HIDDEN_PASSWORD = 61731;  // how the list shows a password

// The user dialogs.
inline constexpr int IDS_ADMIN_USER_ADD = 61735;
inline constexpr int IDS_ADMIN_USER_EDIT = 61736;
inline constexpr int IDS_ADMIN_USER_DELETE = 61737;
inline constexpr int IDS_ADMIN_USER_ID_LABEL = 61738;
inline constexpr int IDS_ADMIN_USER_NAME_LABEL = 61739;
// Three texts have nearly the same name: this one, IDS_ADMIN_READ_LOG (396) and
// IDS_ADMIN_RIGHTS_READ_LOG (61750). The set-rule texts are split in the same way, so a new
// wording may have to be entered under three ids.
inline constexpr int IDS_ADMIN_USER_READ_LOG = 61740;
inline constexpr int IDS_ADMIN_USER_SET_RULE = 61741;
inline constexpr int IDS_ADMIN_USER_GROUP_LABEL = 61742;
inline constexpr int IDS_ADMIN_USER_OLD_PASSWORD = 61743;
inline constexpr int IDS_ADMIN_USER_NEW_PASSWORD = 61744;
inline constexpr int IDS_ADMIN_USER_CONFIRMATION = 61745;
inline constexpr int IDS_ADMIN_USER_LOG_TYPES = 61746;
inline constexpr int IDS_ADMIN_OK = 61747;
inline constexpr int IDS_ADMIN_CANCEL = 61748;
inline constexpr int IDS_ADMIN_RIGHTS_GROUP = 61749;
inline constexpr int IDS_ADMIN_RIGHTS_READ_LOG = 61750;
inline constexpr int IDS_ADMIN_RIGHTS_SET_RULE = 61751;

// The settings dialogs.
inline constexpr int IDS_ADMIN_PORT_HTTP = 61755;
// Unlike the controls they name, the four protocol labels are consecutive, from 61755 to 61758.
inline constexpr int IDS_ADMIN_PORT_FTP = 61756;
inline constexpr int IDS_ADMIN_PORT_SMTP = 61757;
inline constexpr int IDS_ADMIN_PORT_POP3 = 61758;
inline constexpr int IDS_ADMIN_PORT_TCP = 61759;
inline constexpr int IDS_ADMIN_PORT_UDP = 61760;
inline constexpr int IDS_ADMIN_NET_WORK_MODE = 61761;
inline constexpr int IDS_ADMIN_NET_NETWORK_MODE = 61762;
inline constexpr int IDS_ADMIN_NET_CAPTURE = 61763;
inline constexpr int IDS_ADMIN_NET_COMMUNICATION = 61764;
inline constexpr int IDS_ADMIN_NET_MIRROR = 61765;
inline constexpr int IDS_ADMIN_NET_GATEWAY = 61766;
inline constexpr int IDS_ADMIN_NET_INNER_GATEWAY = 61767;
inline constexpr int IDS_ADMIN_NET_MASK = 61768;
inline constexpr int IDS_ADMIN_NET_TEST = 61769;
inline constexpr int IDS_ADMIN_NET_SUBNET_SWITCH = 61770;
inline constexpr int IDS_ADMIN_NET_SUBNET_ADD = 61771;
inline constexpr int IDS_ADMIN_NET_SUBNET_DELETE = 61772;
inline constexpr int IDS_ADMIN_NET_PROXY_SWITCH = 61773;
inline constexpr int IDS_ADMIN_NET_PROXY = 61774;
inline constexpr int IDS_ADMIN_NO_SUBNET_SELECTED = 61775;      // 您没有选择任何要删除子网
// Needs the subnet for its %s; the text before it has no place to fill.
inline constexpr int IDS_ADMIN_DELETE_SUBNET_QUESTION = 61776;  // 您确定要删除子网:%s吗?
inline constexpr int IDS_ADMIN_SAVE = 61777;
inline constexpr int IDS_ADMIN_SYS_LOG_PATH = 61778;
inline constexpr int IDS_ADMIN_SYS_CHANGE = 61779;
inline constexpr int IDS_ADMIN_SYS_LOG_DAYS = 61780;
inline constexpr int IDS_ADMIN_SYS_DISK_WARNING = 61781;
inline constexpr int IDS_ADMIN_SYS_DISK_UNIT = 61782;
inline constexpr int IDS_ADMIN_SYS_EXPORT_PATH = 61783;
inline constexpr int IDS_ADMIN_SYS_CONTROL_ALL = 61784;
inline constexpr int IDS_ADMIN_SYS_SECURITY_CHECK = 61785;
inline constexpr int IDS_ADMIN_SYS_FORBID_REMOTE = 61786;
// The highest number used here, which leaves 61788 to 61799 of the range free in this header. A
// new text also needs a line under its id in the string files, or LoadStr returns an empty text.
inline constexpr int IDS_ADMIN_FREE_SPACE_UNKNOWN = 61787;  // a drive whose free space the server did not send

}  // namespace ids
