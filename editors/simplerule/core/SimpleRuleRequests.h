// What the simple switch-mask editors do on Yes, without any window: the new masks go into the policy store
// and out as requests 274 (the whole network, groups) and 272 (machines, in packets of 300), and the texts of
// their confirmation questions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMachineManager;
class CRequestComposer;

// Hands one whole packet to the command link.
using PacketSender = std::function<void(std::string packet)>;

inline constexpr size_t kMachinesPerRulePacket = 300;

// The whole network's mask with the boxes applied, stored and sent (rtype 50, rid -1). Returns the new mask.
int64_t SetGlobalSimpleRule(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                            uint64_t boxes);
// Each group's own mask with the boxes applied, stored and sent as one request 274 (rtype 20) per group, in
// order; an index outside 0..99 is group 0.
void SetGroupSimpleRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                         const std::vector<int32_t>& groups, uint64_t boxes);
// Each machine's own mask with the boxes applied (bits without a box keep their value), stored, and one
// "srule" field per machine in requests 272 of at most 300 fields. Addresses the store no longer holds are
// skipped. Returns the number of packets sent.
size_t SetMachineSimpleRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                             const std::vector<uint32_t>& addresses, uint64_t boxes);

// "MAC/dotted address/mask" of one machine's "srule" field.
std::string MachineRuleField(const uint8_t mac[6], uint32_t address, int64_t mask);

// The confirmation questions: string 181 and the groups as "name(index) ", or the dotted addresses five to a
// line, at most 152 of them and then "  ...".
std::u16string GroupConfirmText(const std::vector<int32_t>& groups, const std::vector<std::string>& names);
std::u16string MachineConfirmText(const std::vector<uint32_t>& addresses);
