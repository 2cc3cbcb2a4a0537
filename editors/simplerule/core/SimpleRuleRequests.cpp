#include "editors/simplerule/core/SimpleRuleRequests.h"

#include <thread>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "editors/simplerule/core/SimpleRuleBits.h"
#include "link/FieldList.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "res/StringTable.h"
#include "res/ids/SwitchMaskIds.h"

namespace {

constexpr int32_t kAllMachinesRid = -1;
constexpr size_t kListedAddresses = 152;
constexpr size_t kAddressesPerLine = 5;

uint32_t SessionUser(const CMachineManager& manager) {
  const CPurViewManager* rights = manager.GetPurView();
  return rights ? static_cast<uint32_t>(rights->m_nUserId) : 0;
}

void SendSimpleRule(const CMachineManager& manager, CRequestComposer& composer, const PacketSender& send, int32_t rtype,
                    int32_t rid, int64_t mask) {
  std::string packet;
  if (composer.ComposeSimpleRule(SessionUser(manager), rtype, rid, mask, packet) != 0) send(std::move(packet));
}

// A direct pack with every header word 0.
bool SendMachineBatch(CRequestComposer& composer, const PacketSender& send, FieldList& batch) {
  if (batch.empty()) return false;
  std::string packet;
  const bool packed = composer.PackMessage(batch, packet, MSG_SET_MACHINE_RULE) != 0;
  batch.clear();
  if (packed) send(std::move(packet));
  return packed;
}

}  // namespace

int64_t SetGlobalSimpleRule(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                            uint64_t boxes) {
  CRule* global = manager.GetGlobalRule();
  if (!global) return 0;
  global->m_nSwitchMask = ApplySimpleRuleBoxes(global->m_nSwitchMask, boxes);
  SendSimpleRule(manager, composer, send, CRule::kGlobal, kAllMachinesRid, global->m_nSwitchMask);
  return global->m_nSwitchMask;
}

void SetGroupSimpleRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                         const std::vector<int32_t>& groups, uint64_t boxes) {
  for (int32_t index : groups) {
    const int32_t group = CPolicyStore::NormalGroup(index);
    CMachineGroup* rule = manager.GetGroupRule(group);
    if (!rule) continue;
    rule->m_nSwitchMask = ApplySimpleRuleBoxes(rule->m_nSwitchMask, boxes);
    std::this_thread::yield();
    SendSimpleRule(manager, composer, send, CRule::kGroup, group, rule->m_nSwitchMask);
  }
}

std::string MachineRuleField(const uint8_t mac[6], uint32_t address, int64_t mask) {
  std::string value;
  AppendMac(value, mac);
  AppendIp(value, address);
  AppendInt64(value, mask);
  return value;
}

size_t SetMachineSimpleRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                             const std::vector<uint32_t>& addresses, uint64_t boxes) {
  FieldList batch;
  size_t packets = 0;
  for (uint32_t address : addresses) {
    CMachineItem* record = manager.FindMachineByIp(address);
    if (!record) continue;  // gone since the tree was filled
    CRule& own = record->GetOwnRule();
    own.m_nSwitchMask = ApplySimpleRuleBoxes(own.m_nSwitchMask, boxes);
    AddStringField("srule", MachineRuleField(record->m_mac, record->m_dwIp, own.m_nSwitchMask), batch);
    if (batch.size() == kMachinesPerRulePacket) {
      packets += SendMachineBatch(composer, send, batch);
      std::this_thread::yield();
    }
  }
  packets += SendMachineBatch(composer, send, batch);
  return packets;
}

std::u16string GroupConfirmText(const std::vector<int32_t>& groups, const std::vector<std::string>& names) {
  std::u16string text = LoadStr(ids::IDS_SR_APPLY_TO);
  for (size_t i = 0; i < groups.size(); ++i) {
    text += FromAnsi(i < names.size() ? names[i] : std::string());
    text += u'(';
    text += FromAnsi(std::to_string(groups[i]));
    text += u") ";
  }
  return text;
}

std::u16string MachineConfirmText(const std::vector<uint32_t>& addresses) {
  std::u16string text = LoadStr(ids::IDS_SR_APPLY_TO);
  for (size_t i = 0; i < addresses.size() && i < kListedAddresses; ++i) {
    text += IpToWide(addresses[i]);
    text += (i + 1) % kAddressesPerLine == 0 ? u"\r\n" : u",";
  }
  if (addresses.size() >= kListedAddresses) text += u"  ...";
  return text;
}
