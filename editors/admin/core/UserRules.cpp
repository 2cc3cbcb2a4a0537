/*
 * Checks what the add and edit dialog holds and turns it into a user record, and makes the texts
 * that show users and their groups. Adding and editing share the name, password and rights
 * helpers, and both run every check before they touch the user store, so a refused entry leaves it
 * unchanged. A finished record is handed over whole by AddOrReplace. Passwords are held and
 * compared only as shortened digests.
 */
#include "editors/admin/core/UserRules.h"

#include <memory>

#include "common/AnsiCodec.h"
#include "common/PurViewManager.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "common/UserManager.h"
#include "common/codec/Md5.h"
#include "res/StringTable.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"

namespace {

// The record keeps 20 bytes: a longer name would be cut and could merge with another user's.
uint32_t CheckName(std::u16string_view name) {
  if (name.empty() || !FitsAnsi(name) || ToAnsi(name).size() > CPurViewManager::kNameBytes) return ids::IDS_BAD_NAME;
  return 0;
}

uint32_t CheckPasswordLength(std::u16string_view password) {
  // Both limits are allowed, and the length counts UTF-16 units, unlike the name limit, which
  // counts ANSI bytes.
  return password.size() < kMinUserPassword || password.size() > kMaxUserPassword ? ids::IDS_ADMIN_PASSWORD_LENGTH : 0;
}

// The rights and group of the entry; the super administrator keeps the rule right over all groups, so that
// nobody can lock him out.
void ApplyRights(CPurViewManager& record, const UserEntry& entry) {
  record.m_bReadLog = entry.readLog ? 1 : 0;
  record.m_bSetRule = entry.setRule ? 1 : 0;
  record.m_nOPGid = LeadingNumber(entry.groupLine);
  // This runs after the entry's values are set, so it overrides whatever the dialog held for user
  // 0.
  if (record.m_nUserId == kSuperAdministrator) {
    record.m_bSetRule = 1;
    record.m_nOPGid = -1;
  }
}

}  // namespace

std::string UserPasswordDigest(std::u16string_view password) {
  // Setting and comparing a password both go through this cut; changing it would make the digests
  // already stored stop matching.
  return Md5String(ToAnsi(password)).substr(0, CPurViewManager::kPasswordBytes);
}

uint32_t AddUser(CUserManager& users, int32_t id, int64_t logMask, const UserEntry& entry) {
  if (const uint32_t box = CheckName(entry.name)) return box;
  // Exactly: the digest is of one field, so both must hold the same password.
  if (entry.password != entry.confirmation) return ids::IDS_ADMIN_PASSWORDS_DIFFER;
  if (const uint32_t box = CheckPasswordLength(entry.confirmation)) return box;
  const std::string name = ToAnsi(entry.name);
  std::shared_ptr<CPurViewManager> taken;
  // The lookup uses the same ANSI bytes that SetUserName stores below; the record found is not
  // needed, only whether there is one.
  if (users.FindByName(name, taken)) return ids::IDS_ADMIN_USER_EXISTS;

  auto record = std::make_unique<CPurViewManager>();
  record->m_nUserId = id;
  record->m_nReadLogPurview = logMask;
  ApplyRights(*record, entry);
  record->SetUserName(name);
  record->SetPassword(UserPasswordDigest(entry.password));
  // The record is complete before it is handed over, and record is empty afterwards.
  users.AddOrReplace(std::move(record));
  return 0;
}

// The entry's name is checked but not stored: the copy keeps the listed name, id and log mask, and
// takes only rights, group and password from the entry.
uint32_t EditUser(CUserManager& users, int32_t id, const UserEntry& entry) {
  std::shared_ptr<CPurViewManager> listed;
  if (!users.FindById(id, listed)) return kUserNotListed;
  if (const uint32_t box = CheckName(entry.name)) return box;
  if (entry.password != entry.confirmation) return ids::IDS_ADMIN_PASSWORDS_DIFFER;
  if (UserPasswordDigest(entry.oldPassword) != listed->GetPassword()) return ids::IDS_ADMIN_OLD_PASSWORD_WRONG;
  if (const uint32_t box = CheckPasswordLength(entry.confirmation)) return box;

  // A changed copy takes the user's place, so the listed record is never seen half changed.
  auto record = std::make_unique<CPurViewManager>(*listed);
  ApplyRights(*record, entry);
  record->SetPassword(UserPasswordDigest(entry.confirmation));
  users.AddOrReplace(std::move(record));
  return 0;
}

std::u16string UserGroupText(int32_t group) {
  // -1 stands for all groups and has a text of its own, so it never appears as a number.
  if (group == -1) return LoadStr(ids::IDS_ALL_MACHINES);
  return FormatText(LoadStr(ids::IDS_ADMIN_GROUP_MACHINES), {FromUtf8(std::to_string(group))});
}

std::u16string UserRightsText(const CPurViewManager& user) {
  std::u16string text;
  if (user.m_bReadLog != 0) text += LoadStr(ids::IDS_ADMIN_READ_LOG);
  if (user.m_bSetRule != 0) text += LoadStr(ids::IDS_ADMIN_SET_RULE);
  return text;
}

std::u16string RightMark(int32_t right) {
  return LoadStr(right == 1 ? ids::IDS_ADMIN_RIGHT_YES : ids::IDS_ADMIN_RIGHT_NO);
}

std::vector<std::u16string> UserGroupLines(CSettingsMgr& settings) {
  // This changes the settings themselves, and it ensures that the returned list has a first line
  // for UserGroupLineIndex to fall back on.
  if (settings.m_GroupList.empty()) settings.m_GroupList.emplace_back(CSettingsMgr::kAllGroupLine);
  std::vector<std::u16string> lines;
  for (const std::string& line : settings.m_GroupList) lines.push_back(FromAnsi(line));
  return lines;
}

int UserGroupLineIndex(const std::vector<std::u16string>& lines, int32_t group) {
  if (group == -1) return 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // With lines that begin with 1, 3 and 5, group 3 gives index 1. A group no longer listed falls
    // back to index 0.
    if (LeadingNumber(lines[i]) == group) return static_cast<int>(i);
  }
  return 0;
}
