/*
 * Converts the limits of a traffic type to and from nine '/'-separated values, and loads a rule
 * set by passing the text of each FS child to ParseType. FormatType and ParseType must keep the
 * same field order, with the action last. Formatting also changes state, since it restarts the
 * counters.
 */
#include "common/BandWidthManager.h"

#include <vector>

#include "common/ModelText.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

bool CBandWidthManager::FormatType(int type, std::string& text) {
  if (!IsType(type)) return false;
  const Slot& slot = slots_[type];
  for (int32_t value : {slot.m_nEnabled, slot.m_nUnitMinutes, slot.m_nUpKBytes, slot.m_nDownKBytes, slot.m_nPeriod,
                        slot.m_nOnlineMinutes, slot.m_nUpMBytes, slot.m_nDownMBytes}) {
    AppendLong(text, value);
  }
  AppendByte(text, slot.m_byAction);
  const uint32_t now = TickCount32();
  for (Counter& counter : counters_[type]) counter = Counter{now, 0};
  return true;
}

bool CBandWidthManager::ParseType(int type, std::string_view text) {
  if (!IsType(type)) return false;
  std::vector<std::string> fields;
  SplitFields(text, fields);
  // Checked before the first write, so a short text leaves the slot whole; fields after the ninth
  // are ignored.
  if (fields.size() < kValueCount) return false;
  Slot& slot = slots_[type];
  int32_t* const targets[] = {&slot.m_nEnabled, &slot.m_nUnitMinutes,   &slot.m_nUpKBytes, &slot.m_nDownKBytes,
                              &slot.m_nPeriod,  &slot.m_nOnlineMinutes, &slot.m_nUpMBytes, &slot.m_nDownMBytes};
  for (size_t i = 0; i < std::size(targets); ++i) *targets[i] = FieldInt32(fields[i]);
  // Keeps the low eight bits only: 257 becomes 1.
  slot.m_byAction = static_cast<uint8_t>(FieldInt32(fields[8]));
  return true;
}

void CBandWidthManager::ResetCounters() {
  for (auto& type : counters_) type.fill(Counter{});
}

void CBandWidthManager::Zero() {
  slots_.fill(Slot{0, 0, 0, 0, 0, 0, 0, 0, 0});
  ResetCounters();
}

bool CBandWidthManager::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CBandWidthManager")) return false;
  for (const auto& child : element->Children()) {
    // The result is not looked at: a child that ParseType refuses is skipped and the rest are
    // still read.
    if (child->IsTag(u"FS")) ParseType(XmlGetInt32(*child, u"FT"), XmlGetAnsi(*child, u"FV"));
  }
  return true;
}
