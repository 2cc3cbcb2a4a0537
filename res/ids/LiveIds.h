// Resource ids of the real-time windows: the log views, the statistics window and the alarm window.
// Numbers of our own lie in 52000-52199.
#pragma once

namespace ids {

// Bitmaps, menus and commands.
inline constexpr int IDB_LOG_TREE = 148;     // tree images: 0 root, machines and rows; 1 groups
inline constexpr int IDR_WEBVIEWMENU = 165;  // popup "WEBVIEWMENU"
inline constexpr int ID_OPEN_PAGE = 32982;   // "打开页面"

// Controls of a log view.
inline constexpr int IDC_LOG_HEADER = 400;
inline constexpr int IDC_LOG_TREE = 401;
inline constexpr int IDC_ALARM_EDIT = 52190;

// Frame captions.
inline constexpr int IDS_WEB_LOG_CAPTION = 52000;   // "WEB日志"
inline constexpr int IDS_CHAT_LOG_CAPTION = 52001;  // "聊天内容"
inline constexpr int IDS_QQ_LOG_CAPTION = 52002;    // "聊天行为"
inline constexpr int IDS_GAME_LOG_CAPTION = 52003;  // "游戏日志"
inline constexpr int IDS_UPDOWN_CAPTION = 52004;    // "上传下载"
inline constexpr int IDS_MAIL_LOG_CAPTION = 52005;  // "邮件日志"
inline constexpr int IDS_NBTINFO_CAPTION = 52006;   // "实时统计"
inline constexpr int IDS_NOTE_CAPTION = 52007;      // "实时报警"

// IP protocol names.
inline constexpr int IDS_PROTO_ICMP = 52010;
inline constexpr int IDS_PROTO_IGMP = 52011;
inline constexpr int IDS_PROTO_TCP = 52012;
inline constexpr int IDS_PROTO_UDP = 52013;

// Column titles.
inline constexpr int IDS_COL_SRC_IP = 52021;
inline constexpr int IDS_COL_DST_IP = 52022;
inline constexpr int IDS_COL_SERVICE = 52023;
inline constexpr int IDS_COL_CONTENT = 52024;
inline constexpr int IDS_COL_URL = 52025;
inline constexpr int IDS_COL_PROTOCOL = 52026;
inline constexpr int IDS_COL_ACTION = 52027;
inline constexpr int IDS_COL_DST_PORT = 52028;
inline constexpr int IDS_COL_SRC_PORT = 52029;
inline constexpr int IDS_COL_SRC_MAC = 52030;
inline constexpr int IDS_COL_DST_MAC = 52031;
inline constexpr int IDS_COL_REMARK = 52032;
inline constexpr int IDS_COL_SENDER = 52033;
inline constexpr int IDS_COL_RECEIVER = 52034;
inline constexpr int IDS_COL_CHAT_CONTENT = 52035;
inline constexpr int IDS_COL_NUMBER = 52036;
inline constexpr int IDS_COL_OPERATION = 52037;
inline constexpr int IDS_COL_GAME_NAME = 52038;
inline constexpr int IDS_COL_GAME_TYPE = 52039;
inline constexpr int IDS_COL_FILE_NAME = 52040;
inline constexpr int IDS_COL_FILE_SIZE = 52041;
inline constexpr int IDS_COL_TRANSFER_TYPE = 52042;
inline constexpr int IDS_COL_MAIL_FROM = 52043;
inline constexpr int IDS_COL_MAIL_TO = 52044;
inline constexpr int IDS_COL_MAIL_CC = 52045;
inline constexpr int IDS_COL_MAIL_BCC = 52046;
inline constexpr int IDS_COL_MAIL_SUBJECT = 52047;
inline constexpr int IDS_COL_TODAY_TRAFFIC = 52048;
inline constexpr int IDS_COL_TODAY_ONLINE = 52049;
inline constexpr int IDS_COL_TODAY_RATE = 52050;
inline constexpr int IDS_COL_TODAY_CLICKS = 52051;

// Menu texts.
inline constexpr int IDS_MENU_OPEN_PAGE = 52100;   // "打开页面"
inline constexpr int IDS_PAGE_NOT_OPENED = 52101;  // "没有程序能打开页面 %s。"

}  // namespace ids
