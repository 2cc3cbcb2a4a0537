// The system's table of network adapters, from which the library completes an adapter's IPv4 addresses, net masks
// and gateways: every interface with a 6-byte hardware address, its IPv4 addresses and its default gateways.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SystemAdapter {
  uint8_t mac[6] = {};
  std::vector<std::pair<uint32_t, uint32_t>> addresses;  // address and mask, network byte order
  std::vector<uint32_t> gateways;                        // network byte order
};

std::vector<SystemAdapter> ReadSystemAdapters();
// The default routes by interface name from the text of /proc/net/route (a line of column titles, then one
// route a line); a line that does not read as a route is skipped.
std::map<std::string, std::vector<uint32_t>> ParseDefaultRoutes(std::string_view text);
// Replaces the table for tests; nullopt restores the real one.
void SetSystemAdaptersForTest(std::optional<std::vector<SystemAdapter>> adapters);
