// The rule set of one machine (kind 1), one group (kind 20, CMachineGroup) or the whole network (kind 50):
// switch and backup masks, a name, the statistics the server sends, and the owned bandwidth limits, plus for
// groups and the whole network the advanced rules and the content filters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/AdvRuleManager.h"
#include "common/BandWidthManager.h"
#include "common/ContentFilterManager.h"

class CPolicyStore;
class CXmlElement;

class CRule {
 public:
  static constexpr int32_t kMachine = 1;
  static constexpr int32_t kGroup = 20;
  static constexpr int32_t kGlobal = 50;
  static constexpr int64_t kMachineBackupMask = 0x0E5777F10EFFF038;
  static constexpr int64_t kClearedBackupMask = 0x0E5777F10EFBF038;  // bit 18 clear
  static constexpr size_t kNameBytes = 63;                           // kept of a name, as in the 64-byte field

  // Figures the server sends with the group list and the online list; not in XML.
  struct Statistics {
    int32_t m_nClickCount = 0;
    int64_t m_nOnlineTime = 0;  // milliseconds
    int64_t m_nTraffic = 0;     // bytes
    uint32_t m_dwStartTick[2] = {0, 0};
  };

  CRule(int32_t kind, std::string_view name, CPolicyStore* store);
  virtual ~CRule();
  CRule(const CRule&) = delete;
  CRule& operator=(const CRule&) = delete;

  // The factory rules: empty lists and filters, zero limits and masks, backup mask kClearedBackupMask,
  // statistics restarted. Kind, used flag and name stay.
  bool Clear();
  // "RI": kind/used/switch mask/backup mask/third mask/.../name; fewer than six fields change nothing.
  bool ParseRI(std::string_view text);
  // Reads "RI" and the children it knows; false when the tag is not "CRule".
  bool FromXml(const CXmlElement* element);

  const std::string& GetName() const { return m_strName; }
  // Keeps at most 63 bytes, cut at a character boundary.
  void SetName(std::string_view name);

  // Absent (null) for a machine's own rule set.
  CAdvRuleManager* GetAdvRules() const { return advRules_.get(); }
  CContentFilterManager* GetContentFilters() const { return contentFilters_.get(); }
  CBandWidthManager& GetBandWidth() const { return *bandWidth_; }

  int32_t m_nKind;
  int32_t m_nUsed = 0;  // 1 when the group is in use
  int64_t m_nSwitchMask = 0;
  int64_t m_nBackupMask;
  int64_t m_nThirdMask = 0;  // carried as received
  Statistics m_stats;

 private:
  std::string m_strName;
  std::unique_ptr<CAdvRuleManager> advRules_;
  std::unique_ptr<CBandWidthManager> bandWidth_;
  std::unique_ptr<CContentFilterManager> contentFilters_;
};

// A group's rule set with its index 0..99.
class CMachineGroup : public CRule {
 public:
  CMachineGroup(int32_t kind, std::string_view name, CPolicyStore* store, int32_t index)
      : CRule(kind, name, store), m_nGroupIndex(index) {}
  ~CMachineGroup() override = default;

  int32_t m_nGroupIndex;
};
