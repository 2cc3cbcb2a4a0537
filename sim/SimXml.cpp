/*
 * Turns rule sets, machine records, settings and list lines into the elements and texts the
 * console reads. The functions nest: a machine record holds a rule set, which in turn holds
 * bandwidth slots and content filters, and the settings element gathers its sections one after
 * another. Small records are written as one text of fields in a fixed order, built up by the
 * Append helpers, so the position of a field is its only name. The functions keep no state, and
 * each element is moved into its parent once it is filled.
 */
#include "sim/SimXml.h"

#include "common/MachineControl.h"
#include "common/Rule.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

namespace {

std::unique_ptr<CXmlElement> Element(std::u16string_view name) {
  return std::make_unique<CXmlElement>(nullptr, std::u16string(name));
}

// Nine fields without names: a reader can tell them apart by position alone, so a new or moved
// field must change on both sides at once.
std::string SlotText(const CBandWidthManager::Slot& slot) {
  std::string text;
  AppendInt(text, slot.m_nEnabled);
  AppendInt(text, slot.m_nUnitMinutes);
  AppendInt(text, slot.m_nUpKBytes);
  AppendInt(text, slot.m_nDownKBytes);
  AppendInt(text, slot.m_nPeriod);
  AppendInt(text, slot.m_nOnlineMinutes);
  AppendInt(text, slot.m_nUpMBytes);
  AppendInt(text, slot.m_nDownMBytes);
  AppendByte(text, slot.m_byAction);
  return text;
}

// FT carries the slot's number because skipped slots leave gaps: if only slots 0 and 3 differ from
// the defaults, two FS children go out, with FT 0 and FT 3. With no changed slot the element is
// still returned, without children.
std::unique_ptr<CXmlElement> BandWidthToXml(const CBandWidthManager& bandWidth) {
  auto element = Element(u"CBandWidthManager");
  const CBandWidthManager::Slot defaults;
  for (int type = 0; type < CBandWidthManager::kTypeCount; ++type) {
    const auto& slot = bandWidth.GetSlot(type);
    // The console's rule sets start at the defaults, so only changed slots travel.
    if (slot == defaults) continue;
    auto fs = Element(u"FS");
    XmlSetInt(*fs, u"FT", type);
    XmlSetAnsi(*fs, u"FV", SlotText(slot));
    element->AddChild(std::move(fs));
  }
  return element;
}

// A category is skipped only when its option is the default and its word list is empty; a default
// option with words still travels.
std::unique_ptr<CXmlElement> ContentFiltersToXml(const CContentFilterManager& filters) {
  auto element = Element(u"CContentFilterManager");
  for (int category = 0; category < CContentFilterManager::kCategoryCount; ++category) {
    const auto& item = filters.GetCategory(category);
    if (item.m_byOption == CContentFilterManager::kDefaultOption && item.words.Count() == 0) continue;
    element->AddChild(filters.ItemToXml(category));
  }
  return element;
}

// An empty list still gives the parent an element named tag, only without children.
void AddLines(CXmlElement& parent, std::u16string_view tag, std::u16string_view item, std::u16string_view attribute,
              const std::vector<std::string>& lines) {
  auto element = Element(tag);
  for (const auto& line : lines) {
    auto child = Element(item);
    XmlSetAnsi(*child, attribute, line);
    element->AddChild(std::move(child));
  }
  parent.AddChild(std::move(element));
}

std::unique_ptr<CXmlElement> LiveUpdateToXml(const CSettingsMgr::LiveUpdate& update) {
  auto element = Element(u"LiveUpdata");
  XmlSetInt(*element, u"nRunCount", update.nRunCount);
  XmlSetInt(*element, u"AutoUpdate", update.AutoUpdate);
  XmlSetInt(*element, u"AutoCheckTime", update.AutoCheckTime);
  element->SetAttribute(u"NewStartUpTime", update.NewStartUpTime);
  element->SetAttribute(u"NewUpdataDate", update.NewUpdataDate);
  return element;
}

std::unique_ptr<CXmlElement> DrivesToXml(const CLogicDriverInfoMgr& drives) {
  auto element = Element(u"CLogicDriverInfoMgr");
  for (const auto& drive : drives.m_Drives) {
    auto child = Element(u"CLogicDriverInfo");
    child->SetAttribute(u"m_Name", drive.m_Name);
    child->SetAttribute(u"m_strDiskCrp", drive.m_strDiskCrp);
    child->SetAttribute(u"m_sLogPath", drive.m_sLogPath);
    child->SetAttribute(u"m_sLibPath", drive.m_sLibPath);
    XmlSetUInt(*child, u"m_u64TotoalSpaceSize", drive.m_u64TotoalSpaceSize);
    // The test is for presence, not for the value: a drive with 0 bytes free gets the attribute,
    // and one whose free space is not known gets none.
    if (drive.m_u64FreeSpaceSize) XmlSetUInt(*child, u"m_u64FreeSpaceSize", *drive.m_u64FreeSpaceSize);
    element->AddChild(std::move(child));
  }
  return element;
}

// The nine "MI" fields, which also open every online-list line.
std::string MachineFields(const CMachineItem& machine) {
  std::string text;
  AppendIp(text, machine.m_dwIp);
  AppendMac(text, machine.m_mac);
  AppendIp(text, machine.m_dwBoundIp);
  AppendInt(text, machine.m_nGroup);
  AppendInt(text, machine.m_nValue);
  AppendInt(text, machine.m_nDeleted);
  AppendInt(text, machine.m_nRetired);
  AppendString(text, machine.GetMachineName());
  AppendString(text, machine.GetMarkName());
  return text;
}

}  // namespace

// The bandwidth element is added for any rule set, even with no slots in it, whereas advanced
// rules and content filters are left out when the rule set has none.
std::unique_ptr<CXmlElement> RuleToXml(const CRule& rule) {
  auto element = Element(u"CRule");
  std::string ri;
  AppendInt(ri, rule.m_nKind);
  AppendInt(ri, rule.m_nUsed);
  AppendInt64(ri, rule.m_nSwitchMask);
  AppendInt64(ri, rule.m_nBackupMask);
  AppendInt64(ri, rule.m_nThirdMask);
  AppendString(ri, rule.GetName());
  XmlSetAnsi(*element, u"RI", ri);
  if (const CAdvRuleManager* advanced = rule.GetAdvRules()) element->AddChild(advanced->ToXml());
  element->AddChild(BandWidthToXml(rule.GetBandWidth()));
  if (const CContentFilterManager* filters = rule.GetContentFilters()) element->AddChild(ContentFiltersToXml(*filters));
  return element;
}

std::unique_ptr<CXmlElement> MachineToXml(const CMachineItem& machine) {
  auto element = Element(u"CMachineControl");
  XmlSetAnsi(*element, u"MI", MachineFields(machine));
  element->AddChild(RuleToXml(machine.GetOwnRule()));
  return element;
}

std::unique_ptr<CXmlElement> SettingsToXml(const CSettingsMgr& settings, const std::vector<std::string>& groupLines) {
  auto general = settings.GeneralToXml();
  auto network = settings.NetworkToXml();
  // Both sections are fetched before anything is built, so a failure of either gives null and no
  // half-filled settings. Callers must check for it.
  if (!general || !network) return nullptr;
  auto element = Element(u"CSettingsMgr");
  element->AddChild(std::move(general));
  element->AddChild(LiveUpdateToXml(settings.m_LiveUpdate));
  element->AddChild(std::move(network));
  AddLines(*element, u"ALLGroup", u"Group", u"gname", groupLines);
  element->AddChild(DrivesToXml(settings.m_Drives));
  AddLines(*element, u"AdaptList", u"Adapt", u"AInfo", settings.m_AdapterList);
  return element;
}

// Appends seven fields to the nine of MachineFields, which makes sixteen. A field added to
// MachineFields would shift these as well as change the MI text. The counters and masks come from
// the machine's own rule set, the online state from the machine itself.
std::string OnlineLine(const CMachineItem& machine) {
  std::string line = MachineFields(machine);
  const CRule& own = machine.GetOwnRule();
  AppendInt64(line, own.m_stats.m_nTraffic);
  AppendInt64(line, own.m_stats.m_nOnlineTime);
  AppendInt(line, own.m_stats.m_nClickCount);
  AppendInt(line, machine.m_nOnline);
  AppendInt64(line, own.m_nSwitchMask);
  AppendInt64(line, own.m_nBackupMask);
  AppendInt64(line, own.m_nThirdMask);
  return line;
}

// The mask, the traffic and the online time are written as 64-bit numbers, the other four fields
// as 32-bit ones.
std::string GroupLine(int32_t index, int32_t used, int64_t switchMask, int64_t traffic, int64_t onlineMs,
                      int32_t clicks, int32_t machines) {
  std::string line;
  AppendInt(line, index);
  AppendInt(line, used);
  AppendInt64(line, switchMask);
  AppendInt64(line, traffic);
  AppendInt64(line, onlineMs);
  AppendInt(line, clicks);
  AppendInt(line, machines);
  return line;
}
