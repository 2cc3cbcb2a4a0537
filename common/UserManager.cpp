/*
 * Holds the console users in a list guarded by lock_ and, once a file name is set, mirrors it to
 * an encrypted file. Records enter through AddOrReplace or FromXml, and both use Place, so a
 * record with a listed id replaces the earlier one. AddOrReplace, RemoveById and FromXml end in
 * Save, while RemoveAll changes memory only. Saving turns the list into XML, pads and encrypts
 * that text, and puts an unencrypted header in front.
 */
#include "common/UserManager.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>

#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"
#include "common/codec/Blowfish.h"

namespace {

// Lowest byte first whatever the host's byte order: 300 in 4 bytes becomes 2C 01 00 00.
void PutLe(std::string& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The packet header in front of the body: magic, zero type, service, account, address, MAC and flags, the
// fixed time and the body length.
std::string FileHeader(uint32_t bodyLength) {
  std::string header;
  PutLe(header, CUserManager::kFileMagic, 4);
  // These 30 zero bytes with the 4 before them and the 12 after make the 46 of kFileHeaderBytes.
  header.append(4 + 4 + 8 + 4 + 6 + 4, '\0');
  PutLe(header, CUserManager::kFileTime, 8);
  PutLe(header, bodyLength, 4);
  return header;
}

}  // namespace

CUserManager::CUserManager(std::string_view usersFileKey) { SetUsersFileKey(usersFileKey); }

CUserManager::~CUserManager() = default;

void CUserManager::SetUsersFileKey(std::string_view key) {
  // A longer key is cut, so the 12-character default counts only by its first 8; a shorter one
  // goes in at its own length.
  cipher_ = std::make_unique<CBlowfish>(key.data(), std::min(key.size(), kCipherKeyBytes), 0u, 0u);
}

size_t CUserManager::GetCount() const {
  std::lock_guard hold(lock_);
  return users_.size();
}

bool CUserManager::GetAt(size_t index, std::shared_ptr<CPurViewManager>& record) const {
  std::lock_guard hold(lock_);
  if (index >= users_.size()) return false;
  record = users_[index];
  return true;
}

bool CUserManager::FindByName(std::string_view name, std::shared_ptr<CPurViewManager>& record) const {
  std::lock_guard hold(lock_);
  for (const auto& user : users_) {
    if (user->GetUserName() == name) {
      record = user;
      return true;
    }
  }
  return false;
}

bool CUserManager::FindById(int32_t id, std::shared_ptr<CPurViewManager>& record) const {
  std::lock_guard hold(lock_);
  for (const auto& user : users_) {
    if (user->m_nUserId == id) {
      record = user;
      return true;
    }
  }
  return false;
}

// Takes no lock: a caller passing users_ must hold lock_. A replaced user keeps its position in
// the list.
void CUserManager::Place(Users& users, std::shared_ptr<CPurViewManager> record) {
  for (auto& user : users) {
    if (user->m_nUserId == record->m_nUserId) {
      user = std::move(record);  // a holder of the old record keeps it alive
      return;
    }
  }
  users.push_back(std::move(record));
}

bool CUserManager::AddOrReplace(std::unique_ptr<CPurViewManager> record) {
  if (!record) return false;
  {
    // The block ends the lock before Save, which takes lock_ again in ToXml and then writes to
    // disk. The list stays changed even when that write fails.
    std::lock_guard hold(lock_);
    Place(users_, std::move(record));
  }
  return Save();
}

bool CUserManager::RemoveById(int32_t id) {
  {
    std::lock_guard hold(lock_);
    const auto it =
        std::find_if(users_.begin(), users_.end(), [id](const auto& user) { return user->m_nUserId == id; });
    // An unknown id removes nothing, yet the file is still written.
    if (it != users_.end()) users_.erase(it);
  }
  return Save();
}

void CUserManager::RemoveAll() {
  // Declared before the lock, so it is destroyed after the unlock and the records are released
  // outside it.
  Users old;
  std::lock_guard hold(lock_);
  users_.swap(old);
}

std::unique_ptr<CXmlElement> CUserManager::ToXml() const {
  try {
    auto element = std::make_unique<CXmlElement>(nullptr, u"CUserManager");
    XmlSetInt(*element, u"m_nUserId", m_nUserId);
    std::lock_guard hold(lock_);
    for (const auto& user : users_) {
      // One failed record gives up the whole element, so an incomplete list never reaches the
      // file.
      if (!element->AddChild(user->ToXml())) return nullptr;
    }
    return element;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CUserManager::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CUserManager")) return false;
  m_nUserId = XmlGetInt32(*element, u"m_nUserId");
  // The new list is built aside and swapped in; records still held elsewhere stay alive.
  Users users;
  for (const auto& child : element->Children()) {
    auto user = std::make_shared<CPurViewManager>();
    // An unreadable child is skipped and the rest still load.
    if (!user->FromXml(child)) continue;
    if (user->m_nUserId == 0 && user->m_nReadLogPurview == 0) user->m_nReadLogPurview = kSuperAdminLogMask;
    Place(users, std::move(user));
  }
  {
    std::lock_guard hold(lock_);
    users_.swap(users);
  }
  // The result reports only whether the element was accepted, not whether this write succeeded.
  Save();
  return true;
}

bool CUserManager::Save() { return usersFileName_.empty() || WriteFile(usersFileName_); }

bool CUserManager::EncryptBody(std::u16string_view xml, std::string& body) const {
  body = ToUtf8(xml);
  // Rounds up to whole 8-byte cipher blocks: 13 bytes become 16, and 16 stay 16.
  body.resize((body.size() + 7) / 8 * 8, '\0');
  if (body.empty()) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(body.data());
  return cipher_->Encrypt(bytes, bytes, body.size(), CBlowfish::kEcb);
}

bool CUserManager::WriteFile(const std::u16string& path) {
  try {
    return WriteFileOrThrow(path);
  } catch (const std::exception&) {
    return false;
  }
}

bool CUserManager::WriteFileOrThrow(const std::u16string& path) {
  const auto element = ToXml();
  if (!element) return false;
  std::u16string xml;
  element->ToString(xml, true);
  std::string body;
  // The header stores the padded length in 4 bytes, so a larger body is refused.
  if (!EncryptBody(xml, body) || body.size() > UINT32_MAX) return false;

  // The file holds password digests: for the user alone.
  return WriteFileAtomically(std::filesystem::path(path).string(),
                             FileHeader(static_cast<uint32_t>(body.size())) + body, 0600);
}
