// The texts and elements that only the server writes: whole rule sets, machine records, the settings reply,
// the online-list lines and the group-list lines, in the forms the console's readers take apart.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMachineItem;
class CRule;
class CSettingsMgr;
class CXmlElement;

// "CRule" with "RI" and, where the rule set has them, its advanced rules, the bandwidth slots that differ from
// the defaults and the content-filter categories that differ from the defaults.
std::unique_ptr<CXmlElement> RuleToXml(const CRule& rule);
// "CMachineControl" with "MI" and the machine's own "CRule".
std::unique_ptr<CXmlElement> MachineToXml(const CMachineItem& machine);
// "CSettingsMgr" with every section, the group lines, the drives and the adapters.
std::unique_ptr<CXmlElement> SettingsToXml(const CSettingsMgr& settings, const std::vector<std::string>& groupLines);

// The sixteen fields of one machine in the online list.
std::string OnlineLine(const CMachineItem& machine);
// index/used/switch mask/traffic/online ms/clicks/machines of a group list ("glist") field.
std::string GroupLine(int32_t index, int32_t used, int64_t switchMask, int64_t traffic, int64_t onlineMs,
                      int32_t clicks, int32_t machines);
