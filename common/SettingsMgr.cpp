/*
 * Maps the server's settings between XML and the General, Network and LiveUpdate sections, the
 * subnet and drive containers and two lists of text lines. Tables pair attribute names with
 * members, and the Read and Write overloads walk them, so the section methods do little more than
 * choose tables. FromXml hands each child it knows to that section's reader. Attribute fields are
 * overwritten by a read, whereas the two line lists are appended to.
 */
#include "common/SettingsMgr.h"

#include <new>
#include <string_view>

#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

namespace {

// One table row: an attribute name and a pointer to the member that holds its value. The pointer
// is bound to a section object only when Read or Write applies it with section.*field.member.
template <typename Section, typename Value>
struct Field {
  std::u16string_view name;
  Value Section::*member;
};

using General = CSettingsMgr::General;
using Network = CSettingsMgr::Network;
using LiveUpdate = CSettingsMgr::LiveUpdate;

// GeneralFromXml and GeneralToXml share this table, so a field added here is both read and
// written. The strings are the attribute names themselves; respelling one would make the attribute
// in received XML count as missing.
constexpr Field<General, uint32_t> kGeneralNumbers[] = {
    {u"bEMailWarn", &General::bEMailWarn},
    {u"bAutoRun", &General::bAutoRun},
    {u"Debug", &General::Debug},
    {u"DiskSpaceWarning", &General::DiskSpaceWarning},
    {u"DiskSpaceSize", &General::DiskSpaceSize},
    {u"LogSaveData", &General::LogSaveData},
    {u"bControlAll", &General::bControlAll},
    {u"bSecurityCheck", &General::bSecurityCheck},
    {u"bForbidenRomoteManager", &General::bForbidenRomoteManager},
    {u"bAccountManager", &General::bAccountManager},
};
constexpr Field<General, std::u16string> kGeneralTexts[] = {
    {u"Path", &General::Path},
    {u"ArrayPath", &General::ArrayPath},
    {u"RulePath", &General::RulePath},
    {u"LogPath", &General::LogPath},
    {u"DebugPath", &General::DebugPath},
    {u"PluginsPath", &General::PluginsPath},
    {u"LibPath", &General::LibPath},
    {u"strExportLibPath", &General::strExportLibPath},
    {u"strIxPortLibPath", &General::strIxPortLibPath},
    {u"strEMailWarn", &General::strEMailWarn},
};

// The two live-update tables serve reading alone, through LiveUpdateFromXml.
constexpr Field<LiveUpdate, int32_t> kLiveUpdateNumbers[] = {
    {u"nRunCount", &LiveUpdate::nRunCount},
    {u"AutoUpdate", &LiveUpdate::AutoUpdate},
    {u"AutoCheckTime", &LiveUpdate::AutoCheckTime},
};
constexpr Field<LiveUpdate, std::u16string> kLiveUpdateTexts[] = {
    {u"NewStartUpTime", &LiveUpdate::NewStartUpTime},
    {u"NewUpdataDate", &LiveUpdate::NewUpdataDate},
};

constexpr Field<Network, uint32_t> kNetworkNumbers[] = {
    {u"nBufferSize", &Network::nBufferSize},
    {u"nWorkMode", &Network::nWorkMode},
    {u"bMirror", &Network::bMirror},
    {u"nProxyPort", &Network::nProxyPort},
    {u"bHaveProxy", &Network::bHaveProxy},
    {u"bSuccessFul", &Network::bSuccessFul},
    {u"bNeedSubNetCap", &Network::bNeedSubNetCap},
    {u"bNetWorkMode", &Network::bNetWorkMode},
};
// bStopCap needs its own table because its member is signed: a row's member pointer must match the
// table's value type exactly, and that type selects the Read or Write overload.
constexpr Field<Network, int32_t> kNetworkSigned[] = {
    {u"bStopCap", &Network::bStopCap},
};
constexpr Field<Network, std::u16string> kNetworkTexts[] = {
    {u"strCapIP", &Network::strCapIP},     {u"strComIP", &Network::strComIP},
    {u"strGateIP", &Network::strGateIP},   {u"strInGateIP", &Network::strInGateIP},
    {u"strProxyIP", &Network::strProxyIP}, {u"strAllNetMask", &Network::strAllNetMask},
};

// Missing attributes read as 0 or the empty text.
template <typename Section, size_t N>
void Read(const CXmlElement& element, Section& section, const Field<Section, uint32_t> (&fields)[N]) {
  // N is deduced from the array, so a table can grow without a separate count to maintain.
  for (const auto& field : fields) section.*field.member = XmlGetUInt32(element, field.name);
}
template <typename Section, size_t N>
void Read(const CXmlElement& element, Section& section, const Field<Section, int32_t> (&fields)[N]) {
  for (const auto& field : fields) section.*field.member = XmlGetInt32(element, field.name);
}
template <typename Section, size_t N>
void Read(const CXmlElement& element, Section& section, const Field<Section, std::u16string> (&fields)[N]) {
  for (const auto& field : fields) section.*field.member = element.GetAttribute(field.name);
}

template <typename Section, size_t N>
void Write(CXmlElement& element, const Section& section, const Field<Section, uint32_t> (&fields)[N]) {
  for (const auto& field : fields) XmlSetUInt(element, field.name, section.*field.member);
}
template <typename Section, size_t N>
void Write(CXmlElement& element, const Section& section, const Field<Section, int32_t> (&fields)[N]) {
  for (const auto& field : fields) XmlSetInt(element, field.name, section.*field.member);
}
template <typename Section, size_t N>
void Write(CXmlElement& element, const Section& section, const Field<Section, std::u16string> (&fields)[N]) {
  for (const auto& field : fields) element.SetAttribute(field.name, section.*field.member);
}

// Appends the narrowed value of attribute of every child tagged item.
bool ReadLines(const CXmlElement* element, std::u16string_view tag, std::u16string_view item,
               std::u16string_view attribute, std::vector<std::string>& lines) {
  // Nothing is cleared first: two lines already held and three matching children make five. A
  // wrong tag returns false and leaves lines untouched. A matching child adds a line whatever its
  // attribute holds, so lines and matching children stay one to one.
  if (!CXmlElement::IsTag(element, tag)) return false;
  for (const auto& child : element->Children()) {
    if (child->IsTag(item)) lines.push_back(XmlGetAnsi(*child, attribute));
  }
  return true;
}

}  // namespace

// The General, Network and LiveUpdate fields keep their values. Because reading adapters only
// appends, the list must be cleared before a fresh set of settings is read, or the adapters would
// appear twice.
void CSettingsMgr::ClearLists() {
  m_SubNets.RemoveAll();
  m_GroupList.clear();
  m_Drives.RemoveAll();
  m_AdapterList.clear();
}

// Sections missing from the element keep their present values, so a reply may carry just some of
// them. The section readers' results are not looked at: true means only that the root tag matched.
bool CSettingsMgr::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CSettingsMgr")) return false;
  for (const auto& owned : element->Children()) {
    const CXmlElement* child = owned;
    if (child->IsTag(u"NetWorkSetting")) {
      NetworkFromXml(child);
    } else if (child->IsTag(u"Gernel")) {
      GeneralFromXml(child);
    } else if (child->IsTag(u"LiveUpdata")) {
      LiveUpdateFromXml(child);
    } else if (child->IsTag(u"ALLGroup")) {
      // GroupsFromXml appends, so the old lines go first. If no group follows, the fallback line
      // keeps the list from being empty; a direct call to GroupsFromXml does neither step.
      m_GroupList.clear();
      GroupsFromXml(child);
      if (m_GroupList.empty()) m_GroupList.emplace_back(kAllGroupLine);
    } else if (child->IsTag(u"CLogicDriverInfoMgr")) {
      m_Drives.FromXml(child);
    } else if (child->IsTag(u"AdaptList")) {
      AdaptersFromXml(child);
    }
  }
  return true;
}

// The element's tag is not checked here, so the caller must pass the right one: attributes that
// are not found reset their fields to 0 or empty text instead of keeping them. A null element
// changes nothing.
void CSettingsMgr::GeneralFromXml(const CXmlElement* element) {
  if (!element) return;
  Read(*element, m_General, kGeneralNumbers);
  Read(*element, m_General, kGeneralTexts);
}

void CSettingsMgr::LiveUpdateFromXml(const CXmlElement* element) {
  if (!element) return;
  Read(*element, m_LiveUpdate, kLiveUpdateNumbers);
  Read(*element, m_LiveUpdate, kLiveUpdateTexts);
}

void CSettingsMgr::NetworkFromXml(const CXmlElement* element) {
  if (!element) return;
  Read(*element, m_Network, kNetworkNumbers);
  Read(*element, m_Network, kNetworkSigned);
  Read(*element, m_Network, kNetworkTexts);
  for (const auto& child : element->Children()) {
    // Only the first CStringLib child is taken as the subnets. Without one, m_SubNets stays as it
    // was, unlike the attribute fields above, which are reset when missing.
    if (child->IsTag(u"CStringLib")) {
      m_SubNets.FromXml(child);
      break;
    }
  }
}

bool CSettingsMgr::GroupsFromXml(const CXmlElement* element) {
  return ReadLines(element, u"ALLGroup", u"Group", u"gname", m_GroupList);
}

bool CSettingsMgr::AdaptersFromXml(const CXmlElement* element) {
  return ReadLines(element, u"AdaptList", u"Adapt", u"AInfo", m_AdapterList);
}

std::unique_ptr<CXmlElement> CSettingsMgr::GeneralToXml() const {
  try {
    // This tag must stay the same text as the one FromXml compares with, or a written section
    // would be passed over when read.
    auto element = std::make_unique<CXmlElement>(nullptr, u"Gernel");
    Write(*element, m_General, kGeneralNumbers);
    Write(*element, m_General, kGeneralTexts);
    return element;
  } catch (const std::bad_alloc&) {
    // A half-filled element is dropped, since GeneralFromXml would take its missing attributes as
    // 0 or empty text.
    return nullptr;
  }
}

std::unique_ptr<CXmlElement> CSettingsMgr::NetworkToXml() const {
  try {
    auto element = std::make_unique<CXmlElement>(nullptr, u"NetWorkSetting");
    Write(*element, m_Network, kNetworkNumbers);
    Write(*element, m_Network, kNetworkSigned);
    Write(*element, m_Network, kNetworkTexts);
    // The subnets travel as a child, not an attribute. If the child cannot be added the whole
    // element is given up, because a reader like NetworkFromXml would otherwise keep its old
    // subnets beside the new network fields.
    if (!element->AddChild(m_SubNets.ToXml())) return nullptr;
    return element;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
