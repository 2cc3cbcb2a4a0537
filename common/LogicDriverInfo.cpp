/*
 * Reads logical drives from XML: the manager hands each child to a fresh drive and keeps it only
 * if its tag matched.
 */
#include "common/LogicDriverInfo.h"

#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

bool CLogicDriverInfo::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CLogicDriverInfo")) return false;
  m_u64TotoalSpaceSize = XmlGetUInt64(*element, u"m_u64TotoalSpaceSize");
  const CXmlNode* free = element->FindAttribute(u"m_u64FreeSpaceSize");
  // Absent and empty both reset the optional, so a drive read twice keeps no earlier figure.
  if (free && !free->value.empty())
    m_u64FreeSpaceSize = ParseUInt64(free->value);
  else
    m_u64FreeSpaceSize.reset();
  m_Name = element->GetAttribute(u"m_Name");
  m_strDiskCrp = element->GetAttribute(u"m_strDiskCrp");
  m_sLogPath = element->GetAttribute(u"m_sLogPath");
  m_sLibPath = element->GetAttribute(u"m_sLibPath");
  return true;
}

bool CLogicDriverInfoMgr::FromXml(const CXmlElement* element) {
  // A null element counts as an empty list. Drives already held stay, so a reload needs RemoveAll
  // first.
  if (!element) return true;
  for (const auto& child : element->Children()) {
    CLogicDriverInfo drive;
    if (drive.FromXml(child)) m_Drives.push_back(std::move(drive));
  }
  return true;
}
