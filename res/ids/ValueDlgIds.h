// Resource ids of the value-input dialogs: the ten templates, their controls and their texts.
#pragma once

namespace ids {

inline constexpr int IDD_ADD_ADV_RULE = 174;       // 添加/编辑规则名
inline constexpr int IDD_ADD_FILE_EXTERN = 183;    // 添加文件扩展名
inline constexpr int IDD_ADD_KEY_WORD = 184;       // 添加关键词
inline constexpr int IDD_ADD_URL = 196;            // 添加网址
inline constexpr int IDD_ADD_MAIL = 188;           // 添加邮件服务器
inline constexpr int IDD_ADD_IP_SECT = 177;        // 添加IP段
inline constexpr int IDD_ADD_PORT_SECT = 178;      // 添加端口段
inline constexpr int IDD_ADD_NO_BLOCK_IP = 168;    // 添加IP
inline constexpr int IDD_ADD_NO_BLOCK_PORT = 171;  // 添加端口
inline constexpr int IDD_ADD_SUBNET = 197;         // 添加子网

inline constexpr int IDC_ADV_RULE_NAME = 1171;
inline constexpr int IDC_FILE_EXTERN = 1218;
inline constexpr int IDC_KEY_WORD = 1219;
inline constexpr int IDC_URL = 1289;
inline constexpr int IDC_MAIL = 1262;
inline constexpr int IDC_IP_SECT_START = 1182;
inline constexpr int IDC_IP_SECT_END = 1018;
inline constexpr int IDC_PORT_SECT_START = 1183;
inline constexpr int IDC_PORT_SECT_END = 1184;
inline constexpr int IDC_NO_BLOCK_IP = 1132;
inline constexpr int IDC_NO_BLOCK_PORT = 1133;
inline constexpr int IDC_SUBNET = 1130;
inline constexpr int IDC_SUBNET_MASK = 1131;

// Boxes.
inline constexpr int IDS_VALUE_BAD_MAIL = 146;     // a mail-server domain refused
inline constexpr int IDS_VALUE_ADD_CONFIRM = 147;  // 您确定要添 %s 吗?

// Captions, in the order of the templates above.
inline constexpr int IDS_VALUE_CAPTION_ADV_RULE = 61400;
inline constexpr int IDS_VALUE_CAPTION_FILE_EXTERN = 61401;
inline constexpr int IDS_VALUE_CAPTION_KEY_WORD = 61402;
inline constexpr int IDS_VALUE_CAPTION_URL = 61403;
inline constexpr int IDS_VALUE_CAPTION_MAIL = 61404;
inline constexpr int IDS_VALUE_CAPTION_IP_SECT = 61405;
inline constexpr int IDS_VALUE_CAPTION_PORT_SECT = 61406;
inline constexpr int IDS_VALUE_CAPTION_NO_BLOCK_IP = 61407;
inline constexpr int IDS_VALUE_CAPTION_NO_BLOCK_PORT = 61408;
inline constexpr int IDS_VALUE_CAPTION_SUBNET = 61409;

// The templates' hint texts.
inline constexpr int IDS_VALUE_HINT_ADV_RULE = 61410;
inline constexpr int IDS_VALUE_HINT_FILE_EXTERN = 61411;
inline constexpr int IDS_VALUE_HINT_KEY_WORD = 61412;
inline constexpr int IDS_VALUE_HINT_URL = 61413;
inline constexpr int IDS_VALUE_HINT_MAIL = 61414;
inline constexpr int IDS_VALUE_HINT_IP_SECT = 61415;
inline constexpr int IDS_VALUE_HINT_PORT_SECT = 61416;
inline constexpr int IDS_VALUE_HINT_SUBNET = 61417;

// The labels beside the controls.
inline constexpr int IDS_VALUE_LABEL_ADV_RULE = 61420;     // 规则名:
inline constexpr int IDS_VALUE_LABEL_FILE_EXTERN = 61421;  // 文件扩展名:
inline constexpr int IDS_VALUE_LABEL_KEY_WORD = 61422;     // 关键词:
inline constexpr int IDS_VALUE_LABEL_URL = 61423;          // 网址:
inline constexpr int IDS_VALUE_LABEL_MAIL = 61424;         // 邮件服务器:
inline constexpr int IDS_VALUE_LABEL_START_IP = 61425;     // 开始IP:
inline constexpr int IDS_VALUE_LABEL_END_IP = 61426;       // 结束IP:
inline constexpr int IDS_VALUE_LABEL_START_PORT = 61427;   // 开始端口:
inline constexpr int IDS_VALUE_LABEL_END_PORT = 61428;     // 结束端口:
inline constexpr int IDS_VALUE_LABEL_IP = 61429;           // IP:
inline constexpr int IDS_VALUE_LABEL_PORT = 61430;         // 端口:
inline constexpr int IDS_VALUE_LABEL_SUBNET = 61431;       // 子网:
inline constexpr int IDS_VALUE_LABEL_MASK = 61432;         // 掩码:

inline constexpr int IDS_VALUE_OK = 61448;      // 确定
inline constexpr int IDS_VALUE_CANCEL = 61449;  // 取消

}  // namespace ids
