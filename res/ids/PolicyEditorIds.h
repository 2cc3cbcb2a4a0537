// Resource ids of the bandwidth, content-filter, word library and address editors: their templates, controls
// and texts.
#pragma once

namespace ids {

// Shared by the list editors.
inline constexpr int IDC_ENTRY_LIST = 1045;      // the sorted list of a library, a category or the addresses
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
inline constexpr int IDS_IDLE_CAPTION = 61633;
inline constexpr int IDS_IDLE_GROUP = 61634;  // 空闲的IP段列表
inline constexpr int IDS_IDLE_NOTE = 61635;
inline constexpr int IDS_IDLE_ADD = 61636;     // 添加段
inline constexpr int IDS_IDLE_DELETE = 61637;  // 删除段

// Bandwidth rules.
inline constexpr int IDD_FLUX_RULE_CONTROL = 185;   // 带宽控制
inline constexpr int IDC_FLUX_ENABLED = 1113;       // value 0
inline constexpr int IDC_FLUX_UNIT_MINUTES = 1220;  // value 1
inline constexpr int IDC_FLUX_UP_K = 1221;          // value 2
inline constexpr int IDC_FLUX_DOWN_K = 1222;        // value 3
inline constexpr int IDC_FLUX_NO_PERIOD = 1368;     // value 4: 0 .. 3, one radio each
inline constexpr int IDC_FLUX_DAY = 1369;
inline constexpr int IDC_FLUX_WEEK = 1370;
inline constexpr int IDC_FLUX_MONTH = 1371;
inline constexpr int IDC_FLUX_ONLINE_MINUTES = 1367;  // value 5
inline constexpr int IDC_FLUX_UP_M = 1411;            // value 6
inline constexpr int IDC_FLUX_DOWN_M = 1410;          // value 7
inline constexpr int IDC_FLUX_MACHINES = 1087;        // 应用此规则的机器, left empty
inline constexpr int IDS_FLUX_CAPTION_FIRST = 254;    // + traffic kind 0..15
inline constexpr int IDS_FLUX_NO_ACTION = 270;        // 错误:您必须选定一个指定违反条件操作!
inline constexpr int IDS_FLUX_TEMPLATE = 61640;       // 带宽控制
inline constexpr int IDS_FLUX_ENABLED = 61641;
inline constexpr int IDS_FLUX_UNIT_MINUTES = 61642;
inline constexpr int IDS_FLUX_UP_K = 61643;
inline constexpr int IDS_FLUX_DOWN_K = 61644;
inline constexpr int IDS_FLUX_NO_PERIOD = 61645;  // + period 0..3
inline constexpr int IDS_FLUX_ONLINE_MINUTES = 61649;
inline constexpr int IDS_FLUX_UP_M = 61650;
inline constexpr int IDS_FLUX_DOWN_M = 61651;
inline constexpr int IDS_FLUX_BLOCK = 61652;  // 阻挡(慎用，容易导致不能上网)
inline constexpr int IDS_FLUX_GROUP_PERIOD = 61653;
inline constexpr int IDS_FLUX_GROUP_BANDWIDTH = 61654;
inline constexpr int IDS_FLUX_GROUP_ACTIONS = 61655;
inline constexpr int IDS_FLUX_NOTE = 61656;
inline constexpr int IDS_FLUX_ADVICE = 61657;
inline constexpr int IDS_FLUX_MACHINES = 61658;

// Content filters.
inline constexpr int IDD_CONTENT_FILTER_RULE = 264;  // 内容过滤
inline constexpr int IDC_FILTER_ADD = 1110;
inline constexpr int IDC_FILTER_DELETE = 1053;
inline constexpr int IDC_FILTER_CAPTION = 1456;
inline constexpr int IDS_FILTER_NO_ACTION = 111;  // 错误!您没有选择任何操作!
inline constexpr int IDS_FILTER_WORDS = 61660;    // 过滤关键词
inline constexpr int IDS_FILTER_ACTIONS = 61661;

}  // namespace ids
