// The console's copy of the server's internet accounts (name key -> password and remark) and of the addresses
// that are exempt from account-based management.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/CriticalLock.h"
#include "common/LockedSets.h"

class CXmlElement;

class CAccountManager {
 public:
  // key, password, remark; the name is rebuilt from the key with AccountKeyToName.
  using Visitor = std::function<void(uint64_t, const std::u16string&, const std::u16string&)>;

  CAccountManager() = default;
  virtual ~CAccountManager() = default;

  // Accounts are one per key: names that agree in their first 8 ANSI bytes are the same account.
  bool Exists(std::u16string_view name) const;
  bool SetAccount(std::u16string_view name, const std::u16string& password, const std::u16string& remark);
  bool RemoveKey(uint64_t key);
  bool Remove(std::u16string_view name);
  size_t GetCount() const;
  void Clear();
  // Walks every account in map order under one hold of the lock.
  void ForEach(const Visitor& visit) const;

  // Either every account is written or the result is null: a shortened list would delete accounts on the server.
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);

  CIPMangager& ExemptAddresses() { return exempt_; }
  const CIPMangager& ExemptAddresses() const { return exempt_; }

 private:
  mutable CCriticalLock lock_;
  std::unordered_map<uint64_t, std::pair<std::u16string, std::u16string>> accounts_;
  CIPMangager exempt_;
};
