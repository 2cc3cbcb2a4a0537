// The console's copy of the server's policy data: machine records by IPv4 address and by MAC key, the 100 group
// rule sets, the whole network's rule set, the never-blocked and idle addresses, the word libraries and the
// logged-in console user's rights record.
//
// Replies change the store on the UI thread, one at a time, while windows and editors are open. Pointers that
// the store hands out are good until the store next changes; views and editors keep keys (IPv4 address, MAC key,
// group index) across event-loop turns and look the object up again when they act.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/CriticalLock.h"
#include "common/LockedSets.h"
#include "common/MachineControl.h"
#include "common/PurViewManager.h"
#include "common/Rule.h"
#include "common/WordLibraries.h"

class CPolicyStore {
 public:
  static constexpr int32_t kGroupCount = 100;
  // Group indexes outside 0..99 are taken as group 0.
  static int32_t NormalGroup(int32_t index) { return index >= 0 && index < kGroupCount ? index : 0; }

 private:
  using IpMap = std::unordered_map<uint32_t, std::unique_ptr<CMachineItem>>;

 public:
  class MachinePosition {
    friend class CPolicyStore;
    IpMap::const_iterator it_;
  };

  CPolicyStore();
  virtual ~CPolicyStore();
  CPolicyStore(const CPolicyStore&) = delete;
  CPolicyStore& operator=(const CPolicyStore&) = delete;

  // Moves the machine at oldIp to newIp: a new record takes its identity and shares its own rule set, the old one
  // is retired with a zero MAC. Null, with nothing changed, when newIp is 0 or taken, oldIp is empty or both equal.
  virtual CMachineItem* RekeyMachine(uint32_t oldIp, uint32_t newIp);
  // Exchanges the identities of two held records that keep their addresses and repairs the MAC index.
  // False when a and b are the same record.
  virtual bool UpdateMachineMac(CMachineItem* a, CMachineItem* b);
  // Destroys every machine record, every group rule set and the global rule set.
  virtual bool RemoveAllMachines();

  CRule* GetGlobalRule() const;
  // An index outside the groups gives group 0's; null while there are no groups.
  CMachineGroup* GetGroupRule(int32_t index) const;
  size_t GetGroupCount() const;

  // Iteration in the map's own order; the position is good until a machine is added or removed.
  bool GetFirstMachinePosition(MachinePosition& position) const;
  CMachineItem* GetNextMachine(MachinePosition& position) const;

  CMachineItem* FindMachineByIp(uint32_t address) const;
  CMachineItem* FindMachineByMac(const uint8_t mac[6]) const;
  CMachineItem* FindMachineByMacKey(uint64_t key) const;
  // The first record whose machine name equals name ignoring ASCII case.
  CMachineItem* FindMachineByName(std::string_view name) const;
  // The address of every record whose machine name (mark name) equals name (ANSI) ignoring ASCII case joins
  // addresses; an empty name adds none.
  void FindMachinesByName(std::string_view name, std::unordered_set<uint32_t>& addresses) const;
  void FindMachinesByMark(std::string_view mark, std::unordered_set<uint32_t>& addresses) const;

  // The log-reading right of the logged-in user over a set of machines: without the right (only the value 1
  // grants it) the set is emptied; under a group limit only the members whose record the store holds in a
  // group the user may read stay. A set of IPv4 addresses, or of MAC keys.
  void RestrictIpSetToReadableGroups(std::unordered_set<uint32_t>& addresses) const;
  void RestrictMacSetToReadableGroups(std::unordered_set<uint64_t>& keys) const;

  // Takes ownership and indexes the record by IP and, unless its MAC is zero, by MAC. A record already held
  // under the same IP is replaced and destroyed, so an address is counted once. Returns the record held.
  CMachineItem* AddMachine(std::unique_ptr<CMachineItem> record);
  // The record's MAC becomes mac and its MAC index entry moves with it (a zero MAC has none).
  void SetMachineMac(CMachineItem* record, const uint8_t mac[6]);

  // Every record's own rule set cleared and its bound IP set back to its IP.
  void ResetMachines();
  // The factory rules: addresses emptied, the global rule set and the used groups cleared, then ResetMachines.
  void ResetAllRules();
  // "-1 [] All Machine", then "<index> [] <name>" for every used group.
  void ListGroups(std::vector<std::string>& list) const;

  int32_t GetMachineCount() const;

  CIPMangager& GetNeverBlocked() { return neverBlocked_; }
  CIPSectManager& GetIdleRanges() { return idleRanges_; }
  CWordLibraries& GetWordLibraries() { return wordLibraries_; }
  // The logged-in console user; one object for the store's life once created, reset in place on a new login.
  CPurViewManager* GetPurView() const;

 protected:
  bool IsHeld(const CMachineItem* record) const;
  void IndexMac(CMachineItem* record);
  void UnindexMac(CMachineItem* record);
  static bool IsActive(const CMachineItem& record) { return record.m_nDeleted == 0 && record.m_nRetired == 0; }

  mutable CCriticalLock lock_;
  int32_t machineCount_ = 0;                            // never below 0
  std::vector<std::unique_ptr<CMachineGroup>> groups_;  // index = group index
  std::unique_ptr<CRule> globalRule_;
  std::unique_ptr<CPurViewManager> purView_;

 private:
  // The system tick count, in milliseconds, when the store was made. Nothing in the console reads it; it stays
  // because it is an item of the store's data model, not a helper of one of its uses.
  const uint32_t creationTick_;
  CWordLibraries wordLibraries_;
  IpMap byIp_;                                         // owns the records
  std::unordered_map<uint64_t, CMachineItem*> byMac_;  // MAC key -> a record held in byIp_
  CIPMangager neverBlocked_;
  CIPSectManager idleRanges_;
};
