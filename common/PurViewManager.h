// One console user as the server knows it: name, password digest, the managed group, the rule and log rights,
// the user id and the mask of readable log kinds. The logged-in user, each entry of the user list and the
// record the user dialogs edit are all of this class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CXmlElement;

class CPurViewManager {
 public:
  static constexpr size_t kNameBytes = 20;      // the name may fill the field without a terminator
  static constexpr size_t kPasswordBytes = 20;  // first 20 characters of the lowercase MD5 hex digest

  CPurViewManager();
  virtual ~CPurViewManager() = default;
  CPurViewManager(const CPurViewManager&) = default;
  CPurViewManager& operator=(const CPurViewManager&) = default;

  // Both keep at most 20 bytes, cut at a character boundary, and zero-fill the rest of the field.
  void SetUserName(std::string_view name);
  void SetPassword(std::string_view digest);  // the caller hashes
  // The stored texts, at most 20 bytes each, ending at the first zero byte.
  std::string_view GetUserName() const;
  std::string_view GetPassword() const;

  int32_t GetOPGid() const { return m_nOPGid; }
  // Only the value 1 grants a right; the group name is not used.
  bool MaySetRule(std::u16string_view groupName, int32_t group) const;
  bool MayReadLog(std::u16string_view groupName, int32_t group) const;

  std::unique_ptr<CXmlElement> ToXml() const;
  // Every field is assigned; a missing attribute gives 0 or the empty text.
  bool FromXml(const CXmlElement* element);

  int32_t m_bReadLog = 0;
  int32_t m_bSetRule = 0;
  int32_t m_nOPGid = -1;          // -1: all groups
  int32_t m_nUserId = -1;         // 0: the super administrator
  int64_t m_nReadLogPurview = 0;  // carried to and from the server; the console tests none of its bits
  char m_pszUserName[kNameBytes] = {};
  char m_pszPassWord[kPasswordBytes + 1] = {};

 private:
  bool CoversGroup(int32_t group) const { return m_nOPGid == -1 || group == m_nOPGid; }
};
