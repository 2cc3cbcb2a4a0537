// Resource ids of the bandwidth, content-filter, word library and address editors: their templates, controls
// and texts.
#pragma once

namespace ids {

// Shared by the list editors.
inline constexpr int IDC_ENTRY_LIST = 1045;      // the sorted list of a library, a category or the addresses
inline constexpr int IDS_DELETE_QUESTION = 149;  // 您确定要删除 %s 吗?
inline constexpr int IDS_EDITOR_ADD = 61602;     // 添加
inline constexpr int IDS_EDITOR_DELETE = 61603;  // 删除
inline constexpr int IDS_EDITOR_BLOCK = 61604;   // 阻挡
inline constexpr int IDS_EDITOR_ALARM = 61605;   // 报警
inline constexpr int IDC_EDITOR_BLOCK = 1372;    // the action boxes of the bandwidth and content-filter editors
inline constexpr int IDC_EDITOR_ALARM = 1336;
inline constexpr int IDC_EDITOR_TREE = 1025;  // their check-box machine tree

// Word libraries: the hub and the editor of one library.
inline constexpr int IDD_ALL_LIB_MANAGER = 192;  // 网址库管理
inline constexpr int IDD_LIB_MANAGER = 193;      // 管理库
inline constexpr int IDC_LIB_ADD = 1110;
inline constexpr int IDC_LIB_DELETE = 1053;
inline constexpr int IDS_KEYWORDS_FULL = 180;  // 过滤关键词不能超过50条
inline constexpr int IDS_LIB_HUB_CAPTION = 61600;
inline constexpr int IDS_LIB_CAPTION = 61601;
// The hub's buttons, by library kind 1..10.
inline constexpr int IDC_LIB_PORN = 1112;
inline constexpr int IDC_LIB_JOBS = 1053;
inline constexpr int IDC_LIB_PORTALS = 1110;
inline constexpr int IDC_LIB_SEARCH = 1272;
inline constexpr int IDC_LIB_ENTERTAINMENT = 1154;
inline constexpr int IDC_LIB_GAMES = 1277;
inline constexpr int IDC_LIB_FINANCE = 1278;
inline constexpr int IDC_LIB_CHAT = 1279;
inline constexpr int IDC_LIB_CUSTOM = 1153;
inline constexpr int IDC_LIB_KEYWORDS = 1290;
inline constexpr int IDS_LIB_BUTTON_FIRST = 61610;  // + kind - 1
inline constexpr int IDS_LIB_TITLE_FIRST = 61620;   // + kind - 1

// Never-blocked addresses.
inline constexpr int IDD_NO_BLOCK_MANAGER = 167;  // 放行地址管理
inline constexpr int IDC_NO_BLOCK_ADD = 1053;
inline constexpr int IDC_NO_BLOCK_DELETE = 1054;
inline constexpr int IDS_NO_BLOCK_FULL = 170;  // 错误:对不起，放行IP不能超过500个
inline constexpr int IDS_NO_BLOCK_CAPTION = 61630;
inline constexpr int IDS_NO_BLOCK_GROUP = 61631;  // 放行地址表
inline constexpr int IDS_NO_BLOCK_NOTE = 61632;

// Idle ranges.
inline constexpr int IDD_IDLE_IP_SECT_MGR = 263;  // 空闲IP段管理
inline constexpr int IDC_IDLE_LIST = 1175;
inline constexpr int IDC_IDLE_ADD = 1055;
inline constexpr int IDC_IDLE_DELETE = 1112;
inline constexpr int IDS_IDLE_FULL = 151;        // 注意:添加的段不能超过20个!
inline constexpr int IDS_IDLE_SAME_START = 152;  // 新添加的IP段的开始IP不能和原来的IP段的开始IP重复
inline constexpr int IDS_IDLE_CAPTION = 61633;
inline constexpr int IDS_IDLE_GROUP = 61634;  // 空闲的IP段列表
inline constexpr int IDS_IDLE_NOTE = 61635;
inline constexpr int IDS_IDLE_ADD = 61636;     // 添加段
inline constexpr int IDS_IDLE_DELETE = 61637;  // 删除段

}  // namespace ids
