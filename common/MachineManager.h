// The machine document's model: the policy store with the default groups, the global rule set and the rights
// record of the logged-in console user, and the rights questions asked about groups.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/MachineRecordParts.h"
#include "common/PolicyStore.h"

class CXmlElement;

// What applying one machine record of a reply did to the store.
struct MachineRecordOutcome {
  enum Kind {
    kIgnored,       // nothing held and nothing to add
    kAdded,         // a new record, counted
    kUpdated,       // an active record took the carried parts
    kRevived,       // a deleted or retired record took the carried parts and is active and counted again
    kRemoved,       // an active record is marked deleted and no longer counted
    kStillRemoved,  // a deleted or retired record took the carried parts and stays so
  };
  Kind m_kind = kIgnored;
  // The held record (null for kIgnored); good until the store next changes.
  CMachineItem* m_record = nullptr;
  // kUpdated: what changed of what the tree shows, and whether the record moved to another group (it points at
  // the new group's rule set then).
  RecordChange m_change;
  bool m_groupChanged = false;
};

class CMachineManager : public CPolicyStore {
 public:
  CMachineManager();
  ~CMachineManager() override;

  // Resets the rights record, creates the global rule set when there is none and appends groups until there
  // are 100, each named "默认组" and its index; a new group 0 is the one in use.
  void CreateDefaultGroups();

  // The logged-in user's rule right and log-reading right on a group; the name is passed through unused.
  bool CanManageGroup(std::u16string_view groupName, int32_t group) const;
  bool CanQueryGroup(std::u16string_view groupName, int32_t group) const;

  // One machine element of the machine list: a new record read from it, pointed at its rule sets, its group
  // marked in use, and added. Null, with nothing added, for another tag or an element without a readable "MI".
  CMachineItem* LoadMachine(const CXmlElement& element);
  // LoadMachine in two steps, the first touching no store, so that another thread may take it: the record
  // read from element (null where LoadMachine adds none), then that record pointed at this store's rule sets,
  // its group marked in use, and added (null for a null record).
  static std::unique_ptr<CMachineItem> ReadMachine(const CXmlElement& element);
  CMachineItem* AdoptMachine(std::unique_ptr<CMachineItem> record);

  void IncrementMachineCount();
  void DecrementMachineCount();  // not below 0
  static bool IsMacEmpty(const CMachineControl& record) { return record.IsMacZero(); }
  // Sets the deleted flag and lowers the count when the record was not deleted yet.
  void MarkMachineDeleted(CMachineItem& record);
  // The same, only for a record that is neither deleted nor retired.
  void MarkMachineDeletedIfActive(CMachineItem& record);
  // The name (ANSI, at most 63 bytes) of a group; an index outside 0..99 names group 0.
  void SetGroupName(int32_t group, std::string_view name);

  // One machine record of a reply, held under its address: a new active record is added; a held active
  // record takes the carried parts, or is marked deleted when the record says deleted or retired; a held
  // deleted or retired record takes the carried parts and comes back when the record is active, with a new
  // machine's own rules unless the record is whole. The MAC index follows the held record's MAC.
  MachineRecordOutcome ApplyMachineRecord(const CMachineItem& record, uint32_t carried);

 private:
  // held takes the carried parts of record and the MAC index follows.
  RecordChange TakeIntoHeld(CMachineItem& held, const CMachineItem& record, uint32_t carried);
};
