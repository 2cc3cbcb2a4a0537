/*
 * Holds the server's data in memory and puts the rules for using it on top of the plain stores.
 * Lookups hide deleted and retired machines, and group indexes pass through one range and use
 * check. Adding a machine goes through the same group assignment as moving one, and the statistics
 * step works on the active machines only.
 */
#include "sim/SimData.h"

#include <arpa/inet.h>
#include <algorithm>

#include "common/TextHelpers.h"

namespace {

// A '/' would shift the fields of the "MI" and online-list texts the console splits.
std::string WithoutSeparators(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '/', '_');
  return out;
}

}  // namespace

CSimData::CSimData() : users_(std::make_unique<CUserManager>()) {}

void CSimData::ReplaceUsers(std::unique_ptr<CUserManager> users) {
  // The file name is copied while the old list still exists; the next line destroys that list, so
  // references from Users() taken earlier dangle.
  users->SetUsersFileName(users_->GetUsersFileName());
  users_ = std::move(users);
}

std::vector<CMachineItem*> CSimData::ActiveMachines() const {
  std::vector<CMachineItem*> machines;
  CPolicyStore::MachinePosition position;
  if (store_.GetFirstMachinePosition(position)) {
    while (CMachineItem* machine = store_.GetNextMachine(position)) {
      if (machine->m_nDeleted == 0 && machine->m_nRetired == 0) machines.push_back(machine);
    }
  }
  std::sort(machines.begin(), machines.end(),
            [](const CMachineItem* a, const CMachineItem* b) { return ntohl(a->m_dwIp) < ntohl(b->m_dwIp); });
  return machines;
}

CMachineItem* CSimData::FindActiveByIp(uint32_t address) const {
  CMachineItem* machine = store_.FindMachineByIp(address);
  return machine && machine->m_nDeleted == 0 && machine->m_nRetired == 0 ? machine : nullptr;
}

CMachineItem* CSimData::FindActiveByMac(const uint8_t mac[6]) const {
  if (IsMacZero(mac)) return nullptr;
  CMachineItem* machine = store_.FindMachineByMac(mac);
  return machine && machine->m_nDeleted == 0 && machine->m_nRetired == 0 ? machine : nullptr;
}

CMachineGroup* CSimData::UsedGroup(int32_t index) const {
  if (index < 0 || index >= kListedGroups) return nullptr;
  CMachineGroup* group = store_.GetGroupRule(index);
  return group && group->m_nUsed == 1 ? group : nullptr;
}

int32_t CSimData::FreeGroupIndex() const {
  // Starts at 1 because group 0 is the fallback for machines without a used group.
  for (int32_t index = 1; index < kListedGroups; ++index) {
    if (!UsedGroup(index)) return index;
  }
  return -1;
}

CMachineItem* CSimData::AddMachine(uint32_t ip, const uint8_t mac[6], std::string_view name, std::string_view mark,
                                   int32_t group) {
  auto record = std::make_unique<CMachineItem>(&store_);
  record->m_dwIp = ip;
  record->m_dwBoundIp = ip;
  record->SetMac(mac);
  record->SetMachineName(WithoutSeparators(name));
  record->SetMarkName(WithoutSeparators(mark));
  record->m_pGlobalRule = store_.GetGlobalRule();
  CMachineItem* added = store_.AddMachine(std::move(record));
  MoveMachine(*added, UsedGroup(group) ? group : 0);
  return added;
}

void CSimData::MoveMachine(CMachineItem& machine, int32_t group) {
  machine.m_nGroup = CPolicyStore::NormalGroup(group);
  // Looked up by the normalised index, so the group number and the rule pointer always change
  // together.
  machine.m_pGroupRule = store_.GetGroupRule(machine.m_nGroup);
}

void CSimData::AdvanceStatistics(int64_t nowMs) {
  // The first call, marked by -1, and a clock that steps back both count as zero elapsed and only
  // set the new baseline.
  const int64_t elapsed = lastStatisticsMs_ < 0 ? 0 : std::max<int64_t>(0, nowMs - lastStatisticsMs_);
  lastStatisticsMs_ = nowMs;
  if (elapsed == 0) return;
  for (CMachineItem* machine : ActiveMachines()) {
    if (machine->m_nOnline != 1) continue;
    CRule::Statistics& stats = machine->GetOwnRule().m_stats;
    stats.m_nOnlineTime += elapsed;
    // A steady rate of a few kilobytes a second that differs from machine to machine.
    const int64_t bytesPerSecond = 2000 + static_cast<int64_t>(ntohl(machine->m_dwIp) % 97) * 150;
    stats.m_nTraffic += bytesPerSecond * elapsed / 1000;
  }
}
