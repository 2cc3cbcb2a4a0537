// The bandwidth editor without its window: which traffic kind a dialog edits and under which caption, the
// check that an active limit has an action, and the slot written into each checked machine's own rule set and
// sent as "flv" fields (IP/MAC/kind/nine values) in requests 262 of at most 300 fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/BandWidthManager.h"
#include "editors/kit/core/MachineBatch.h"

class CMachineManager;
class CRequestComposer;

// A kind outside 0..15 edits kind 0.
int32_t FluxKindOf(int32_t kind);
// Strings 254 to 269 by kind.
uint32_t FluxCaptionId(int32_t kind);

// 0, or box 270 when bandwidth control is on or an online-time period is chosen and neither block nor alarm is.
uint32_t CheckFluxActions(const CBandWidthManager::Slot& slot);

// "dotted address/MAC/kind/values", the MAC as "%02X:..." and values the nine values joined by '/'.
std::string FluxRuleField(uint32_t address, const uint8_t mac[6], int32_t kind, std::string_view values);

// For each address in order, the slot of kind goes into the machine's own rule set and one "flv" field out.
// The nine values are formatted once, by the first machine's table, which restarts that machine's counters
// of the kind. Addresses the store no longer holds are skipped. Returns the number of packets sent.
size_t SetMachineFluxRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                           const std::vector<uint32_t>& addresses, int32_t kind, const CBandWidthManager::Slot& slot);
