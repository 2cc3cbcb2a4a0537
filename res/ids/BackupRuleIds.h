// Resource ids of the backup-rule editors: the machines' backup dialog, the full-page backup dialog and the
// advanced rule's backup dialog, their 49 backup boxes in five group boxes and the texts. Many box ids are also
// ids of the switch-mask page, where they stand for other bits.
#pragma once

namespace ids {

inline constexpr int IDD_IP_SIMPLE_BACK_RULE = 346;    // 单机备份规则
inline constexpr int IDD_IP_WEB_PAGE_BACK_RULE = 347;  // 页面监控规则
inline constexpr int IDD_ADV_INFO_BACK_RULE = 395;     // 高级信息备份设置

// The five group boxes, in their order on the page.
inline constexpr int IDC_BR_GROUP_CHAT = 2130;   // 聊天/网址/TELNET/聊天行为备份
inline constexpr int IDC_BR_GROUP_P2P = 2131;    // P2P下载/聊天行为日志
inline constexpr int IDC_BR_GROUP_GAMES = 2132;  // 游戏行为记录
inline constexpr int IDC_BR_GROUP_MAIL = 1444;   // 邮件/论坛/博客备份
inline constexpr int IDC_BR_GROUP_FILES = 1445;  // 文件备份

// The backup boxes; the comment gives the bit each one shows.
inline constexpr int IDC_BR_QQ_FILE_SEND = 1476;        // 0
inline constexpr int IDC_BR_QQ_FILE_RECEIVE = 1477;     // 2
inline constexpr int IDC_BR_QQ_GAMES = 1093;            // 3
inline constexpr int IDC_BR_SMTP = 1097;                // 4
inline constexpr int IDC_BR_POP = 1096;                 // 5
inline constexpr int IDC_BR_HTTP_UPLOAD = 1386;         // 8
inline constexpr int IDC_BR_HTTP_DOWNLOAD = 1388;       // 9
inline constexpr int IDC_BR_FTP_UPLOAD = 1079;          // 10
inline constexpr int IDC_BR_FTP_DOWNLOAD = 1080;        // 11
inline constexpr int IDC_BR_BT = 1076;                  // 12
inline constexpr int IDC_BR_GNUTELLA = 1090;            // 13
inline constexpr int IDC_BR_EMULE = 1089;               // 14
inline constexpr int IDC_BR_XUNLEI = 1465;              // 15
inline constexpr int IDC_BR_BAIBAO = 1471;              // 16
inline constexpr int IDC_BR_TELNET = 1113;              // 17
inline constexpr int IDC_BR_FORUM_FILES = 1123;         // 18
inline constexpr int IDC_BR_WEB = 1088;                 // 19
inline constexpr int IDC_BR_QQ = 1231;                  // 20
inline constexpr int IDC_BR_MSN = 1232;                 // 21
inline constexpr int IDC_BR_ICQ = 1236;                 // 22
inline constexpr int IDC_BR_YAHOO = 1234;               // 23
inline constexpr int IDC_BR_OTHER_P2P = 1468;           // 24
inline constexpr int IDC_BR_KUGOU = 1482;               // 25
inline constexpr int IDC_BR_SINA_UC = 1235;             // 26
inline constexpr int IDC_BR_POPO = 1233;                // 27
inline constexpr int IDC_BR_WEB_MAIL = 1470;            // 32
inline constexpr int IDC_BR_MSN_FILE_SEND = 1478;       // 34
inline constexpr int IDC_BR_MSN_FILE_RECEIVE = 1479;    // 35
inline constexpr int IDC_BR_SMTP_LOG = 1440;            // 36
inline constexpr int IDC_BR_POP_LOG = 1439;             // 37
inline constexpr int IDC_BR_UPLOAD_LOG = 1441;          // 38
inline constexpr int IDC_BR_DOWNLOAD_LOG = 1438;        // 39
inline constexpr int IDC_BR_SKYPE = 1242;               // 40
inline constexpr int IDC_BR_FORUM_LOG = 1448;           // 41
inline constexpr int IDC_BR_POCO = 1472;                // 42
inline constexpr int IDC_BR_KAMENG = 1474;              // 44
inline constexpr int IDC_BR_WANGWANG = 1239;            // 45
inline constexpr int IDC_BR_TRADE_MANAGER = 1241;       // 46
inline constexpr int IDC_BR_OTHER_FILE_SEND = 1480;     // 47
inline constexpr int IDC_BR_LIANZHONG = 1095;           // 48
inline constexpr int IDC_BR_POPO_GAMES = 1240;          // 49
inline constexpr int IDC_BR_CHINAGAMES = 1098;          // 50
inline constexpr int IDC_BR_OTHER_GAMES = 1475;         // 51
inline constexpr int IDC_BR_WEB_MAIL_LOG = 1483;        // 52
inline constexpr int IDC_BR_GTALK = 1238;               // 54
inline constexpr int IDC_BR_OTHER_FILE_RECEIVE = 1481;  // 56
inline constexpr int IDC_BR_PAOPAOTANG = 1094;          // 57
inline constexpr int IDC_BR_BIANFENG = 1092;            // 58
inline constexpr int IDC_BR_HAOFANG = 1091;             // 59

// The full-page backup dialog.
inline constexpr int IDC_BR_FULL_PAGE = 1442;        // 1, the dialog's only box
inline constexpr int IDC_BR_GROUP_FULL_PAGE = 2133;  // its group box
inline constexpr int IDC_BR_PAGE_MACHINES = 1087;    // the machines the rule applies to
inline constexpr int IDC_BR_PAGE_MACHINES_LABEL = 2134;
inline constexpr int IDC_BR_PAGE_WARNING = 2135;
inline constexpr int IDC_BR_MACHINE_NOTE = 2136;  // the machine backup dialog's note

// Strings.
inline constexpr int IDS_BR_TOO_MANY_MACHINES = 361;   // "错误:您选择的机器太多,最多不能超过200台!"
inline constexpr int IDS_BR_BOX_TEXT_FIRST = 61450;    // + position in bit order: the texts of the 49 boxes
inline constexpr int IDS_BR_FULL_PAGE = 61499;         // "完整页面备份", box 1442 and its group box
inline constexpr int IDS_BR_GROUP_TEXT_FIRST = 61184;  // + position: the texts of the five group boxes
inline constexpr int IDS_BR_CAPTION_MACHINE = 61189;
inline constexpr int IDS_BR_CAPTION_FULL_PAGE = 61190;
inline constexpr int IDS_BR_CAPTION_ADVANCED = 61191;
inline constexpr int IDS_BR_MACHINE_NOTE = 61192;
inline constexpr int IDS_BR_PAGE_WARNING = 61193;
inline constexpr int IDS_BR_PAGE_MACHINES_LABEL = 61194;

}  // namespace ids
