// Resource ids of the check-box machine tree that the rule, message and query dialogs embed.
#pragma once

namespace ids {

inline constexpr int IDR_TREEEX_MENU = 400;           // context menu "查找"
inline constexpr int ID_TREEEX_FIND_MACHINE = 33119;  // 查找机器
inline constexpr int IDB_TREEEX_STATES = 151;         // check states: 1 unchecked, 2 partly, 3 checked
inline constexpr int IDI_TREEEX_ROOT = 138;
inline constexpr int IDI_TREEEX_GROUP = 273;
inline constexpr int IDI_TREEEX_MACHINE = 148;
inline constexpr int IDI_TREEEX_OFFLINE = 141;
inline constexpr int IDS_TREEEX_MENU_FIND = 60113;          // the menu's title "查找"
inline constexpr int IDS_TREEEX_MENU_FIND_MACHINE = 60114;  // its entry "查找机器"

}  // namespace ids
