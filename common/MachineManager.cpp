#include "common/MachineManager.h"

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
  for (auto& group : fresh) {
    if (groups_.size() >= static_cast<size_t>(kGroupCount)) break;
    group->m_nGroupIndex = static_cast<int32_t>(groups_.size());
    groups_.push_back(std::move(group));
  }
}

bool CMachineManager::CanManageGroup(std::u16string_view groupName, int32_t group) const {
  const CPurViewManager* rights = GetPurView();
  return rights && rights->MaySetRule(groupName, group);
}

bool CMachineManager::CanQueryGroup(std::u16string_view groupName, int32_t group) const {
  const CPurViewManager* rights = GetPurView();
  return rights && rights->MayReadLog(groupName, group);
}

CMachineItem* CMachineManager::LoadMachine(const CXmlElement& element) {
  if (!element.IsTag(u"CMachineControl")) return nullptr;
  auto record = std::make_unique<CMachineItem>(this);
  if (!record->ParseMI(XmlGetAnsi(element, u"MI"))) return nullptr;
  record->FromXml(&element);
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
  if (record.m_nDeleted != 0) return;
  record.m_nDeleted = 1;
  DecrementMachineCount();
}

void CMachineManager::MarkMachineDeletedIfActive(CMachineItem& record) {
  if (record.m_nDeleted == 0 && record.m_nRetired == 0) MarkMachineDeleted(record);
}

void CMachineManager::SetGroupName(int32_t group, std::string_view name) {
  if (CMachineGroup* rule = GetGroupRule(NormalGroup(group))) rule->SetName(name);
}
