// One machine record as the server describes it (CMachineControl), and the store's record with its online
// flag (CMachineItem). A record owns a share of its own rule set; group and global rule sets belong to the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Rule.h"

class CPolicyStore;
class CXmlElement;

class CMachineControl {
 public:
  static constexpr size_t kNameBytes = 23;  // kept of a machine or mark name, as in the 24-byte fields

  explicit CMachineControl(CPolicyStore* store);
  virtual ~CMachineControl() = default;
  CMachineControl(const CMachineControl&) = delete;
  CMachineControl& operator=(const CMachineControl&) = delete;

  void SetMac(const uint8_t mac[6]);
  bool IsMacZero() const;
  uint64_t MacKey() const;
  // Both keep at most 23 bytes, cut at a character boundary.
  void SetMachineName(std::string_view name);
  void SetMarkName(std::string_view name);
  const std::string& GetMachineName() const { return m_strMachineName; }
  const std::string& GetMarkName() const { return m_strMarkName; }

  // "MI": ip/mac/bound ip/group/value/deleted/retired/machine name/mark name. Fewer than nine fields change
  // nothing (false). A group outside 0..99 is stored as group 0.
  bool ParseMI(std::string_view text);
  // Reads "MI", points the record at the store's global and group rule sets and reads the first "CRule"
  // child into the own rule set. False when the tag is not "CMachineControl".
  bool FromXml(const CXmlElement* element);
  // FromXml of a record that must have a whole "MI": false, with nothing changed, when it has not.
  bool FromXmlWithMI(const CXmlElement& element);

  // Takes other's identity under newIp and shares other's own rule set.
  void Assign(uint32_t newIp, const CMachineControl& other);
  // Exchanges everything but the IP with other; other's last change tick becomes 0.
  void Swap(CMachineControl& other);

  CRule& GetOwnRule() const { return *m_pOwnRule; }
  // A rule set of its own with a new machine's rules, shared with no other record.
  void RenewOwnRule();
  long OwnRuleShareCount() const { return m_pOwnRule.use_count() - 1; }  // further records sharing it

  uint32_t m_dwIp = 0;  // network byte order; the key in the store's IP map
  uint8_t m_mac[6] = {};
  uint32_t m_dwBoundIp = 0;
  int32_t m_nGroup = 0;  // 0..99
  int32_t m_nValue = 0;  // carried as received
  int32_t m_nDeleted = 0;
  int32_t m_nRetired = 0;  // replaced by a record under a new IP
  uint32_t m_dwLastChangeTick = 0;
  CRule* m_pGlobalRule = nullptr;  // the store's; not owned
  CRule* m_pGroupRule = nullptr;   // the store's; not owned
  CPolicyStore* m_pStore;          // not owned

 protected:
  std::string m_strMachineName;
  std::string m_strMarkName;
  std::shared_ptr<CRule> m_pOwnRule;  // kind 1 "iprule", shared with a record that took over this one

  bool ReadMIFields(const std::vector<std::string>& fields);
  // MAC, bound IP, group, value and both names.
  void CopyDescription(const CMachineControl& other);

 private:
  // What FromXml reads after "MI".
  void ReadRules(const CXmlElement& element);

  friend class CPolicyStore;
  // Set by the store while its MAC map holds this record under macIndexKey_.
  bool macIndexed_ = false;
  uint64_t macIndexKey_ = 0;
};

class CMachineItem : public CMachineControl {
 public:
  explicit CMachineItem(CPolicyStore* store) : CMachineControl(store) {}
  ~CMachineItem() override = default;

  // Takes other's values and the statistics and masks of other's own rule set; rule set pointers stay.
  void CopyFrom(const CMachineItem& other);
  bool OnlineChanged(const CMachineItem& other) const { return m_nOnline != other.m_nOnline; }
  // Machine or mark name (ignoring ASCII case) or MAC differ.
  bool IdentityChanged(const CMachineItem& other) const;
  // An online-list line: the nine "MI" fields, then traffic, online time, clicks, online flag and the three
  // masks. True when it has at least 16 fields.
  bool ParseFromString(std::string_view text);

  int32_t m_nOnline = 0;
};
