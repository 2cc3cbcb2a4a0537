// The adapter-information record that the driver returns and the kernel's routing table that completes it, both of
// any shape. Input: the driver's 722 bytes (zeros where the input is shorter), a byte whose low bits give the
// number of the adapter's addresses in the system table (the bit 0x80 gives that adapter another MAC), then the
// text of /proc/net/route, whose first interface's default gateways the adapter has. The record handed on never
// counts more than five addresses, and holds the table's when the MAC matches.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "capture/AdaptInfo.h"
#include "capture/DriverRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t exchange[kCapAdaptInfoIoSize] = {};
  const size_t recordSize = std::min<size_t>(size, sizeof exchange);
  std::memcpy(exchange, data, recordSize);
  data += recordSize, size -= recordSize;
  const uint8_t shape = size > 0 ? data[0] : 0;
  if (size > 0) ++data, --size;
  const auto routes = ParseDefaultRoutes(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [name, gateways] : routes) {
    if (name.empty() || name.size() > 16 || gateways.empty()) __builtin_trap();
  }

  SystemAdapter adapter;
  std::memcpy(adapter.mac, exchange + 4 + offsetof(ADAPTINFO, byMac), 6);
  if (shape & 0x80) adapter.mac[5] ^= 1;
  for (uint32_t i = 0; i < (shape & 0x0F); ++i) adapter.addresses.emplace_back(0x0A000001 + i, 0x00FFFFFF);
  if (!routes.empty()) adapter.gateways = routes.begin()->second;
  ADAPTINFO info;
  const bool matched = CompleteAdaptInfo(exchange, {adapter}, info);
  if (info.dwIpCount > kAdaptInfoMaxAddresses || matched == bool(shape & 0x80)) __builtin_trap();
  if (matched) {
    if (info.dwIpCount != std::min<size_t>(adapter.addresses.size(), kAdaptInfoMaxAddresses)) __builtin_trap();
    for (uint32_t i = 0; i < info.dwIpCount; ++i) {
      if (info.dwIp[i] != adapter.addresses[i].first || info.dwMask[i] != adapter.addresses[i].second) __builtin_trap();
    }
  }
  return 0;
}
