/*
 * Keeps accounts in a map under a 64-bit key made from the name, beside a set of exempt addresses,
 * and turns both into an XML tree and back. Calls that take a name convert it to the key before
 * they lock, and the map is touched only with lock_ held. ToXml and FromXml use the same tags, so
 * a tree written by one can be read by the other. The exempt set is handled outside that lock.
 */
#include "common/AccountManager.h"

#include <mutex>
#include <new>

#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"

bool CAccountManager::Exists(std::u16string_view name) const {
  const uint64_t key = AccountNameToKey(name);
  std::lock_guard hold(lock_);
  return accounts_.count(key) != 0;
}

bool CAccountManager::SetAccount(std::u16string_view name, const std::u16string& password,
                                 const std::u16string& remark) {
  const uint64_t key = AccountNameToKey(name);
  std::lock_guard hold(lock_);
  // Adds the account or overwrites the one with the same key, so a second name that maps to that
  // key replaces the first one's password and remark.
  accounts_[key] = {password, remark};
  return true;
}

bool CAccountManager::RemoveKey(uint64_t key) {
  std::lock_guard hold(lock_);
  return accounts_.erase(key) != 0;
}

bool CAccountManager::Remove(std::u16string_view name) { return RemoveKey(AccountNameToKey(name)); }

size_t CAccountManager::GetCount() const {
  std::lock_guard hold(lock_);
  return accounts_.size();
}

void CAccountManager::Clear() {
  {
    std::lock_guard hold(lock_);
    accounts_.clear();
  }
  exempt_.RemoveAll();
}

void CAccountManager::ForEach(const Visitor& visit) const {
  std::lock_guard hold(lock_);
  // visit runs with lock_ held, so other threads wait for the whole walk; keep it short.
  for (const auto& [key, entry] : accounts_) visit(key, entry.first, entry.second);
}

std::unique_ptr<CXmlElement> CAccountManager::ToXml() const {
  try {
    auto element = std::make_unique<CXmlElement>(nullptr, u"CAccountManager");
    {
      std::lock_guard hold(lock_);
      std::u16string name;
      for (const auto& [key, entry] : accounts_) {
        auto account = std::make_unique<CXmlElement>(nullptr, u"AI");
        AccountKeyToName(key, name);
        account->SetAttribute(u"username", name);
        account->SetAttribute(u"password", entry.first);
        account->SetAttribute(u"remark", entry.second);
        if (!element->AddChild(std::move(account))) return nullptr;
      }
    }
    if (!element->AddChild(exempt_.ToXml())) return nullptr;
    return element;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CAccountManager::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CAccountManager")) return false;
  // Built aside and swapped in, so a reader never sees the accounts half loaded.
  std::unordered_map<uint64_t, std::pair<std::u16string, std::u16string>> accounts;
  const CXmlElement* exempt = nullptr;  // each such child empties the set first, so the last one wins
  for (const auto& child : element->Children()) {
    if (child->IsTag(u"AI")) {
      // When two AI children give the same key, the later one wins.
      accounts[AccountNameToKey(child->GetAttribute(u"username"))] = {child->GetAttribute(u"password"),
                                                                      child->GetAttribute(u"remark")};
    } else if (child->IsTag(u"CIPMangager")) {
      exempt = child;
    }
  }
  {
    std::lock_guard hold(lock_);
    accounts_.swap(accounts);
  }
  // Without a CIPMangager child the set is emptied, so a load replaces the old addresses instead
  // of keeping them.
  if (exempt)
    exempt_.FromXml(exempt);
  else
    exempt_.RemoveAll();
  return true;
}
