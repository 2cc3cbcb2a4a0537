// What the backup-rule editors do on Yes, without any window: the checked machines' backup masks change in the
// policy store and go out as requests 273 ("srule" fields, 300 to a packet), and the full-page dialog's list of
// the machines it applies to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editors/kit/core/MachineBatch.h"

class CMachineManager;
class CRequestComposer;

// The full-page dialog takes at most this many machines.
inline constexpr size_t kMaxFullPageMachines = 200;

// Each machine's own backup mask with the 49 boxes applied (bit 1 and the bits without a box keep their value),
// stored and sent. Addresses the store no longer holds are skipped. Returns the number of packets sent.
size_t SetMachineBackupRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                             const std::vector<uint32_t>& addresses, uint64_t boxes);
// Bit 1 of each machine's own backup mask set or cleared, every other bit kept, stored and sent.
size_t SetMachineFullPageBackup(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                                const std::vector<uint32_t>& addresses, bool fullPage);

// The full-page dialog's list of machines: the dotted addresses, each followed by ", " or, after every fourth,
// by "\r\n"; it stops after 302 addresses, without a mark.
std::u16string FullPageMachineList(const std::vector<uint32_t>& addresses);
