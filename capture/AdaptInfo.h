// The adapter-information record as the library hands it on: the driver's record with the adapter's IPv4
// addresses, net masks and default gateways taken from the system's table of adapters.
#pragma once

#include <cstdint>
#include <vector>

#include "capture/SystemAdapters.h"
#include "capture/include/QXCapDll.h"

inline constexpr uint32_t kAdaptInfoMaxAddresses = 5;

// out takes the ADAPTINFO behind the driver's u32 prefix in exchange (kCapAdaptInfoIoSize bytes), its count
// of addresses never above five. True when the table has the adapter of the record's MAC, whose addresses and
// gateways (the first five) then fill the record.
bool CompleteAdaptInfo(const uint8_t* exchange, const std::vector<SystemAdapter>& table, ADAPTINFO& out);
