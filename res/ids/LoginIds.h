// Resource ids of the login dialog: its template, controls, caption timer and texts. Numbers of our own lie in
// 52600-52649.
#pragma once

namespace ids {

inline constexpr int IDD_LOGIN = 157;
inline constexpr int IDC_LOGIN_USER = 1011;
inline constexpr int IDC_LOGIN_PASSWORD = 1012;
inline constexpr int IDC_LOGIN_SERVER = 1015;
inline constexpr int IDC_LOGIN_OK = 1;
inline constexpr int IDC_LOGIN_CANCEL = 2;

// The timer that renews the caption every 100 ms.
inline constexpr int IDT_LOGIN_CAPTION = 100;
inline constexpr int kLoginCaptionPeriodMs = 100;

// Boxes.
inline constexpr int IDS_LOGIN_EMPTY_USER = 178;      // "错误:用户名不能为空!"
inline constexpr int IDS_LOGIN_NEEDS_PASSWORD = 405;  // a remote login needs a password

// The template's texts.
inline constexpr int IDS_LOGIN_CAPTION = 52600;         // "登陆"
inline constexpr int IDS_LOGIN_USER_LABEL = 52601;      // "用户名:"
inline constexpr int IDS_LOGIN_PASSWORD_LABEL = 52602;  // "密码:"
inline constexpr int IDS_LOGIN_SERVER_LABEL = 52603;    // "监控服务器地址:"

}  // namespace ids
