// The console user dialogs' rules without windows: the checks of the add and edit dialog's OK and the records
// they store, the password digest the server compares, the texts of the user list and of the rights view, and
// the group lines of the group combo box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPurViewManager;
class CSettingsMgr;
class CUserManager;

inline constexpr size_t kMinUserPassword = 6;
inline constexpr size_t kMaxUserPassword = 16;
inline constexpr int32_t kSuperAdministrator = 0;

// The first 20 characters of the lower-case MD5 digest of the password's ANSI text: what the server keeps and
// compares, unsalted.
std::string UserPasswordDigest(std::u16string_view password);

// What the add/edit dialog's OK reads.
struct UserEntry {
  std::u16string name;
  std::u16string oldPassword;  // edit mode only
  std::u16string password;
  std::u16string confirmation;
  bool readLog = false;
  bool setRule = false;
  std::u16string groupLine;  // the group combo box's text; its leading number is the group
};

// Add: box 133 for an empty name, one longer than 20 ANSI bytes or one that the ANSI code page cannot hold;
// 419 when password and confirmation differ; 420 for a length outside 6..16; 421 for a name that is taken
// (same bytes). Else 0 once the new user id is stored with the log-type mask carried.
uint32_t AddUser(CUserManager& users, int32_t id, int64_t logMask, const UserEntry& entry);
// Edit of the user with id, looked up now: the name checks and 419 as for Add, 422 for a wrong old password,
// 420; the record changes only when all pass. kUserNotListed when no user has the id.
inline constexpr uint32_t kUserNotListed = 0xFFFFFFFF;
uint32_t EditUser(CUserManager& users, int32_t id, const UserEntry& entry);

// The user list's columns 2 and 3: "所有机器" or "第%d组机器", and "读日志" followed by "设规则" for the
// rights held.
std::u16string UserGroupText(int32_t group);
std::u16string UserRightsText(const CPurViewManager& user);
// The rights view's "有" for a right of 1, else "无".
std::u16string RightMark(int32_t right);

// The group combo box's lines: the settings' group list, to which the all-groups line is first added when
// it is empty.
std::vector<std::u16string> UserGroupLines(CSettingsMgr& settings);
// The line of group: the first for -1, else the first whose leading number is group, else the first.
int UserGroupLineIndex(const std::vector<std::u16string>& lines, int32_t group);
