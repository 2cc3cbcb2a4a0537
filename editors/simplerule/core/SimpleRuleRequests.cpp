/*
 * Turns box states into stored masks and requests. The global and group functions find the rule
 * set, change its mask in place and send the value just stored through SendSimpleRule. Machines go
 * through SetMachineMasks instead, which receives a function that makes the new mask.
 */
#include "editors/simplerule/core/SimpleRuleRequests.h"

#include <thread>

#include "common/MachineManager.h"
#include "editors/simplerule/core/SimpleRuleBits.h"
#include "link/RequestComposer.h"

namespace {

constexpr int32_t kAllMachinesRid = -1;

uint32_t SessionUser(const CMachineManager& manager) {
  // User id 0 is sent when the manager has no rights record.
  const CPurViewManager* rights = manager.GetPurView();
  return rights ? static_cast<uint32_t>(rights->m_nUserId) : 0;
}

void SendSimpleRule(const CMachineManager& manager, CRequestComposer& composer, const PacketSender& send, int32_t rtype,
                    int32_t rid, int64_t mask) {
  std::string packet;
  // A result of 0 from the composer means there is no packet to send; the mask has already been
  // stored by then.
  if (composer.ComposeSimpleRule(SessionUser(manager), rtype, rid, mask, packet) != 0) send(std::move(packet));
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
    // The normalised number serves both the lookup and the request, so the group changed and the
    // group named to the server are the same.
    const int32_t group = CPolicyStore::NormalGroup(index);
    CMachineGroup* rule = manager.GetGroupRule(group);
    if (!rule) continue;
    rule->m_nSwitchMask = ApplySimpleRuleBoxes(rule->m_nSwitchMask, boxes);
    // Lets other threads run between groups; nothing here depends on the order in which they do.
    std::this_thread::yield();
    SendSimpleRule(manager, composer, send, CRule::kGroup, group, rule->m_nSwitchMask);
  }
}

size_t SetMachineSimpleRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                             const std::vector<uint32_t>& addresses, uint64_t boxes) {
  // The lambda ignores its argument and starts from 0, so an unboxed bit such as 16 ends up clear
  // here, while the group and global masks keep it.
  return SetMachineMasks(manager, composer, send, addresses, MachineMask::kSwitch,
                         [boxes](int64_t) { return ApplySimpleRuleBoxes(0, boxes); });
}
