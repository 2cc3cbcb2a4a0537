/*
 * Brings machine records into the policy store and answers rights questions from the rights
 * record. A list element becomes a detached record in ReadMachine, and AdoptMachine then ties it
 * to this store and adds it. ApplyMachineRecord instead compares a received record with the one
 * held under its address and decides by the state of both whether to add, update, remove or
 * revive. The machine count has to move with each change between active and removed, and the MAC
 * index with each MAC written to a held record, which is why such writes go through TakeIntoHeld.
 */
#include "common/MachineManager.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

CMachineManager::CMachineManager() { CreateDefaultGroups(); }

CMachineManager::~CMachineManager() = default;

void CMachineManager::CreateDefaultGroups() {
  // Built outside the lock and put in place under one hold of it.
  const size_t have = GetGroupCount();
  std::vector<std::unique_ptr<CMachineGroup>> fresh;
  const std::string prefix = ToAnsi(u"默认组");
  // Starts at the present number of groups: with none held it builds 0 to 99, with all 100 held it
  // builds nothing.
  for (size_t index = have; index < static_cast<size_t>(kGroupCount); ++index) {
    auto group = std::make_unique<CMachineGroup>(CRule::kGroup, prefix + std::to_string(index), this,
                                                 static_cast<int32_t>(index));
    group->m_nUsed = index == 0 ? 1 : 0;
    fresh.push_back(std::move(group));
  }
  auto global = std::make_unique<CRule>(CRule::kGlobal, ToAnsi(u"全局规则"), this);
  global->m_nUsed = 1;

  std::lock_guard hold(lock_);
  // The rights record stays one object, so nobody is left holding a freed one.
  if (purView_) {
    *purView_ = CPurViewManager();
  } else {
    purView_ = std::make_unique<CPurViewManager>();
  }
  // Records point at the global rule set; it is only replaced together with them (RemoveAllMachines).
  if (!globalRule_) globalRule_ = std::move(global);
  // Groups may have been added since the count was read, so the size is checked again and each
  // index is taken from the actual position. If two threads both counted 0, the second finds 100
  // groups here and drops its own.
  for (auto& group : fresh) {
    if (groups_.size() >= static_cast<size_t>(kGroupCount)) break;
    group->m_nGroupIndex = static_cast<int32_t>(groups_.size());
    groups_.push_back(std::move(group));
  }
}

bool CMachineManager::CanManageGroup(std::u16string_view groupName, int32_t group) const {
  const CPurViewManager* rights = GetPurView();
  // Without a rights record the answer is no.
  return rights && rights->MaySetRule(groupName, group);
}

bool CMachineManager::CanQueryGroup(std::u16string_view groupName, int32_t group) const {
  const CPurViewManager* rights = GetPurView();
  return rights && rights->MayReadLog(groupName, group);
}

CMachineItem* CMachineManager::LoadMachine(const CXmlElement& element) { return AdoptMachine(ReadMachine(element)); }

std::unique_ptr<CMachineItem> CMachineManager::ReadMachine(const CXmlElement& element) {
  if (!element.IsTag(u"CMachineControl")) return nullptr;
  // A machine's own rule set never asks its store, so the record is read without one.
  auto record = std::make_unique<CMachineItem>(nullptr);
  if (!record->FromXmlWithMI(element)) return nullptr;
  return record;
}

CMachineItem* CMachineManager::AdoptMachine(std::unique_ptr<CMachineItem> record) {
  if (!record) return nullptr;
  // All pointers are set before AddMachine, because from then on other callers can find the
  // record.
  record->m_pStore = this;
  record->m_pGlobalRule = GetGlobalRule();
  record->m_pGroupRule = GetGroupRule(record->m_nGroup);
  // The group rule is null only while the store has no groups.
  if (record->m_pGroupRule) record->m_pGroupRule->m_nUsed = 1;
  return AddMachine(std::move(record));
}

void CMachineManager::IncrementMachineCount() {
  std::lock_guard hold(lock_);
  ++machineCount_;
}

void CMachineManager::DecrementMachineCount() {
  std::lock_guard hold(lock_);
  if (machineCount_ > 0) --machineCount_;
}

void CMachineManager::MarkMachineDeleted(CMachineItem& record) {
  // The flag also guards the count: marking the same record twice lowers it once.
  if (record.m_nDeleted != 0) return;
  record.m_nDeleted = 1;
  DecrementMachineCount();
}

// RekeyMachine has already taken a retired record off the count, so marking one here would lower
// it a second time.
void CMachineManager::MarkMachineDeletedIfActive(CMachineItem& record) {
  if (record.m_nDeleted == 0 && record.m_nRetired == 0) MarkMachineDeleted(record);
}

void CMachineManager::SetGroupName(int32_t group, std::string_view name) {
  if (CMachineGroup* rule = GetGroupRule(NormalGroup(group))) rule->SetName(name);
}

// TakeCarriedParts writes the MAC without touching the index, so the same MAC is set again through
// SetMachineMac, which moves the index entry.
RecordChange CMachineManager::TakeIntoHeld(CMachineItem& held, const CMachineItem& record, uint32_t carried) {
  const RecordChange change = TakeCarriedParts(held, record, carried);
  uint8_t mac[6];
  // A copy is needed because SetMac copies into held.m_mac with memcpy, whose source and target
  // must not overlap.
  std::memcpy(mac, held.m_mac, sizeof mac);
  SetMachineMac(&held, mac);
  return change;
}

MachineRecordOutcome CMachineManager::ApplyMachineRecord(const CMachineItem& record, uint32_t carried) {
  using Outcome = MachineRecordOutcome;
  Outcome outcome;
  const bool removed = record.m_nDeleted == 1 || record.m_nRetired == 1;
  CMachineItem* held = FindMachineByIp(record.m_dwIp);
  if (!held) {
    // A removal for an address that is not held leaves the default outcome, kIgnored with no
    // record.
    if (removed) return outcome;
    auto fresh = std::make_unique<CMachineItem>(this);
    // Takes all values whatever was carried; parts the reply lacked arrive as record's own
    // defaults. CopyFrom leaves the rule set pointers alone, so they are set next.
    fresh->CopyFrom(record);
    fresh->m_pGlobalRule = GetGlobalRule();
    fresh->m_pGroupRule = GetGroupRule(fresh->m_nGroup);
    outcome.m_kind = Outcome::kAdded;
    outcome.m_record = AddMachine(std::move(fresh));
    return outcome;
  }

  if (IsActive(*held)) {
    outcome.m_record = held;
    // A removal only marks the held record; none of its carried parts are taken.
    if (removed) {
      if (record.m_nDeleted == 1) {
        MarkMachineDeleted(*held);
      } else {
        MarkMachineDeletedIfActive(*held);
      }
      outcome.m_kind = Outcome::kRemoved;
      return outcome;
    }
    // Remembered because TakeIntoHeld overwrites the group. A move from 3 to 5 then points the
    // record at group 5's rule set, while a reply without a group leaves both values equal.
    const int32_t before = held->m_nGroup;
    outcome.m_change = TakeIntoHeld(*held, record, carried);
    if (held->m_nGroup != before) {
      // The server moved the machine: the record takes its new group's rule set.
      held->m_pGroupRule = GetGroupRule(NormalGroup(held->m_nGroup));
      outcome.m_groupChanged = true;
    }
    outcome.m_kind = Outcome::kUpdated;
    return outcome;
  }

  if (IsActive(record)) {
    // Only a machine added on the server comes back without its whole record: it is a new machine there,
    // without the rules of the one deleted at its address.
    if (carried != kRecordWhole) held->RenewOwnRule();
    TakeIntoHeld(*held, record, carried);
    // Cleared by hand because a reply without the presence part leaves the old flags standing.
    held->m_nDeleted = 0;
    held->m_nRetired = 0;
    held->m_pGlobalRule = GetGlobalRule();
    held->m_pGroupRule = GetGroupRule(held->m_nGroup);
    // The count was lowered when the machine was removed, so coming back adds it again once.
    IncrementMachineCount();
    outcome.m_kind = Outcome::kRevived;
    outcome.m_record = held;
  } else if (removed) {
    // Carried flags may turn a retired record into a deleted one; either way it is already off the
    // count, which stays.
    TakeIntoHeld(*held, record, carried);
    outcome.m_kind = Outcome::kStillRemoved;
    outcome.m_record = held;
  }
  return outcome;
}
