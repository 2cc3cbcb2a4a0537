// Texts of the command and event links: their status texts and the boxes of the reply dispatcher. The text of a
// lost command link is the gate's box (res/ids/LinkGateIds.h).
#pragma once

namespace ids {

// Status texts.
inline constexpr int IDS_LINK_CONNECTING = 215;         // "正在连接服务器..."
inline constexpr int IDS_LINK_CONNECTED = 216;          // "连接服务器成功!"
inline constexpr int IDS_LINK_WORKING = 217;            // "校验密码通过,正在工作状态"
inline constexpr int IDS_LINK_CHECKING_PASSWORD = 218;  // "正在校验密码..."
inline constexpr int IDS_EVENT_LINK_DOWN = 406;         // "数据连接中断,请重新连接到服务器"
// Texts of our own, each after a link-loss text: edits sent just before have had no answer yet; the event link
// was closed by the server before it sent anything (its registration refused, or the server ending).
inline constexpr int IDS_UNANSWERED_EDITS = 52975;
inline constexpr int IDS_CLOSED_UNREGISTERED = 52976;

// Boxes of the reply dispatcher.
inline constexpr int IDS_LIBRARY_FAILED = 168;        // "错误:取库信息失败"
inline constexpr int IDS_SETTINGS_FAILED = 253;       // "错误:取服务器端系统设置!"
inline constexpr int IDS_RIGHTS_FAILED = 312;         // "错误:收到权限控制数据失败!"
inline constexpr int IDS_ADVANCED_RULE_FAILED = 314;  // "错误:取组高级规则!"
inline constexpr int IDS_ALLOWED_IPS_FAILED = 315;    // "错误:取放行IP地址表!"
inline constexpr int IDS_RULE_FAILED = 318;           // "错误:取全局规则失败"

}  // namespace ids
