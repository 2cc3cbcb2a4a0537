/*
 * Converts one rule to an XML tree and back through small helpers, a writer and a reader for each
 * kind of part. ToXml builds TimeRule, IPRule, PORTR and AppRule in turn, and a part that cannot
 * be attached reaches it as std::bad_alloc and becomes a null result. FromXml sends each child by
 * tag to the matching reader, which writes straight into the rule's members. Writers and readers
 * share tag names and, in the TR text, field order, so the two sides must change together. The
 * rule's own code takes no lock.
 */
#include "common/AdvRule.h"

#include <initializer_list>
#include <iterator>
#include <new>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/ModelText.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

namespace {

std::unique_ptr<CXmlElement> NewElement(std::u16string name) {
  return std::make_unique<CXmlElement>(nullptr, std::move(name));
}

// The writers below throw std::bad_alloc rather than leave a part out, also when a set's writer gave nothing.
CXmlElement* Attach(CXmlElement& parent, std::unique_ptr<CXmlElement> child) {
  CXmlElement* attached = parent.AddChild(std::move(child));
  // Without the throw a null here would go unnoticed and the rule would go out without this part;
  // the exception reaches ToXml, which returns null.
  if (!attached) throw std::bad_alloc();
  return attached;
}

CXmlElement* AddElement(CXmlElement& parent, std::u16string name) {
  return Attach(parent, NewElement(std::move(name)));
}

// A holder element ("NoBlockKeyLib", "BlockKeyLib", "SBox", ...) around one child.
void AddHolder(CXmlElement& parent, std::u16string name, std::unique_ptr<CXmlElement> child) {
  Attach(*AddElement(parent, std::move(name)), std::move(child));
}

void WriteWordLists(CXmlElement& element, const CAdvRule::WordPart& part) {
  AddHolder(element, u"NoBlockKeyLib", part.allow.ToXml());
  AddHolder(element, u"BlockKeyLib", part.block.ToXml());
}

std::unique_ptr<CXmlElement> WriteWordPart(std::u16string tag, const CAdvRule::WordPart& part) {
  auto element = NewElement(std::move(tag));
  XmlSetInt(*element, u"m_nCtrlType", part.m_nCtrlType);
  WriteWordLists(*element, part);
  return element;
}

std::unique_ptr<CXmlElement> WriteFilePart(std::u16string tag, const CAdvRule::FilePart& part) {
  auto element = NewElement(std::move(tag));
  XmlSetInt(*element, u"m_nCtrlType", part.m_nCtrlType);
  // Written with a K suffix, so 2048 becomes "2048K".
  element->SetAttribute(u"m_nFileSize", WidenAscii(std::to_string(part.m_nFileSize) + "K"));
  WriteWordLists(*element, part);
  return element;
}

std::unique_ptr<CXmlElement> WriteMailPart(std::u16string tag, const CAdvRule::MailPart& part) {
  auto element = NewElement(std::move(tag));
  // Both boxes are written with the same MailBox tag, so only the SBox or RBox holder tells the
  // reader which one it has.
  AddHolder(*element, u"SBox", WriteWordPart(u"MailBox", part.sBox));
  AddHolder(*element, u"RBox", WriteWordPart(u"MailBox", part.rBox));
  return element;
}

std::unique_ptr<CXmlElement> WritePortPart(std::u16string tag, const CAdvRule::PortPart& part) {
  auto element = NewElement(std::move(tag));
  XmlSetInt(*element, u"m_nCtrlType", part.m_nCtrlType);
  Attach(*element, part.ports.ToXml());
  Attach(*element, part.ranges.ToXml());
  return element;
}

// Each "CStringLib" inside a "NoBlockKeyLib" or "BlockKeyLib" child replaces that word set; the last wins.
void ReadWordPart(const CXmlElement& element, CAdvRule::WordPart& part) {
  part.m_nCtrlType = XmlGetInt32(element, u"m_nCtrlType");
  for (const auto& child : element.Children()) {
    CStringLib* words = child->IsTag(u"NoBlockKeyLib") ? &part.allow
                        : child->IsTag(u"BlockKeyLib") ? &part.block
                                                       : nullptr;
    if (!words) continue;
    for (const auto& lib : child->Children()) words->FromXml(lib);
  }
}

void ReadFilePart(const CXmlElement& element, CAdvRule::FilePart& part) {
  // A FilePart is a WordPart with a size added, so the shared reader fills the control type and
  // both word sets.
  ReadWordPart(element, part);
  part.m_nFileSize = XmlGetInt32(element, u"m_nFileSize");  // the trailing K ends the digits
}

void ReadMailPart(const CXmlElement& element, CAdvRule::MailPart& part) {
  for (const auto& child : element.Children()) {
    CAdvRule::WordPart* box = child->IsTag(u"SBox") ? &part.sBox : child->IsTag(u"RBox") ? &part.rBox : nullptr;
    if (!box) continue;
    for (const auto& mailBox : child->Children()) {
      if (mailBox->IsTag(u"MailBox")) ReadWordPart(*mailBox, *box);
    }
  }
}

// The port set is replaced, the ranges are added to those held.
void ReadPortPart(const CXmlElement& element, CAdvRule::PortPart& part) {
  part.m_nCtrlType = XmlGetInt32(element, u"m_nCtrlType");
  for (const auto& child : element.Children()) {
    // Each child is offered to the port set first; when that returns false the ranges get it.
    if (!part.ports.FromXml(child)) part.ranges.FromXml(child);
  }
}

// Gives 28800 for 8:00:00, as (8 * 60 + 0) * 60 + 0, and 64800 for 18:00:00. The parts are not
// range-checked.
int32_t SecondsOfDay(int32_t hour, int32_t minute, int32_t second) { return (hour * 60 + minute) * 60 + second; }

}  // namespace

CAdvRule::CAdvRule(CPolicyStore* store) : m_pStore(store) {}

void CAdvRule::Init(CPolicyStore* store) {
  m_pStore = store;
  m_strName.clear();
  m_nTimeEnable = 0;
  // 31 is binary 0011111, bits 0 to 4, so Monday to Friday are set.
  m_nWeekdays = 31;
  m_nStartHour = 8, m_nStartMinute = 0, m_nStartSecond = 0;
  m_nEndHour = 18, m_nEndMinute = 0, m_nEndSecond = 0;
  // These stay 0 until ReadTimeRule runs, although the default hours are 8 and 18.
  m_nStartOfDay = m_nEndOfDay = 0;
  m_ipRule.m_nCtrlType = m_tcpRule.m_nCtrlType = m_udpRule.m_nCtrlType = 0;
  m_nAS = 0;
  m_nAB = kDefaultBackupMask;
  m_nAI = 0;
  // The file parts are listed through their WordPart base, which has no size, so their sizes are
  // reset separately below.
  for (WordPart* part : std::initializer_list<WordPart*>{&m_keyRule, &m_fileDown, &m_fileUp, &m_sendMail.sBox,
                                                         &m_sendMail.rBox, &m_recvMail.sBox, &m_recvMail.rBox}) {
    part->m_nCtrlType = 0;
  }
  m_fileDown.m_nFileSize = m_fileUp.m_nFileSize = 0;
}

std::unique_ptr<CXmlElement> CAdvRule::ToXml() const {
  // A rule missing a part would clear that part on the server: all of it, or nothing.
  try {
    auto rule = NewElement(u"CAdvRule");

    std::string tr;
    // ReadTimeRule assigns the fields by position, so this order must match its targets array.
    for (int32_t value : {m_nTimeEnable, m_nWeekdays, m_nStartHour, m_nStartMinute, m_nStartSecond, m_nEndHour,
                          m_nEndMinute, m_nEndSecond}) {
      AppendInt(tr, value);
    }
    // The name goes last, as the ninth field, where ReadTimeRule picks it up with fields.back().
    AppendString(tr, m_strName);
    XmlSetAnsi(*AddElement(*rule, u"TimeRule"), u"TR", tr);

    CXmlElement* ip = AddElement(*rule, u"IPRule");
    XmlSetInt(*ip, u"m_nCtrlType", m_ipRule.m_nCtrlType);
    Attach(*ip, m_ipRule.addresses.ToXml());
    Attach(*ip, m_ipRule.ranges.ToXml());

    CXmlElement* ports = AddElement(*rule, u"PORTR");
    Attach(*ports, WritePortPart(u"sTcpPortRule", m_tcpRule));
    Attach(*ports, WritePortPart(u"sUdpPortRule", m_udpRule));

    CXmlElement* apps = AddElement(*rule, u"AppRule");
    XmlSetInt(*apps, u"AS", m_nAS);
    XmlSetInt(*apps, u"AB", m_nAB);
    XmlSetInt(*apps, u"AI", m_nAI);
    Attach(*apps, WriteWordPart(u"KeyLibRule", m_keyRule));
    Attach(*apps, WriteFilePart(u"FileDownRule", m_fileDown));
    Attach(*apps, WriteFilePart(u"FileUpRule", m_fileUp));
    Attach(*apps, WriteMailPart(u"SMailRule", m_sendMail));
    Attach(*apps, WriteMailPart(u"RMailRule", m_recvMail));
    return rule;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CAdvRule::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CAdvRule")) return false;
  // Children may come in any order, and a part whose element is absent keeps its present values.
  for (const auto& child : element->Children()) {
    if (child->IsTag(u"TimeRule")) {
      ReadTimeRule(*child);
    } else if (child->IsTag(u"IPRule")) {
      m_ipRule.m_nCtrlType = XmlGetInt32(*child, u"m_nCtrlType");
      for (const auto& set : child->Children()) {
        // A child that the address set does not accept is tried as the ranges.
        if (!m_ipRule.addresses.FromXml(set)) m_ipRule.ranges.FromXml(set);
      }
    } else if (child->IsTag(u"PORTR")) {
      ReadPorts(*child);
    } else if (child->IsTag(u"AppRule")) {
      ReadApps(*child);
    }
  }
  return true;
}

void CAdvRule::ReadTimeRule(const CXmlElement& element) {
  const std::string tr = XmlGetAnsi(element, u"TR");
  std::vector<std::string> fields;
  SplitFields(tr, fields);
  // Eight numbers and the name make nine fields. With fewer, the old times and name all stay, so a
  // short text never leaves the rule half changed.
  if (fields.size() >= 9) {
    int32_t* const targets[] = {&m_nTimeEnable,  &m_nWeekdays, &m_nStartHour, &m_nStartMinute,
                                &m_nStartSecond, &m_nEndHour,  &m_nEndMinute, &m_nEndSecond};
    for (size_t i = 0; i < std::size(targets); ++i) *targets[i] = FieldInt32(fields[i]);
    m_strName = fields.back();
  }
  // Recomputed even when TR was too short, from whatever times the rule then holds, so both values
  // agree with the time members after a read.
  m_nStartOfDay = SecondsOfDay(m_nStartHour, m_nStartMinute, m_nStartSecond);
  m_nEndOfDay = SecondsOfDay(m_nEndHour, m_nEndMinute, m_nEndSecond);
}

void CAdvRule::ReadPorts(const CXmlElement& element) {
  // This value lasts only if no sTcpPortRule child follows, since ReadPortPart sets the same field
  // again.
  m_tcpRule.m_nCtrlType = XmlGetInt32(element, u"m_nCtrlType");
  for (const auto& child : element.Children()) {
    if (child->IsTag(u"sTcpPortRule")) {
      ReadPortPart(*child, m_tcpRule);
    } else if (child->IsTag(u"sUdpPortRule")) {
      ReadPortPart(*child, m_udpRule);
    }
  }
}

void CAdvRule::ReadApps(const CXmlElement& element) {
  // The masks are read as 64-bit values; kDefaultBackupMask, for one, does not fit in 32 bits.
  m_nAS = XmlGetInt64(element, u"AS");
  m_nAB = XmlGetInt64(element, u"AB");
  m_nAI = XmlGetInt64(element, u"AI");
  for (const auto& child : element.Children()) {
    if (child->IsTag(u"KeyLibRule")) {
      ReadWordPart(*child, m_keyRule);
    } else if (child->IsTag(u"FileDownRule")) {
      ReadFilePart(*child, m_fileDown);
    } else if (child->IsTag(u"FileUpRule")) {
      ReadFilePart(*child, m_fileUp);
    } else if (child->IsTag(u"SMailRule")) {
      ReadMailPart(*child, m_sendMail);
    } else if (child->IsTag(u"RMailRule")) {
      ReadMailPart(*child, m_recvMail);
    }
  }
}
