/*
 * Keeps the machine records with the group and global rule sets they point at. byIp_ owns the
 * records, while byMac_ only points at them and lists none with a zero MAC, so an entry must go
 * before its record is destroyed or changes its MAC. Each record remembers whether and under which
 * key it is listed. Methods call each other while holding lock_, which therefore has to allow the
 * same thread to take it again. Returned pointers outlive that hold, so callers may use them only
 * while the object stays in the store.
 */
#include "common/PolicyStore.h"

#include <mutex>
#include <utility>

#include "common/ModelText.h"
#include "common/TextHelpers.h"

CPolicyStore::CPolicyStore() : creationTick_(TickCount32()) {}

CPolicyStore::~CPolicyStore() { RemoveAllMachines(); }

CRule* CPolicyStore::GetGlobalRule() const {
  std::lock_guard hold(lock_);
  return globalRule_.get();
}

CMachineGroup* CPolicyStore::GetGroupRule(int32_t index) const {
  std::lock_guard hold(lock_);
  if (groups_.empty()) return nullptr;
  // Any index out of range falls back to group 0: with 100 groups, both -1 and 150 give
  // groups_[0].
  return index >= 0 && static_cast<size_t>(index) < groups_.size() ? groups_[index].get() : groups_[0].get();
}

size_t CPolicyStore::GetGroupCount() const {
  std::lock_guard hold(lock_);
  return groups_.size();
}

// The position is an iterator into byIp_ and the lock is held per call only, so a walk needs the
// map left unchanged until it ends. True is returned for an empty store too; GetNextMachine then
// gives null at once.
bool CPolicyStore::GetFirstMachinePosition(MachinePosition& position) const {
  std::lock_guard hold(lock_);
  position.it_ = byIp_.begin();
  return true;
}

CMachineItem* CPolicyStore::GetNextMachine(MachinePosition& position) const {
  std::lock_guard hold(lock_);
  while (position.it_ != byIp_.end()) {
    CMachineItem* record = (position.it_++)->second.get();
    if (record) return record;
  }
  return nullptr;
}

CMachineItem* CPolicyStore::FindMachineByIp(uint32_t address) const {
  std::lock_guard hold(lock_);
  auto it = byIp_.find(address);
  return it == byIp_.end() ? nullptr : it->second.get();
}

CMachineItem* CPolicyStore::FindMachineByMac(const uint8_t mac[6]) const { return FindMachineByMacKey(MacToKey(mac)); }

CMachineItem* CPolicyStore::FindMachineByMacKey(uint64_t key) const {
  std::lock_guard hold(lock_);
  auto it = byMac_.find(key);
  return it == byMac_.end() ? nullptr : it->second;
}

// Returns the first match in map order. Unlike FindMachinesByName, an empty name is searched for
// and finds a record without a name.
CMachineItem* CPolicyStore::FindMachineByName(std::string_view name) const {
  std::lock_guard hold(lock_);
  for (const auto& [ip, record] : byIp_) {
    if (EqualsNoCase(record->GetMachineName(), name)) return record.get();
  }
  return nullptr;
}

void CPolicyStore::FindMachinesByName(std::string_view name, std::unordered_set<uint32_t>& addresses) const {
  if (name.empty()) return;
  std::lock_guard hold(lock_);
  for (const auto& [ip, record] : byIp_) {
    if (EqualsNoCase(record->GetMachineName(), name)) addresses.insert(ip);
  }
}

void CPolicyStore::FindMachinesByMark(std::string_view mark, std::unordered_set<uint32_t>& addresses) const {
  if (mark.empty()) return;
  std::lock_guard hold(lock_);
  for (const auto& [ip, record] : byIp_) {
    if (EqualsNoCase(record->GetMarkName(), mark)) addresses.insert(ip);
  }
}

void CPolicyStore::RestrictIpSetToReadableGroups(std::unordered_set<uint32_t>& addresses) const {
  std::lock_guard hold(lock_);
  if (!purView_ || purView_->m_bReadLog != 1) {
    addresses.clear();
    return;
  }
  // With -1 the set stays whole, including addresses that have no record; otherwise those are
  // dropped below.
  if (purView_->GetOPGid() == -1) return;
  std::erase_if(addresses, [this](uint32_t ip) {
    const auto found = byIp_.find(ip);
    return found == byIp_.end() || !purView_->MayReadLog({}, NormalGroup(found->second->m_nGroup));
  });
}

void CPolicyStore::RestrictMacSetToReadableGroups(std::unordered_set<uint64_t>& keys) const {
  std::lock_guard hold(lock_);
  if (!purView_ || purView_->m_bReadLog != 1) {
    keys.clear();
    return;
  }
  if (purView_->GetOPGid() == -1) return;
  std::erase_if(keys, [this](uint64_t key) {
    const auto found = byMac_.find(key);
    return found == byMac_.end() || !purView_->MayReadLog({}, NormalGroup(found->second->m_nGroup));
  });
}

// Compares the pointer as well, since another record may be held under the same address. The
// caller holds the lock.
bool CPolicyStore::IsHeld(const CMachineItem* record) const {
  auto it = byIp_.find(record->m_dwIp);
  return it != byIp_.end() && it->second.get() == record;
}

// Keeps the index one entry per record: the entry a record had under another key goes, and a record whose entry
// is taken over loses its mark, so no entry outlives its record.
void CPolicyStore::IndexMac(CMachineItem* record) {
  const uint64_t key = record->MacKey();
  if (record->macIndexed_ && record->macIndexKey_ != key) UnindexMac(record);
  CMachineItem*& slot = byMac_[key];
  if (slot && slot != record) slot->macIndexed_ = false;
  slot = record;
  record->macIndexed_ = true;
  record->macIndexKey_ = key;
}

void CPolicyStore::UnindexMac(CMachineItem* record) {
  // Without the mark, the entry under the remembered key may belong to another record. If A and B
  // have the same MAC and B was indexed last, A has lost its mark, and erasing by its key would
  // remove B's entry.
  if (!record->macIndexed_) return;
  byMac_.erase(record->macIndexKey_);
  record->macIndexed_ = false;
}

CMachineItem* CPolicyStore::AddMachine(std::unique_ptr<CMachineItem> record) {
  if (!record) return nullptr;
  std::unique_ptr<CMachineItem> displaced;  // destroyed after the lock is released
  std::lock_guard hold(lock_);
  std::unique_ptr<CMachineItem>& slot = byIp_[record->m_dwIp];
  if (slot) {
    // Replacing an active record leaves the total unchanged (5, 4, 5), while replacing a removed
    // one, already off the count, raises it (5, 6).
    if (IsActive(*slot) && machineCount_ > 0) --machineCount_;
    // Must happen before the old record is destroyed, or byMac_ would keep a pointer to freed
    // memory.
    UnindexMac(slot.get());
    displaced = std::move(slot);
  }
  ++machineCount_;
  slot = std::move(record);
  CMachineItem* held = slot.get();
  if (!held->IsMacZero()) IndexMac(held);
  return held;
}

void CPolicyStore::SetMachineMac(CMachineItem* record, const uint8_t mac[6]) {
  if (!record) return;
  std::lock_guard hold(lock_);
  record->SetMac(mac);
  // A record outside the store takes the MAC but gets no index entry, which nobody would remove
  // when it is destroyed.
  if (!IsHeld(record)) return;
  if (record->IsMacZero()) {
    UnindexMac(record);
  } else {
    IndexMac(record);
  }
}

CMachineItem* CPolicyStore::RekeyMachine(uint32_t oldIp, uint32_t newIp) {
  if (newIp == 0 || oldIp == newIp) return nullptr;
  std::lock_guard hold(lock_);
  CMachineItem* old = FindMachineByIp(oldIp);
  // The new address must be free; even a deleted or retired record there blocks the move.
  if (!old || FindMachineByIp(newIp)) return nullptr;
  auto fresh = std::make_unique<CMachineItem>(this);
  // The new record shares the old one's rule set, so the rules follow the machine to its new
  // address.
  fresh->Assign(newIp, *old);
  CMachineItem* moved = AddMachine(std::move(fresh));  // takes over the MAC entry
  UnindexMac(old);
  static constexpr uint8_t kNoMac[6] = {};
  old->SetMac(kNoMac);
  old->m_dwLastChangeTick = 0;
  // The old record stays in byIp_ under its old address, retired and without a MAC. AddMachine
  // counted the new one, so a count of 5 goes to 6 and back to 5 below.
  old->m_nRetired = 1;
  if (machineCount_ > 0) --machineCount_;
  return moved;
}

bool CPolicyStore::UpdateMachineMac(CMachineItem* a, CMachineItem* b) {
  if (!a || !b || a == b) return false;
  std::lock_guard hold(lock_);
  b->Swap(*a);
  b->m_dwLastChangeTick = TickCount32();
  // Say a was listed under K1 and b under K2. After the swap b carries K1: IndexMac drops b's
  // entry K2, takes over K1 and clears a's mark. The second call then lists a under K2.
  if (!b->IsMacZero() && IsActive(*b) && IsHeld(b)) IndexMac(b);
  // Two records with one MAC cannot both be listed, so b keeps it and a loses it.
  if (a->MacKey() == b->MacKey()) {
    static constexpr uint8_t kNoMac[6] = {};
    a->SetMac(kNoMac);
  } else if (!a->IsMacZero() && IsActive(*a) && IsHeld(a)) {
    IndexMac(a);
  }
  // A record left out above keeps no entry under a MAC it no longer has.
  for (CMachineItem* record : {a, b}) {
    if (record->macIndexed_ && record->macIndexKey_ != record->MacKey()) UnindexMac(record);
  }
  return true;
}

// Groups and the global rule set go too, so GetGroupRule and GetGlobalRule return null until they
// are created again. The rights record stays.
bool CPolicyStore::RemoveAllMachines() {
  // Taken out under the lock, destroyed after it: records first, then the rule sets they point to.
  IpMap records;
  std::vector<std::unique_ptr<CMachineGroup>> groups;
  std::unique_ptr<CRule> global;
  {
    std::lock_guard hold(lock_);
    machineCount_ = 0;
    byMac_.clear();
    records.swap(byIp_);
    groups.swap(groups_);
    global = std::move(globalRule_);
  }
  // Locals are destroyed in reverse order, which would free the rule sets first; clearing here
  // keeps the records from outliving them.
  records.clear();
  return true;
}

void CPolicyStore::ResetMachines() {
  std::lock_guard hold(lock_);
  for (auto& [ip, record] : byIp_) {
    record->GetOwnRule().Clear();
    // The bound address falls back to the machine's own address.
    record->m_dwBoundIp = record->m_dwIp;
  }
}

// The lock is released between the steps, so a reader may find the global and group rules cleared
// while machines still have theirs.
void CPolicyStore::ResetAllRules() {
  neverBlocked_.RemoveAll();
  idleRanges_.RemoveAll();
  {
    std::lock_guard hold(lock_);
    if (globalRule_) globalRule_->Clear();
    for (auto& group : groups_) {
      // Groups not marked in use keep their rules.
      if (group->m_nUsed == 1) group->Clear();
    }
  }
  ResetMachines();
}

// Appends lines such as "3 [] Office" for a used group 3 named Office. The "-1" line for all
// machines comes first, even without groups.
void CPolicyStore::ListGroups(std::vector<std::string>& list) const {
  list.push_back("-1 [] All Machine");
  std::lock_guard hold(lock_);
  for (size_t index = 0; index < groups_.size(); ++index) {
    if (groups_[index]->m_nUsed == 1) list.push_back(std::to_string(index) + " [] " + groups_[index]->GetName());
  }
}

int32_t CPolicyStore::GetMachineCount() const {
  std::lock_guard hold(lock_);
  return machineCount_;
}

// CreateDefaultGroups overwrites the rights record in place, so a pointer obtained here stays
// valid across that call.
CPurViewManager* CPolicyStore::GetPurView() const {
  std::lock_guard hold(lock_);
  return purView_.get();
}
