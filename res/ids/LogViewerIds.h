// Resource ids of the record viewers: their templates, controls, menus, commands and texts. Numbers of our own
// lie in 54000-54099.
#pragma once

namespace ids {

// Templates; their captions are texts of our own.
inline constexpr int IDD_LOOK_LOG = 164;  // 日志查看
inline constexpr int IDD_FILE_LOG = 322;  // 文件/网页日志查看
inline constexpr int IDD_MAIL_LOG = 326;  // 邮件日志
inline constexpr int IDD_WARN_LOG = 331;  // 报警日志查看

// Controls of template 164, which the other three share.
inline constexpr int IDC_LOG_EXIT = 1;  // 退出
inline constexpr int IDC_LOG_LIST = 1045;
inline constexpr int IDC_LOG_PREVIEW = 1053;  // 打印预览
inline constexpr int IDC_LOG_PRINT = 1111;    // 开始打印
inline constexpr int IDC_LOG_SAVE_TEXT = 1112;
inline constexpr int IDC_LOG_SAVE_EXCEL = 1113;
inline constexpr int IDC_LOG_NEXT = 1378;
inline constexpr int IDC_LOG_COUNTER = 1389;
inline constexpr int IDC_LOG_LAST = 1396;
inline constexpr int IDC_LOG_FIRST = 1397;
inline constexpr int IDC_LOG_GOTO = 1398;
inline constexpr int IDC_LOG_GOTO_PAGE = 1399;
inline constexpr int IDC_LOG_PAGE = 1400;
inline constexpr int IDC_LOG_PREVIOUS = 1402;
inline constexpr int IDC_LOG_PAUSE = 1405;

// Context menus and their commands (menu 165 "WEBVIEWMENU" with 32982 is the live windows' one).
inline constexpr int IDR_FILE_LOG_MENU = 323;  // 文件
inline constexpr int IDR_MAIL_LOG_MENU = 329;  // 邮件
inline constexpr int ID_OPEN_FOLDER = 33295;
inline constexpr int ID_OPEN_MAIL = 33307;
inline constexpr int ID_OPEN_MAIL_FOLDER = 33308;
inline constexpr int ID_OPEN_BACKUP = 57601;

// Column titles.
inline constexpr int IDS_LOG_COL_SRC_IP = 188;
inline constexpr int IDS_LOG_COL_DST_IP = 189;
inline constexpr int IDS_LOG_COL_SRC_PORT = 190;
inline constexpr int IDS_LOG_COL_DST_PORT = 191;
inline constexpr int IDS_LOG_COL_SRC_MAC = 192;
inline constexpr int IDS_LOG_COL_DST_MAC = 193;
inline constexpr int IDS_LOG_COL_PROTOCOL = 194;
inline constexpr int IDS_LOG_COL_SERVICE = 195;
inline constexpr int IDS_LOG_COL_SENDER = 196;
inline constexpr int IDS_LOG_COL_RECEIVER = 197;
inline constexpr int IDS_LOG_COL_ACTION = 199;
inline constexpr int IDS_LOG_COL_IP = 201;
inline constexpr int IDS_LOG_COL_MAC = 202;
inline constexpr int IDS_LOG_COL_TITLE = 203;
inline constexpr int IDS_LOG_COL_MAIL_FROM = 204;
inline constexpr int IDS_LOG_COL_MAIL_TO = 205;
inline constexpr int IDS_LOG_COL_SUBJECT = 206;
inline constexpr int IDS_LOG_COL_CONTENT = 208;
inline constexpr int IDS_LOG_COL_HOST = 209;
inline constexpr int IDS_LOG_COL_TIME = 210;
inline constexpr int IDS_LOG_COL_FILE_NAME = 220;
inline constexpr int IDS_LOG_COL_FILE_SIZE = 221;
inline constexpr int IDS_LOG_COL_CC = 354;
inline constexpr int IDS_LOG_COL_BCC = 355;
inline constexpr int IDS_LOG_COL_ALARM = 360;

// Boxes and the counter.
inline constexpr int IDS_LOG_SORT_MANY = 177;  // "日志条数超过1000,排序可能需要一段时间，您确定要排序吗?"
inline constexpr int IDS_LOG_BUSY = 179;     // "正在处理当前任务,请稍后再试..."
inline constexpr int IDS_LOG_COUNTER = 352;  // "页:%d,日志:%d"
inline constexpr int IDS_LOG_NO_FILE = 353;  // "错误:找不到指定的文件"

// Texts of our own: captions, buttons, labels and menu entries.
inline constexpr int IDS_RECORD_VIEWER_CAPTION = 54000;
inline constexpr int IDS_FILE_VIEWER_CAPTION = 54001;
inline constexpr int IDS_MAIL_VIEWER_CAPTION = 54002;
inline constexpr int IDS_ALARM_VIEWER_CAPTION = 54003;
inline constexpr int IDS_LOG_EXIT = 54010;
inline constexpr int IDS_LOG_PAUSE = 54011;
inline constexpr int IDS_LOG_PREVIEW = 54012;
inline constexpr int IDS_LOG_PRINT = 54013;
inline constexpr int IDS_LOG_SAVE_EXCEL = 54014;
inline constexpr int IDS_LOG_SAVE_TEXT = 54015;
inline constexpr int IDS_LOG_COUNT_LABEL = 54016;
inline constexpr int IDS_LOG_PAGE_LABEL = 54017;
inline constexpr int IDS_LOG_PREVIOUS = 54018;
inline constexpr int IDS_LOG_NEXT = 54019;
inline constexpr int IDS_LOG_FIRST = 54020;
inline constexpr int IDS_LOG_LAST = 54021;
inline constexpr int IDS_LOG_GOTO = 54022;
inline constexpr int IDS_LOG_PAGE_UNIT = 54023;
inline constexpr int IDS_LOG_OPEN_FOLDER = 54030;
inline constexpr int IDS_LOG_OPEN_BACKUP = 54031;
inline constexpr int IDS_LOG_OPEN_MAIL = 54032;
inline constexpr int IDS_LOG_OPEN_MAIL_FOLDER = 54033;
// The state of the transfer that fills the query folder, beside the paging buttons (label 54040).
inline constexpr int IDC_LOG_TRANSFER_STATE = 54040;
inline constexpr int IDS_LOG_TRANSFER_RUNNING = 54040;
inline constexpr int IDS_LOG_TRANSFER_DONE = 54041;
inline constexpr int IDS_LOG_TRANSFER_FAILED = 54042;

}  // namespace ids
