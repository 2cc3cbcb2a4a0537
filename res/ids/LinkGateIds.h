// The boxes of the gates before a change that the server must hear of, which every window that changes server
// data shows: the command link down (also the link's own status text), not logged in, not enough rights.
#pragma once

namespace ids {

inline constexpr int IDS_LINK_DOWN = 140;      // "和服务器的连接断开,请重新连接到服务器!"
inline constexpr int IDS_NOT_LOGGED_IN = 172;  // "错误:您没有登陆到服务程序,请重新连接后再试!"
inline constexpr int IDS_NO_RIGHT = 143;       // "错误:您的用户权限不够!..."

}  // namespace ids
