// Resource ids of the simple switch-mask editors: the whole network's, the groups' and the machines' dialogs,
// their 57 switch boxes in seven group boxes and the texts (the ids they share with the other rule editors are in
// EditorKitIds.h).
#pragma once

namespace ids {

inline constexpr int IDD_ALL_MACHINE_SIMPLE_RULE = 160;  // 全局简单规则
inline constexpr int IDD_GROUP_RULE_SET = 161;           // 组规则
inline constexpr int IDD_IP_RULE_SET = 163;              // 单机规则
inline constexpr int IDC_RULE_GLOBAL_NOTE = 2100;        // the global dialog's note

// The seven group boxes, in their order on the page.
inline constexpr int IDC_SR_GROUP_LAN = 2101;      // 内网管理
inline constexpr int IDC_SR_GROUP_P2P = 2102;      // P2P下载/聊天控制
inline constexpr int IDC_SR_GROUP_HTTP = 2103;     // HTTP,Telnet,邮件控制
inline constexpr int IDC_SR_GROUP_FILES = 2104;    // 文件传输控制
inline constexpr int IDC_SR_GROUP_CHAT = 2105;     // 聊天控制
inline constexpr int IDC_SR_GROUP_GAMES = 2106;    // 游戏控制
inline constexpr int IDC_SR_GROUP_LIBRARY = 2107;  // 库控制

// The switch boxes; the comment gives the bit each one shows.
inline constexpr int IDC_SR_DISCONNECT = 1073;                // 0
inline constexpr int IDC_SR_BLOCK_REACTIONARY = 1081;         // 1
inline constexpr int IDC_SR_BLOCK_JOB_SITES = 1082;           // 2
inline constexpr int IDC_SR_BLOCK_PORTALS = 1083;             // 3
inline constexpr int IDC_SR_BLOCK_SMTP = 1097;                // 4
inline constexpr int IDC_SR_BLOCK_POP = 1096;                 // 5
inline constexpr int IDC_SR_BLOCK_OTHER_GAMES = 1475;         // 6
inline constexpr int IDC_SR_BLOCK_CHAT_SITES = 1086;          // 7
inline constexpr int IDC_SR_BLOCK_HTTP_UPLOAD = 1386;         // 8
inline constexpr int IDC_SR_BLOCK_HTTP_DOWNLOAD = 1388;       // 9
inline constexpr int IDC_SR_BLOCK_FTP_UPLOAD = 1079;          // 10
inline constexpr int IDC_SR_BLOCK_FTP_DOWNLOAD = 1080;        // 11
inline constexpr int IDC_SR_BLOCK_BT = 1076;                  // 12
inline constexpr int IDC_SR_BLOCK_SEARCH_ENGINES = 1084;      // 13
inline constexpr int IDC_SR_BIND_IP_MAC = 1071;               // 14
inline constexpr int IDC_SR_BIND_NAME_MAC = 1072;             // 15
inline constexpr int IDC_SR_BLOCK_TELNET = 1113;              // 17
inline constexpr int IDC_SR_BLOCK_WEB_POST = 1122;            // 18
inline constexpr int IDC_SR_BLOCK_WEB = 1088;                 // 19
inline constexpr int IDC_SR_BLOCK_QQ = 1231;                  // 20
inline constexpr int IDC_SR_BLOCK_MSN = 1232;                 // 21
inline constexpr int IDC_SR_BLOCK_ICQ = 1236;                 // 22
inline constexpr int IDC_SR_BLOCK_YAHOO = 1234;               // 23
inline constexpr int IDC_SR_BLOCK_DIRECT_IP = 1237;           // 24
inline constexpr int IDC_SR_BLOCK_SINA_UC = 1235;             // 26
inline constexpr int IDC_SR_BLOCK_POPO = 1233;                // 27
inline constexpr int IDC_SR_BLOCK_ENTERTAINMENT = 1282;       // 28
inline constexpr int IDC_SR_BLOCK_FINANCE = 1281;             // 29
inline constexpr int IDC_SR_BLOCK_CUSTOM_LIBRARY = 1283;      // 30
inline constexpr int IDC_SR_KEYWORD_FILTER = 1291;            // 31
inline constexpr int IDC_SR_BLOCK_WEB_MAIL = 1470;            // 32
inline constexpr int IDC_SR_BLOCK_SKYPE = 1242;               // 35, hidden in every dialog
inline constexpr int IDC_SR_BLOCK_WANGWANG = 1239;            // 36
inline constexpr int IDC_SR_BLOCK_TRADE_MANAGER = 1241;       // 37
inline constexpr int IDC_SR_BLOCK_EMULE = 1089;               // 38
inline constexpr int IDC_SR_BLOCK_GNUTELLA = 1090;            // 39
inline constexpr int IDC_SR_BLOCK_GTALK = 1238;               // 40
inline constexpr int IDC_SR_BLOCK_PAOPAOTANG = 1094;          // 41
inline constexpr int IDC_SR_BLOCK_QQ_GAMES = 1093;            // 42
inline constexpr int IDC_SR_BLOCK_POPO_GAMES = 1240;          // 43
inline constexpr int IDC_SR_BLOCK_BIANFENG = 1092;            // 44
inline constexpr int IDC_SR_BLOCK_LIANZHONG = 1095;           // 45
inline constexpr int IDC_SR_BLOCK_HAOFANG = 1091;             // 46
inline constexpr int IDC_SR_BLOCK_GAME_LIBRARY = 1469;        // 48
inline constexpr int IDC_SR_BLOCK_XUNLEI = 1465;              // 49
inline constexpr int IDC_SR_BLOCK_POCO = 1472;                // 50
inline constexpr int IDC_SR_BLOCK_KUGOU = 1482;               // 51
inline constexpr int IDC_SR_BLOCK_KAMENG = 1474;              // 52
inline constexpr int IDC_SR_BLOCK_BAIBAO = 1471;              // 54
inline constexpr int IDC_SR_BLOCK_OTHER_P2P = 1468;           // 55
inline constexpr int IDC_SR_BLOCK_CHINAGAMES = 1098;          // 56
inline constexpr int IDC_SR_BLOCK_QQ_FILE_SEND = 1476;        // 57
inline constexpr int IDC_SR_BLOCK_QQ_FILE_RECEIVE = 1477;     // 58
inline constexpr int IDC_SR_BLOCK_MSN_FILE_SEND = 1478;       // 59
inline constexpr int IDC_SR_BLOCK_MSN_FILE_RECEIVE = 1479;    // 60
inline constexpr int IDC_SR_BLOCK_OTHER_FILE_SEND = 1480;     // 61
inline constexpr int IDC_SR_BLOCK_OTHER_FILE_RECEIVE = 1481;  // 62

// Strings.
inline constexpr int IDS_SR_GLOBAL_CONFIRM = 165;      // "任何禁止功能都将导致..."
inline constexpr int IDS_SR_BOX_TEXT_FIRST = 61100;    // + bit: the text of the box of that bit
inline constexpr int IDS_SR_GROUP_TEXT_FIRST = 61170;  // + position: the texts of the seven group boxes
inline constexpr int IDS_SR_CAPTION_GLOBAL = 61180;
inline constexpr int IDS_SR_CAPTION_GROUP = 61181;
inline constexpr int IDS_SR_CAPTION_MACHINE = 61182;
inline constexpr int IDS_SR_GLOBAL_NOTE = 61183;

}  // namespace ids
