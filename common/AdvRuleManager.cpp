/*
 * Keeps rules in insertion order in a vector guarded by lock_, finds them by name and converts the
 * whole list to and from XML. The vector owns the rules until RemoveByName hands one out or a
 * clear or load drops them. The lock covers the list; a pointer from FindByName is used after it
 * is released.
 */
#include "common/AdvRuleManager.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "common/ModelText.h"
#include "common/XMLparse/XmlElement.h"

void CAdvRuleManager::Add(std::unique_ptr<CAdvRule> rule) {
  // Null is refused here, so the loops over rules_ can dereference each entry without a check.
  if (!rule) return;
  std::lock_guard hold(lock_);
  rules_.push_back(std::move(rule));
}

// The caller must hold lock_ and keep it while using the iterator.
CAdvRuleManager::RuleList::const_iterator CAdvRuleManager::FindLocked(std::string_view name) const {
  return std::find_if(rules_.begin(), rules_.end(),
                      [&](const std::unique_ptr<CAdvRule>& rule) { return EqualsNoCase(rule->m_strName, name); });
}

CAdvRule* CAdvRuleManager::FindByName(std::string_view name) const {
  std::lock_guard hold(lock_);
  auto it = FindLocked(name);
  return it == rules_.end() ? nullptr : it->get();
}

std::unique_ptr<CAdvRule> CAdvRuleManager::RemoveByName(std::string_view name) {
  std::lock_guard hold(lock_);
  auto it = FindLocked(name);
  if (it == rules_.end()) return nullptr;
  // FindLocked gives a const iterator, which cannot be moved from, so the index reaches the same
  // entry through the vector itself.
  auto rule = std::move(rules_[it - rules_.begin()]);
  rules_.erase(it);
  return rule;
}

void CAdvRuleManager::Clear() {
  // Declared outside the locked block, so the old rules are destroyed after the lock is released.
  RuleList old;
  {
    std::lock_guard hold(lock_);
    old.swap(rules_);
  }
}

void CAdvRuleManager::CollectNames(std::vector<std::string>& list) const {
  std::lock_guard hold(lock_);
  for (const auto& rule : rules_) list.push_back(rule->m_strName);
}

size_t CAdvRuleManager::Count() const {
  std::lock_guard hold(lock_);
  return rules_.size();
}

std::unique_ptr<CXmlElement> CAdvRuleManager::ToXml() const {
  // The server takes the list as the whole list: a rule left out would be deleted there.
  try {
    auto element = std::make_unique<CXmlElement>(nullptr, u"CAdvRuleManager");
    std::lock_guard hold(lock_);
    for (const auto& rule : rules_) {
      if (!element->AddChild(rule->ToXml())) return nullptr;
    }
    return element;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CAdvRuleManager::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CAdvRuleManager")) return false;
  // Every child gives a rule, one of another tag a rule with the defaults.
  RuleList fresh;
  fresh.reserve(element->Children().size());
  for (const auto& child : element->Children()) {
    auto rule = std::make_unique<CAdvRule>(store_);
    rule->FromXml(child);
    fresh.push_back(std::move(rule));
  }
  {
    std::lock_guard hold(lock_);
    fresh.swap(rules_);
  }
  return true;  // the old rules go with fresh, outside the lock
}
