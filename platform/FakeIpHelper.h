// An IP helper with a fixed neighbour table and adapter list, for tests.
#pragma once

#include <map>

#include "platform/IpHelper.h"

class CFakeIpHelper : public CIpHelper {
 public:
  std::optional<MacBytes> SendArp(uint32_t address) override {
    ++arpRequests;
    const auto found = neighbours.find(address);
    if (found == neighbours.end()) return std::nullopt;
    return found->second;
  }
  std::vector<AdapterInfo> GetAdapters() override { return adapters; }

  std::map<uint32_t, MacBytes> neighbours;  // address in network byte order -> MAC
  std::vector<AdapterInfo> adapters;
  int arpRequests = 0;
};
