#include "editors/advrule/core/AdvRulePages.h"

#include "common/AdvRuleManager.h"
#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "res/StringTable.h"
#include "res/ids/SharedIds.h"

namespace {

constexpr int32_t kListedGroups = 99;  // a list of groups offers indexes 0 to 98

std::u16string PageTitle(std::u16string title) {
  if (title.size() > kPageTitleLength) title.resize(kPageTitleLength);
  return title;
}

}  // namespace

std::vector<AdvRulePageKey> AdvRulePages(const CMachineManager& store) {
  std::vector<AdvRulePageKey> pages;
  const CPurViewManager* rights = store.GetPurView();
  if (!rights) return pages;
  if (rights->m_nOPGid == kAllMachinesRuleId && rights->m_bSetRule == 1) {
    pages.push_back({PageTitle(LoadStr(ids::IDS_ALL_MACHINES)), CRule::kGlobal, kAllMachinesRuleId});
  }
  for (int32_t g = 0; g < kListedGroups && static_cast<size_t>(g) < store.GetGroupCount(); ++g) {
    const CMachineGroup* group = store.GetGroupRule(g);
    if (!group || group->m_nUsed != 1) continue;
    std::u16string name = FromAnsi(group->GetName());
    if (!store.CanManageGroup(name, g)) continue;
    pages.push_back({PageTitle(std::move(name)), CRule::kGroup, group->m_nGroupIndex});
  }
  return pages;
}

CAdvRuleManager* AdvRuleListOf(const CMachineManager& store, int32_t id) {
  const CRule* rule = id == kAllMachinesRuleId
                          ? store.GetGlobalRule()
                          : static_cast<const CRule*>(store.GetGroupRule(CPolicyStore::NormalGroup(id)));
  return rule ? rule->GetAdvRules() : nullptr;
}

AdvRuleFinder AdvRuleFinderOf(const CMachineManager& store, int32_t id, std::string name) {
  return [&store, id, name = std::move(name)]() -> CAdvRule* {
    const CAdvRuleManager* list = AdvRuleListOf(store, id);
    return list ? list->FindByName(name) : nullptr;
  };
}
