/*
 * Turns field texts and XML elements into machine records and copies records onto each other at
 * different depths. ReadMIFields is the one parser of the first nine fields; the XML readers and
 * the online-list reader all go through it. ReadRules has to follow it, because the group read
 * there selects the group rule set. The own rule set sits behind a shared pointer, so after Assign
 * two records see each other's rule changes until one of them calls RenewOwnRule. Nothing here
 * updates the store's MAC index, which is left to the store's methods.
 */
#include "common/MachineControl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/ModelText.h"
#include "common/PolicyStore.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

namespace {

constexpr size_t kMIFields = 9;
// Indexes 0 to 8 are the "MI" fields and 9 to 15 the figures that follow them, which makes 16.
constexpr size_t kOnlineFields = 16;

// Text that is not an address gives 255.255.255.255, as the platform's conversion does.
uint32_t DottedOrNone(std::string_view text) { return ParseIp(text).value_or(0xFFFFFFFFu); }

// A new machine's rule set.
std::shared_ptr<CRule> NewOwnRule(CPolicyStore* store) {
  return std::make_shared<CRule>(CRule::kMachine, "iprule", store);
}

}  // namespace

CMachineControl::CMachineControl(CPolicyStore* store) : m_pStore(store), m_pOwnRule(NewOwnRule(store)) {}

// Replaces this record's pointer only; a record that shared the old rule set keeps it, unchanged.
void CMachineControl::RenewOwnRule() { m_pOwnRule = NewOwnRule(m_pStore); }

void CMachineControl::SetMac(const uint8_t mac[6]) { std::memcpy(m_mac, mac, sizeof m_mac); }

bool CMachineControl::IsMacZero() const { return ::IsMacZero(m_mac); }

uint64_t CMachineControl::MacKey() const { return MacToKey(m_mac); }

void CMachineControl::SetMachineName(std::string_view name) { m_strMachineName = AnsiPrefix(name, kNameBytes); }

void CMachineControl::SetMarkName(std::string_view name) { m_strMarkName = AnsiPrefix(name, kNameBytes); }

bool CMachineControl::ParseMI(std::string_view text) {
  std::vector<std::string> fields;
  SplitFields(text, fields);
  return ReadMIFields(fields);
}

bool CMachineControl::ReadMIFields(const std::vector<std::string>& fields) {
  // Checked before the first write, so a short text leaves the record as it was. Extra fields are
  // ignored, which lets ParseFromString pass its longer lines.
  if (fields.size() < kMIFields) return false;
  m_dwIp = DottedOrNone(fields[0]);
  ParseMacSep(m_mac, fields[1], ':');
  m_dwBoundIp = DottedOrNone(fields[2]);
  m_nGroup = CPolicyStore::NormalGroup(FieldInt32(fields[3]));
  m_nValue = FieldInt32(fields[4]);
  m_nDeleted = FieldInt32(fields[5]);
  m_nRetired = FieldInt32(fields[6]);
  SetMachineName(fields[7]);
  SetMarkName(fields[8]);
  return true;
}

bool CMachineControl::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CMachineControl")) return false;
  const std::string mi = XmlGetAnsi(*element, u"MI");
  // The result is not used: with a missing or short "MI" the record keeps its fields, its rules
  // are still read and the call succeeds.
  if (!mi.empty()) ParseMI(mi);
  ReadRules(*element);
  return true;
}

bool CMachineControl::FromXmlWithMI(const CXmlElement& element) {
  // ReadRules runs only after a complete "MI", so a failure here leaves the rules untouched as
  // well.
  if (!element.IsTag(u"CMachineControl") || !ParseMI(XmlGetAnsi(element, u"MI"))) return false;
  ReadRules(element);
  return true;
}

void CMachineControl::ReadRules(const CXmlElement& element) {
  // A record built without a store keeps both pointers as they are; CMachineManager::AdoptMachine
  // sets them later.
  if (m_pStore) {
    m_pGlobalRule = m_pStore->GetGlobalRule();
    m_pGroupRule = m_pStore->GetGroupRule(m_nGroup);
  }
  const auto& children = element.Children();
  auto rule = std::find_if(children.begin(), children.end(), [](const auto& child) { return child->IsTag(u"CRule"); });
  // Reads into the existing object, so a record sharing it gets the new rules too. Without a
  // "CRule" child the own rules stay.
  if (rule != children.end()) m_pOwnRule->FromXml(*rule);
}

// Leaves the IP, the flags, the tick and the rule set pointers alone, since Assign and CopyFrom
// treat those differently.
void CMachineControl::CopyDescription(const CMachineControl& other) {
  SetMac(other.m_mac);
  m_dwBoundIp = other.m_dwBoundIp;
  m_nGroup = other.m_nGroup;
  m_nValue = other.m_nValue;
  m_strMachineName = other.m_strMachineName;
  m_strMarkName = other.m_strMarkName;
}

// The deleted and retired flags are not taken over, so a fresh record filled this way starts out
// with both at 0.
void CMachineControl::Assign(uint32_t newIp, const CMachineControl& other) {
  m_dwIp = newIp;
  CopyDescription(other);
  m_dwLastChangeTick = other.m_dwLastChangeTick;
  m_pGlobalRule = other.m_pGlobalRule;
  m_pGroupRule = other.m_pGroupRule;
  m_pOwnRule = other.m_pOwnRule;
}

// The IP, the store pointer and the MAC index marks stay, because they describe each record's
// place in the store's maps. The caller must therefore bring the index in line afterwards, as
// CPolicyStore::UpdateMachineMac does.
void CMachineControl::Swap(CMachineControl& other) {
  using std::swap;
  swap(m_mac, other.m_mac);
  swap(m_nGroup, other.m_nGroup);
  swap(m_pGlobalRule, other.m_pGlobalRule);
  swap(m_pGroupRule, other.m_pGroupRule);
  swap(m_pOwnRule, other.m_pOwnRule);
  swap(m_dwBoundIp, other.m_dwBoundIp);
  swap(m_strMachineName, other.m_strMachineName);
  swap(m_strMarkName, other.m_strMarkName);
  swap(m_dwLastChangeTick, other.m_dwLastChangeTick);
  swap(m_nValue, other.m_nValue);
  swap(m_nDeleted, other.m_nDeleted);
  swap(m_nRetired, other.m_nRetired);
  other.m_dwLastChangeTick = 0;
}

void CMachineItem::CopyFrom(const CMachineItem& other) {
  m_dwIp = other.m_dwIp;
  CopyDescription(other);
  m_nDeleted = other.m_nDeleted;
  m_nRetired = other.m_nRetired;
  m_nOnline = other.m_nOnline;
  // Copies figures and masks by value into this record's own rule set, so the two records do not
  // come to share one.
  CRule& own = GetOwnRule();
  const CRule& theirs = other.GetOwnRule();
  own.m_stats = theirs.m_stats;
  own.m_nSwitchMask = theirs.m_nSwitchMask;
  own.m_nBackupMask = theirs.m_nBackupMask;
  own.m_nThirdMask = theirs.m_nThirdMask;
}

bool CMachineItem::IdentityChanged(const CMachineItem& other) const {
  // "PC-01" and "pc-01" count as the same name, while one differing MAC byte is a change.
  return !EqualsNoCase(m_strMachineName, other.m_strMachineName) || !EqualsNoCase(m_strMarkName, other.m_strMarkName) ||
         std::memcmp(m_mac, other.m_mac, sizeof m_mac) != 0;
}

bool CMachineItem::ParseFromString(std::string_view text) {
  std::vector<std::string> fields;
  SplitFields(text, fields);
  // The result is left aside: a line of 9 to 15 fields still updates the "MI" part, although the
  // call then returns false.
  ReadMIFields(fields);
  if (fields.size() < kOnlineFields) return false;
  CRule& own = GetOwnRule();
  own.m_stats.m_nTraffic = FieldInt64(fields[9]);
  own.m_stats.m_nOnlineTime = FieldInt64(fields[10]);
  own.m_stats.m_nClickCount = FieldInt32(fields[11]);
  m_nOnline = FieldInt32(fields[12]);
  own.m_nSwitchMask = FieldInt64(fields[13]);
  own.m_nBackupMask = FieldInt64(fields[14]);
  own.m_nThirdMask = FieldInt64(fields[15]);
  return true;
}
