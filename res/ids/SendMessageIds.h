// Resource ids of the send-message dialog: its template, controls and texts.
#pragma once

namespace ids {

inline constexpr int IDD_SEND_MESSAGE = 150;
inline constexpr int IDC_SEND_CLOSE = 1003;  // 取消: hides the dialog
inline constexpr int IDC_SEND_TREE = 1004;   // the check-box machine tree
inline constexpr int IDC_SEND_TEXT = 1005;
inline constexpr int IDC_SEND_SENDER = 1006;
inline constexpr int IDC_SEND_RECEIVER = 1007;
inline constexpr int IDC_SEND_BUTTON = 1009;  // 发送消息
inline constexpr int IDC_SEND_SENDER_LABEL = 2110;
inline constexpr int IDC_SEND_RECEIVER_LABEL = 2111;

inline constexpr int IDS_SEND_SENDER = 108;    // "Orvane管理员"
inline constexpr int IDS_SEND_RECEIVER = 109;  // "尊敬的用户"
inline constexpr int IDS_SEND_TEXT = 110;      // "一起去吃饭吧,兄弟们!\n"
inline constexpr int IDS_SEND_BAD_TEXT = 141;  // "错误:发送的信息内容不能为空 或者信息长度1024个字节"
inline constexpr int IDS_SEND_CAPTION = 61200;
inline constexpr int IDS_SEND_SENDER_LABEL = 61201;    // "管理员昵称:"
inline constexpr int IDS_SEND_RECEIVER_LABEL = 61202;  // "接收者昵称:"
inline constexpr int IDS_SEND_BUTTON_TEXT = 61203;     // "发送消息"
inline constexpr int IDS_SEND_CLOSE_TEXT = 61204;      // "取消"

}  // namespace ids
