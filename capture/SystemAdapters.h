// The system's table of network adapters, from which the library completes an adapter's IPv4 addresses, net masks
// and gateways: every interface with a 6-byte hardware address, its IPv4 addresses and its default gateways.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct SystemAdapter {
  uint8_t mac[6] = {};
  std::vector<std::pair<uint32_t, uint32_t>> addresses;  // address and mask, network byte order
  std::vector<uint32_t> gateways;                        // network byte order
};

std::vector<SystemAdapter> ReadSystemAdapters();
// Replaces the table for tests; nullopt restores the real one.
void SetSystemAdaptersForTest(std::optional<std::vector<SystemAdapter>> adapters);
