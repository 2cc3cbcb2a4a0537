#include "editors/filter/core/ContentFilterEdits.h"

#include <array>
#include <memory>
#include <string>

#include "common/MachineManager.h"
#include "common/RuleAction.h"
#include "common/XMLparse/XmlElement.h"
#include "link/RequestComposer.h"

namespace {

constexpr std::array<uint32_t, 9> kCaptions = {271, 356, 357, 358, 359, 273, 274, 275, 276};
constexpr uint32_t kOtherCaption = 271;

}  // namespace

int32_t FilterCategoryOf(int32_t kind) { return CContentFilterManager::IsCategory(kind) ? kind : 0; }

uint32_t FilterCaptionId(int32_t kind) {
  return kind >= 0 && static_cast<size_t>(kind) < kCaptions.size() ? kCaptions[kind] : kOtherCaption;
}

CContentFilterManager::Category* GetFilterCategory(CMachineManager& store, int32_t kind, int32_t group) {
  CMachineGroup* rule = store.GetGroupRule(CPolicyStore::NormalGroup(group));
  CContentFilterManager* filters = rule ? rule->GetContentFilters() : nullptr;
  return filters ? &filters->GetCategory(FilterCategoryOf(kind)) : nullptr;
}

uint8_t ApplyFilterActions(uint8_t option, bool alarm, bool block) {
  option = static_cast<uint8_t>(alarm ? option | kActionAlarm : option & ~kActionAlarm);
  return static_cast<uint8_t>(block ? option | kActionBlock : option & ~kActionBlock);
}

size_t SetGroupContentFilters(CMachineManager& store, CRequestComposer& composer, const PacketSender& send,
                              int32_t kind, int32_t shownGroup, const std::vector<int32_t>& groups) {
  const CContentFilterManager::Category* shown = GetFilterCategory(store, kind, shownGroup);
  if (!shown) return 0;
  std::string words;
  shown->words.ToString(words);
  const int32_t category = FilterCategoryOf(kind);
  size_t sent = 0;
  for (int32_t group : groups) {
    CMachineGroup* rule = store.GetGroupRule(CPolicyStore::NormalGroup(group));
    CContentFilterManager* filters = rule ? rule->GetContentFilters() : nullptr;
    if (!filters) continue;
    CContentFilterManager::Category& target = filters->GetCategory(category);
    if (&target != shown) {
      target.m_byOption = shown->m_byOption;
      target.words.RemoveAll();
      target.words.AddFromString(words);
    }
    std::string packet;
    if (composer.ComposeContentFilterRule(composer.SessionUserId(), group, *filters->ItemToXml(category), packet) == 0)
      continue;
    send(std::move(packet));
    ++sent;
  }
  return sent;
}
