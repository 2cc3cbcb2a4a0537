/*
 * Converts the port settings to and from XML, with the proxy ports and the address as attributes
 * and each port set inside a wrapper child that bears its tag. Writing and reading walk the same
 * tag table, so the two directions cannot drift apart. Reading replaces the former settings once
 * the root tag matches.
 */
#include "common/PortDefine.h"

#include <array>
#include <new>
#include <string_view>
#include <utility>

#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

namespace {

// What the platform's dotted-quad conversion gives for text that is not an address.
constexpr uint32_t kNoAddress = 0xFFFFFFFF;

// The caller names both types, so one table serves the const writer and the reader that fills the
// sets. The pointers lead into self and must not outlive it.
template <typename Self, typename Set>
std::array<std::pair<std::u16string_view, Set*>, 4> PortSets(Self& self) {
  return {{{u"BTTCP", &self.m_BTTCP}, {u"BTUDP", &self.m_BTUDP}, {u"ED", &self.m_ED}, {u"GT", &self.m_GT}}};
}

}  // namespace

std::unique_ptr<CXmlElement> CPortDefine::ToXml() const {
  try {
    auto element = std::make_unique<CXmlElement>(nullptr, u"CPortDefine");
    XmlSetInt(*element, u"m_nFtpProxyPort", m_nFtpProxyPort);
    XmlSetInt(*element, u"m_nHttpProxyPort", m_nHttpProxyPort);
    XmlSetInt(*element, u"m_nPop3ProxyPort", m_nPop3ProxyPort);
    XmlSetInt(*element, u"m_nSmtpProxyPort", m_nSmtpProxyPort);
    element->SetAttribute(u"ip", IpToWide(m_ip));
    for (const auto& [tag, set] : PortSets<const CPortDefine, const CIntManager>(*this)) {
      auto wrapper = std::make_unique<CXmlElement>(nullptr, std::u16string(tag));
      // A false result from either AddChild abandons the whole element instead of leaving one set
      // out.
      if (!wrapper->AddChild(set->ToXml()) || !element->AddChild(std::move(wrapper))) return nullptr;
    }
    return element;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CPortDefine::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CPortDefine")) return false;
  m_nFtpProxyPort = XmlGetInt32(*element, u"m_nFtpProxyPort");
  m_nHttpProxyPort = XmlGetInt32(*element, u"m_nHttpProxyPort");
  m_nSmtpProxyPort = XmlGetInt32(*element, u"m_nSmtpProxyPort");
  m_nPop3ProxyPort = XmlGetInt32(*element, u"m_nPop3ProxyPort");
  m_ip = ParseIp(XmlGetAnsi(*element, u"ip")).value_or(kNoAddress);
  const auto sets = PortSets<CPortDefine, CIntManager>(*this);
  // The sets are emptied before the children are read, so a set whose wrapper is missing ends
  // empty rather than keeping its old ports.
  for (const auto& [tag, set] : sets) set->RemoveAll();
  for (const auto& child : element->Children()) {
    for (const auto& [tag, set] : sets) {
      // Only the wrapper's first child is read; a wrapper without children leaves its set empty.
      if (child->IsTag(tag) && !child->Children().empty()) set->FromXml(child->Children().front());
    }
  }
  return true;
}
