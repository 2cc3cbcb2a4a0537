// The box of the command link's gate, which every window that changes server data shows.
#pragma once

namespace ids {

inline constexpr int IDS_LINK_DOWN = 140;  // "和服务器的连接断开,请重新连接到服务器!"

}  // namespace ids
