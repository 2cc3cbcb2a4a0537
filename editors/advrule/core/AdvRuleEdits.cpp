#include "editors/advrule/core/AdvRuleEdits.h"

#include <algorithm>

#include "common/AdvRuleManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/RequestComposer.h"
#include "res/ids/SharedIds.h"

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
}

}  // namespace

bool IsRuleNameTaken(std::span<const std::u16string> names, std::u16string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::u16string& entry) { return StartsWithNoCase(entry, name); });
}

bool IsEndAfterStart(int32_t startHour, int32_t startMinute, int32_t endHour, int32_t endMinute) {
  return endHour * 60 + endMinute > startHour * 60 + startMinute;
}

uint32_t ComposeRuleList(const CAdvRuleManager& list, int32_t rtype, int32_t rid, uint32_t userId,
                         CRequestComposer& composer, std::string& packet) {
  const std::unique_ptr<CXmlElement> element = list.ToXml();
  if (!element || composer.ComposeAdvancedRule(userId, rtype, rid, *element, packet) == 0) {
    return ids::IDS_BUILD_XML_FAILED;
  }
  return 0;
}

std::optional<std::chrono::steady_clock::time_point> CSendInterval::Due() const {
  const auto now = m_clock();
  if (m_last && now - *m_last < kMinInterval) return std::nullopt;
  return now;
}
