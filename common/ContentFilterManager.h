// The content filters of a group's or the whole network's rule set: ten categories, each an option byte and a
// '/'-separated word set.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/LockedSets.h"
#include "common/RuleAction.h"

class CXmlElement;

class CContentFilterManager {
 public:
  static constexpr int kCategoryCount = 10;
  static constexpr uint8_t kDefaultOption = 12;

  struct Category {
    uint8_t m_byOption = kDefaultOption;  // kActionBlock, kActionAlarm and bit 2, which the editor leaves
    CStringLib words{'/'};
  };

  CContentFilterManager() = default;
  virtual ~CContentFilterManager() = default;
  CContentFilterManager(const CContentFilterManager&) = delete;
  CContentFilterManager& operator=(const CContentFilterManager&) = delete;

  static bool IsCategory(int category) { return category >= 0 && category < kCategoryCount; }
  Category& GetCategory(int category) { return categories_[category]; }  // category in 0..9
  const Category& GetCategory(int category) const { return categories_[category]; }

  // Every category back to option 12 and no words.
  void Clear();
  // "CS" with "CT", "CO" and "CV" for one category; null for a category outside 0..9.
  std::unique_ptr<CXmlElement> ItemToXml(int category) const;
  // Reads one "CS"; false, with nothing changed, for another tag or a category outside 0..9.
  bool ItemFromXml(const CXmlElement* element);
  // Clear, then every "CS" child. False when the tag is not "CContentFilterManager".
  bool FromXml(const CXmlElement* element);

 private:
  std::array<Category, kCategoryCount> categories_;
};
