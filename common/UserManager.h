// The console's copy of the server's console users: an ordered list of rights records and the counter of
// user ids, which can also be written as an encrypted users file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/CriticalLock.h"
#include "common/PurViewManager.h"

class CXmlElement;
class CBlowfish;

class CUserManager {
 public:
  // The users-file key: a setting whose default is this value; the cipher uses its first 8 bytes, and
  // whatever reads the users file must use the same value.
  static constexpr std::string_view kDefaultUsersFileKey = "LwUsrFile#06";
  static constexpr size_t kCipherKeyBytes = 8;
  // The super administrator (user 0) whose mask arrives as 0 reads every kind of log but SMTP and POP3.
  static constexpr int64_t kSuperAdminLogMask = 0x0007FCFF07FFFFCF;
  static constexpr uint32_t kFileMagic = 0x4E56524F;
  static constexpr uint64_t kFileTime = 0x01C63C5191C60890;  // 2006-02-28 10:27:26.233
  static constexpr size_t kFileHeaderBytes = 46;

  explicit CUserManager(std::string_view usersFileKey = kDefaultUsersFileKey);
  virtual ~CUserManager();
  CUserManager(const CUserManager&) = delete;
  CUserManager& operator=(const CUserManager&) = delete;

  void SetUsersFileKey(std::string_view key);
  void SetUsersFileName(std::u16string name) { usersFileName_ = std::move(name); }
  const std::u16string& GetUsersFileName() const { return usersFileName_; }

  int32_t NewUserId() { return ++m_nUserId; }

  // Records are shared, so one that a dialog still holds outlives a reload of the list.
  size_t GetCount() const;
  bool GetAt(size_t index, std::shared_ptr<CPurViewManager>& record) const;
  bool FindByName(std::string_view name, std::shared_ptr<CPurViewManager>& record) const;  // exact bytes
  bool FindById(int32_t id, std::shared_ptr<CPurViewManager>& record) const;

  // A record with a listed id takes that user's place; otherwise it is appended. Both return Save's result.
  bool AddOrReplace(std::unique_ptr<CPurViewManager> record);
  bool RemoveById(int32_t id);
  void RemoveAll();

  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);

  // Writes the users file when a name is set; false only when that write failed.
  bool Save();
  // Writes a temporary file beside path and renames it over path, so a failed write leaves the old file.
  bool WriteFile(const std::u16string& path);
  // The encrypted body for the given XML text: UTF-8, zero-padded to a multiple of 8 bytes.
  bool EncryptBody(std::u16string_view xml, std::string& body) const;

  int32_t m_nUserId = -1;  // the last id handed out

 private:
  using Users = std::vector<std::shared_ptr<CPurViewManager>>;
  static void Place(Users& users, std::shared_ptr<CPurViewManager> record);
  bool WriteFileOrThrow(const std::u16string& path);

  mutable CCriticalLock lock_;
  Users users_;
  std::u16string usersFileName_;
  std::unique_ptr<CBlowfish> cipher_;
};
