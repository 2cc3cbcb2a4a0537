// The never-blocked addresses and the idle ranges as their editors change them. A never-blocked address is
// added or removed in the console's copy once its request (55 or 58 with the session user id) has been
// composed; the idle ranges change in the copy only and go out as one whole list on OK (request 71, a direct
// pack). Addresses are in network byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editors/kit/core/MachineBatch.h"

class CIPMangager;
class CIPSectManager;
class CRequestComposer;

inline constexpr size_t kMaxNeverBlocked = 500;  // lines; box 170 before the address is asked for
inline constexpr size_t kMaxIdleRanges = 20;     // lines; box 151

// False, with nothing changed, when the set holds the address already or no request could be composed.
bool AddNeverBlocked(CIPMangager& set, uint32_t address, CRequestComposer& composer, const PacketSender& send);
// False, with nothing changed, when no request could be composed.
bool RemoveNeverBlocked(CIPMangager& set, uint32_t address, CRequestComposer& composer, const PacketSender& send);

// 0 when the range was added, else box 152: a range with that start is held already. Overlaps are allowed.
uint32_t AddIdleRange(CIPSectManager& ranges, uint32_t start, uint32_t end);
// Removes the range whose start is the address before the "/" of a listed line.
void RemoveIdleRange(CIPSectManager& ranges, std::string_view line);
// The whole list as one request 71 with the field "xml"; false when nothing could be composed.
bool SendIdleRanges(const CIPSectManager& ranges, CRequestComposer& composer, const PacketSender& send);
