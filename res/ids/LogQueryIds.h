// Resource ids of the log queries: the query dialogs' templates, controls and texts, the account picker's, and
// the texts of the log transfer program's start. Texts without an id of their own take ours from 61900-61949;
// the labels of a dialog's service boxes share one text, the labels in box order with '|' between them.
#pragma once

namespace ids {

// Templates.
inline constexpr int IDD_LOG_QUERY = 159;       // 日志查询
inline constexpr int IDD_CHAT_QUERY = 343;      // 聊天日志查询
inline constexpr int IDD_MAIL_QUERY = 325;      // 邮件查询
inline constexpr int IDD_FTP_QUERY = 324;       // 文件传输查询
inline constexpr int IDD_HTTP_QUERY = 274;      // HTTP文件查询
inline constexpr int IDD_WEB_PAGE_QUERY = 345;  // 完整页面查询
inline constexpr int IDD_WARN_QUERY = 330;      // 报警日志查询
inline constexpr int IDD_FLUX_QUERY = 189;      // 流量统计查询
inline constexpr int IDD_SELECT_ACCOUNT = 402;  // 选择需要查询帐号

// Controls every query dialog has.
inline constexpr int IDC_QUERY_OK = 1;
inline constexpr int IDC_QUERY_CANCEL = 2;
inline constexpr int IDC_QUERY_FOLDER = 1011;
inline constexpr int IDC_QUERY_TREE = 1025;
inline constexpr int IDC_QUERY_START_DATE = 1027;
inline constexpr int IDC_QUERY_START = 1034;  // 开始查询
inline constexpr int IDC_QUERY_CLOSE = 1035;  // 取消
inline constexpr int IDC_QUERY_END_DATE = 1040;
inline constexpr int IDC_QUERY_START_TIME = 1047;  // the flux query's end date
inline constexpr int IDC_QUERY_END_TIME = 1048;
inline constexpr int IDC_QUERY_LOCAL = 1115;
inline constexpr int IDC_QUERY_BROWSE = 1117;
inline constexpr int IDC_QUERY_SELECT_ACCOUNT = 1378;
inline constexpr int IDC_QUERY_BY_IP = 1390;  // 1390 to 1395 in the order of QueryInput::By
inline constexpr int IDC_QUERY_BY_MAC = 1391;
inline constexpr int IDC_QUERY_BY_NAME = 1392;
inline constexpr int IDC_QUERY_BY_MARK = 1393;
inline constexpr int IDC_QUERY_BY_ACCOUNT = 1394;
inline constexpr int IDC_QUERY_BY_KEYWORD = 1395;
inline constexpr int IDC_QUERY_TEXT = 1464;
inline constexpr int IDC_QUERY_SPECIFY = 1089;       // the log and chat queries
inline constexpr int IDC_QUERY_ONLY_BLOCKED = 1104;  // the log and chat queries

// The account picker's list.
inline constexpr int IDC_SELECT_ACCOUNT_LIST = 1484;

// The account picker's column title of its own; its others, the query dialogs' boxes, the captions that the
// menus' texts give and the buttons' texts are shared (res/ids/SharedIds.h).
inline constexpr int IDS_ACCOUNT_COL_PASSWORD = 411;

// Texts of our own.
inline constexpr int IDS_TRANSFER_FAILED = 61900;  // "%d": the exit code
inline constexpr int IDS_TRANSFER_CRASHED = 61901;
inline constexpr int IDS_CHAT_QUERY_CAPTION = 61902;
inline constexpr int IDS_FTP_QUERY_CAPTION = 61903;
inline constexpr int IDS_WARN_QUERY_CAPTION = 61904;
inline constexpr int IDS_FLUX_QUERY_CAPTION = 61905;
inline constexpr int IDS_QUERY_BY_IP_TEXT = 61906;
inline constexpr int IDS_QUERY_BY_MAC_TEXT = 61907;
inline constexpr int IDS_QUERY_BY_MARK_TEXT = 61908;
inline constexpr int IDS_QUERY_BY_ACCOUNT_TEXT = 61909;
inline constexpr int IDS_QUERY_BY_KEYWORD_TEXT = 61910;
inline constexpr int IDS_QUERY_TEXT_HINT = 61911;
inline constexpr int IDS_QUERY_SELECT_ACCOUNT_TEXT = 61912;
inline constexpr int IDS_QUERY_LOCAL_GROUP = 61913;
inline constexpr int IDS_QUERY_LOCAL_TEXT = 61914;
inline constexpr int IDS_QUERY_BROWSE_TEXT = 61915;
inline constexpr int IDS_QUERY_START_TEXT = 61916;
inline constexpr int IDS_QUERY_FOLDER_TITLE = 61917;
inline constexpr int IDS_QUERY_START_LABEL = 61918;
inline constexpr int IDS_QUERY_END_LABEL = 61919;
inline constexpr int IDS_WEB_PAGE_QUERY_NOTE = 61920;
inline constexpr int IDS_SELECT_ACCOUNT_CAPTION = 61921;
// The boxes' labels of each dialog, '|' between them.
inline constexpr int IDS_LOG_QUERY_BOXES = 61922;  // 1089, 1104, then the service boxes
inline constexpr int IDS_CHAT_QUERY_BOXES = 61923;
inline constexpr int IDS_MAIL_QUERY_BOXES = 61924;
inline constexpr int IDS_FTP_QUERY_BOXES = 61925;
inline constexpr int IDS_HTTP_QUERY_BOXES = 61926;
inline constexpr int IDS_WARN_QUERY_BOXES = 61927;
inline constexpr int IDS_WARN_QUERY_SECTIONS = 61928;
inline constexpr int IDS_QUERY_SERVICES_GROUP = 61929;
inline constexpr int IDS_QUERY_CHOOSE_GROUP = 61930;
inline constexpr int IDS_QUERY_TIME_GROUP = 61931;

}  // namespace ids
