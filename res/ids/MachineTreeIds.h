// Resource ids of the machine tree view: its images, context menus, timers, the connect command and its
// texts. Numbers of our own lie in 52400-52449.
#pragma once

namespace ids {

// The view's own window (the framework's first pane).
inline constexpr int IDC_MACHINE_TREE = 59648;

// Images, in the tree's image order: root, group, machine online, machine offline.
inline constexpr int IDI_TREE_ROOT = 138;
inline constexpr int IDI_TREE_GROUP = 273;
inline constexpr int IDI_TREE_ONLINE = 148;
inline constexpr int IDI_TREE_OFFLINE = 141;

// Context menus of the root, a group and a machine.
inline constexpr int IDR_TREE_ROOT_MENU = 144;
inline constexpr int IDR_TREE_GROUP_MENU = 145;
inline constexpr int IDR_TREE_MACHINE_MENU = 146;

// The add-machine dialog that the view owns.
inline constexpr int IDD_ADD_MACHINE = 124;

// Timers: the online list and the group list.
inline constexpr int IDT_ONLINE_LIST = 100;
inline constexpr int IDT_GROUP_LIST = 101;

// Command: a new login and connect.
inline constexpr int ID_CONNECT_SERVER = 32964;

// Texts.
inline constexpr int IDS_TIP_ROOT = 103;  // "点右键修改全局规则、发送消息、内网管理、添加组,或查找机器"
inline constexpr int IDS_TIP_GROUP = 105;  // "点右键修改组规则、发送消息、内网管理、查找机器、移动、添加机器"
inline constexpr int IDS_TIP_MACHINE = 106;  // "点右键设置这个机器的控制规则、发送消息、内网管理、修改机器信息"
inline constexpr int IDS_TIP_CONNECTION = 107;      // "点右键修改断开指定连接"
inline constexpr int IDS_DELETE_MACHINE = 166;      // Yes/No: delete this address
inline constexpr int IDS_ONLINE_TIME = 226;         // "%d小时:%02d分钟:%02d秒"
inline constexpr int IDS_ITEM_TIP = 227;            // "%s\n%s\n流量:%s\n在线时间:%s\n在线流速:%s"
inline constexpr int IDS_ROOT_TEXT = 228;           // "%s(机器数:%d,当日总流量:%s)"
inline constexpr int IDS_CONNECT_FAILED = 317;      // box: connecting to the server failed
inline constexpr int IDS_EXPORT_FILTER = 52400;     // "分组 文件|*.txt||"
inline constexpr int IDS_EXPORT_FILE = 52401;       // "ipmac.txt"
inline constexpr int IDS_EXPORT_EXTENSION = 52402;  // "arr"

}  // namespace ids
