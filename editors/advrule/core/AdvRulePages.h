// The pages of the advanced-rule sheet: one per rule set that the logged-in console user may manage (the whole
// network's first, then the used groups 0 to 98), each known by its rule type and id and found again in the
// policy store whenever it acts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CAdvRule;
class CAdvRuleManager;
class CMachineManager;

inline constexpr int32_t kAllMachinesRuleId = -1;
// A tab shows at most this many characters of its title.
inline constexpr size_t kPageTitleLength = 55;

struct AdvRulePageKey {
  std::u16string title;
  int32_t type;  // 50 the whole network, 20 a group; sent as "rtype"
  int32_t id;    // -1 the whole network, else the group index; sent as "rid"
};

std::vector<AdvRulePageKey> AdvRulePages(const CMachineManager& store);
// The rule list of a page: -1 the whole network's, any other id its group's (an id outside 0..99 is group
// 0); null without that rule set.
CAdvRuleManager* AdvRuleListOf(const CMachineManager& store, int32_t id);

// How an editor of one rule finds it whenever it acts: null once it is gone (a new login, a reply that replaced
// the list, a delete), so that the editor changes nothing.
using AdvRuleFinder = std::function<CAdvRule*()>;
// By the page's id and the rule's name (ANSI) in the store.
AdvRuleFinder AdvRuleFinderOf(const CMachineManager& store, int32_t id, std::string name);
