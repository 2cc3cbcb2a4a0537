// The ordered, locked list of advanced rules that a group's or the whole network's rule set holds.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/AdvRule.h"
#include "common/CriticalLock.h"

class CPolicyStore;
class CXmlElement;

class CAdvRuleManager {
 public:
  explicit CAdvRuleManager(CPolicyStore* store) : store_(store) {}
  virtual ~CAdvRuleManager() = default;
  CAdvRuleManager(const CAdvRuleManager&) = delete;
  CAdvRuleManager& operator=(const CAdvRuleManager&) = delete;

  void Add(std::unique_ptr<CAdvRule> rule);
  // The first rule whose name equals name ignoring ASCII case. The rule stays in the list and may be changed in
  // place; the pointer is good until the list next loses rules (RemoveByName, Clear, FromXml), so callers keep
  // the name, not the pointer, across event-loop turns.
  CAdvRule* FindByName(std::string_view name) const;
  // Unlinks the first rule with that name and hands it to the caller; null when there is none.
  std::unique_ptr<CAdvRule> RemoveByName(std::string_view name);
  void Clear();
  void CollectNames(std::vector<std::string>& list) const;
  size_t Count() const;

  std::unique_ptr<CXmlElement> ToXml() const;
  // Builds the new list from the element's children and swaps it in, so a reader sees the old list or the
  // whole new one. False, with nothing changed, when the tag is not "CAdvRuleManager".
  bool FromXml(const CXmlElement* element);

 private:
  using RuleList = std::vector<std::unique_ptr<CAdvRule>>;
  RuleList::const_iterator FindLocked(std::string_view name) const;

  CPolicyStore* const store_;  // not owned; handed to every rule read
  mutable CCriticalLock lock_;
  RuleList rules_;
};
