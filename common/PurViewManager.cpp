/*
 * Holds a console user's name and password digest in fixed-size byte fields, answers rights
 * questions and converts the record to and from XML. Text from callers and from XML enters through
 * the same setters, so the length limit holds for both, and ToXml reads it back through the
 * getters.
 */
#include "common/PurViewManager.h"

#include <algorithm>
#include <cstring>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

namespace {

// AnsiPrefix limits the text to width bytes, which keeps the memcpy inside the field. The fill
// wipes the old text first: "bob" over a longer name gives three letters and 17 zero bytes. For
// the same reason text must not be a view of this field, such as GetUserName returns.
void CopyField(char* field, size_t width, std::string_view text) {
  const std::string_view kept = AnsiPrefix(text, width);
  std::fill(field, field + width, '\0');
  std::memcpy(field, kept.data(), kept.size());
}

// Without a zero byte, find returns the field's end, so a name of exactly 20 bytes reads back
// whole. The view points into the record and is not a copy.
std::string_view ReadField(const char* field, size_t width) {
  return std::string_view(field, std::find(field, field + width, '\0') - field);
}

}  // namespace

CPurViewManager::CPurViewManager() = default;

void CPurViewManager::SetUserName(std::string_view name) { CopyField(m_pszUserName, kNameBytes, name); }

void CPurViewManager::SetPassword(std::string_view digest) { CopyField(m_pszPassWord, kPasswordBytes, digest); }

std::string_view CPurViewManager::GetUserName() const { return ReadField(m_pszUserName, kNameBytes); }

std::string_view CPurViewManager::GetPassword() const { return ReadField(m_pszPassWord, kPasswordBytes); }

// Both the group and the flag must agree: with m_nOPGid 5 and m_bSetRule 1, group 5 is granted and
// group 6 refused.
bool CPurViewManager::MaySetRule(std::u16string_view, int32_t group) const {
  return CoversGroup(group) && m_bSetRule == 1;
}

bool CPurViewManager::MayReadLog(std::u16string_view, int32_t group) const {
  return CoversGroup(group) && m_bReadLog == 1;
}

std::unique_ptr<CXmlElement> CPurViewManager::ToXml() const {
  auto element = std::make_unique<CXmlElement>(nullptr, u"CPurViewManager");
  XmlSetAnsi(*element, u"m_pszUserName", GetUserName());
  XmlSetAnsi(*element, u"m_pszPassWord", GetPassword());
  XmlSetInt(*element, u"m_nOPGid", m_nOPGid);
  XmlSetInt(*element, u"m_nUserId", m_nUserId);
  XmlSetInt(*element, u"m_bReadLog", m_bReadLog);
  XmlSetInt(*element, u"m_bSetRule", m_bSetRule);
  XmlSetInt(*element, u"m_nReadLogPurview", m_nReadLogPurview);
  return element;
}

bool CPurViewManager::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CPurViewManager")) return false;
  SetUserName(XmlGetAnsi(*element, u"m_pszUserName"));
  SetPassword(XmlGetAnsi(*element, u"m_pszPassWord"));
  // A missing attribute gives 0 here, which covers group 0 alone, unlike the initial -1, which
  // covers all groups.
  m_nOPGid = XmlGetInt32(*element, u"m_nOPGid");
  m_nUserId = XmlGetInt32(*element, u"m_nUserId");
  m_bReadLog = XmlGetInt32(*element, u"m_bReadLog");
  m_bSetRule = XmlGetInt32(*element, u"m_bSetRule");
  m_nReadLogPurview = XmlGetInt64(*element, u"m_nReadLogPurview");
  return true;
}
