// What the simple switch-mask editors do on Yes, without any window: the new masks go into the policy store
// and out as requests 274 (the whole network, groups) and 272 (machines, in packets of 300).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editors/kit/core/MachineBatch.h"

class CMachineManager;
class CRequestComposer;

// The whole network's mask with the boxes applied, stored and sent (rtype 50, rid -1). Returns the new mask.
int64_t SetGlobalSimpleRule(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                            uint64_t boxes);
// Each group's own mask with the boxes applied, stored and sent as one request 274 (rtype 20) per group, in
// order; an index outside 0..99 is group 0.
void SetGroupSimpleRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                         const std::vector<int32_t>& groups, uint64_t boxes);
// Each machine's own mask made afresh from the boxes (bits without a box are 0), stored, and one
// "srule" field per machine in requests 272 of at most 300 fields. Addresses the store no longer holds are
// skipped. Returns the number of packets sent.
size_t SetMachineSimpleRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                             const std::vector<uint32_t>& addresses, uint64_t boxes);
