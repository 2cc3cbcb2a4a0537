// What the machine tree tells the real-time windows: their trees follow the machine tree's groups and machines,
// the alarm list empties with each rebuild, the statistics follow the store, and at each login the event link
// hands its records to the windows. The live windows implement it; the frame hands them to the machine tree
// view, which knows no live window.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class CEventLink;
class CMachineControl;
class CMachineRows;
class CPolicyStore;

class ILiveViews {
 public:
  virtual ~ILiveViews() = default;

  // The machine table that the machine tree shares with the windows' trees.
  virtual const std::shared_ptr<CMachineRows>& Machines() const = 0;

  // The windows' trees.
  virtual void ClearViews() = 0;
  virtual void RebuildViews(const CPolicyStore& store) = 0;
  virtual void ExpandDefaultGroup() = 0;
  virtual void AddGroup(int32_t group, std::u16string_view name) = 0;
  virtual void RenameGroup(int32_t group, std::u16string_view name) = 0;
  virtual void RemoveGroup(int32_t group) = 0;
  virtual void AddMachine(const CMachineControl& record, int32_t group) = 0;
  // The views find the machine by its keys (address and MAC).
  virtual void RemoveMachine(const CMachineControl& record) = 0;
  virtual void UpdateMachine(const CMachineControl& record) = 0;
  virtual void MoveMachine(const CMachineControl& record, int32_t group) = 0;

  virtual void ClearAlarms() = 0;
  virtual void RefreshStatisticsGroups(const CPolicyStore& store) = 0;
  virtual void RefreshStatisticsMachines(const CPolicyStore& store) = 0;

  // Every routed record kind to its window.
  virtual void ConnectSinks(CEventLink& link) const = 0;
};
