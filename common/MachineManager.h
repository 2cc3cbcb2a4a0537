// The machine document's model: the policy store with the default groups, the global rule set and the rights
// record of the logged-in console user, and the rights questions asked about groups.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/PolicyStore.h"

class CXmlElement;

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

  void IncrementMachineCount();
  void DecrementMachineCount();  // not below 0
  static bool IsMacEmpty(const CMachineControl& record) { return record.IsMacZero(); }
  // Sets the deleted flag and lowers the count when the record was not deleted yet.
  void MarkMachineDeleted(CMachineItem& record);
  // The same, only for a record that is neither deleted nor retired.
  void MarkMachineDeletedIfActive(CMachineItem& record);
  // The name (ANSI, at most 63 bytes) of a group; an index outside 0..99 names group 0.
  void SetGroupName(int32_t group, std::string_view name);
};
