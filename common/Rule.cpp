/*
 * Builds, resets and reads a rule set. The kind given to the constructor decides which parts
 * exist: bandwidth limits in each case, advanced rules and content filters only when the kind is
 * not a machine's. Clear and FromXml therefore test those two pointers but use the limits
 * unchecked.
 */
#include "common/Rule.h"

#include <vector>

#include "common/AnsiCodec.h"
#include "common/ModelText.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

namespace {

CRule::Statistics FreshStatistics() {
  CRule::Statistics stats;
  stats.m_dwStartTick[0] = stats.m_dwStartTick[1] = TickCount32();
  return stats;
}

}  // namespace

CRule::CRule(int32_t kind, std::string_view name, CPolicyStore* store)
    : m_nKind(kind),
      m_nBackupMask(kind == kMachine ? kMachineBackupMask : 0),
      m_stats(FreshStatistics()),
      bandWidth_(std::make_unique<CBandWidthManager>()) {
  SetName(name);
  if (kind != kMachine) {
    advRules_ = std::make_unique<CAdvRuleManager>(store);
    contentFilters_ = std::make_unique<CContentFilterManager>();
  }
}

CRule::~CRule() = default;

void CRule::SetName(std::string_view name) { m_strName = AnsiPrefix(name, kNameBytes); }

bool CRule::Clear() {
  if (advRules_) advRules_->Clear();
  bandWidth_->Zero();
  if (contentFilters_) contentFilters_->Clear();
  m_nSwitchMask = 0;
  m_nThirdMask = 0;
  // This differs from the constructor's value for every kind: a machine's set loses bit 18, and a
  // group's goes from 0 to this mask.
  m_nBackupMask = kClearedBackupMask;
  m_stats = FreshStatistics();
  return true;
}

bool CRule::ParseRI(std::string_view text) {
  std::vector<std::string> fields;
  SplitFields(text, fields);
  if (fields.size() < 6) return false;
  // Only the number changes; the parts made by the constructor stay. Test GetAdvRules for null
  // rather than this kind to learn whether the rules exist.
  m_nKind = FieldInt32(fields[0]);
  m_nUsed = FieldInt32(fields[1]);
  m_nSwitchMask = FieldInt64(fields[2]);
  m_nBackupMask = FieldInt64(fields[3]);
  m_nThirdMask = FieldInt64(fields[4]);
  // The name is the last field, not the sixth, so fields in between are skipped:
  // "20/1/0/0/0/7/Sales" gives "Sales".
  SetName(fields.back());
  return true;
}

bool CRule::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CRule")) return false;
  const std::string ri = XmlGetAnsi(*element, u"RI");
  // A missing, empty or too short "RI" leaves masks and name as they were; the children are still
  // read and the result is still true.
  if (!ri.empty()) ParseRI(ri);
  for (const auto& child : element->Children()) {
    if (child->IsTag(u"CAdvRuleManager")) {
      if (advRules_) advRules_->FromXml(child);
    } else if (child->IsTag(u"CBandWidthManager")) {
      bandWidth_->FromXml(child);
    } else if (child->IsTag(u"CContentFilterManager")) {
      if (contentFilters_) contentFilters_->FromXml(child);
    }
  }
  return true;
}
