/*
 * Copies the driver's record out of the exchange buffer, then replaces its addresses, masks and
 * gateways with those of the system adapter that has the same MAC.
 */
#include "capture/AdaptInfo.h"

#include <algorithm>
#include <cstring>

bool CompleteAdaptInfo(const uint8_t* exchange, const std::vector<SystemAdapter>& table, ADAPTINFO& out) {
  std::memcpy(&out, exchange + 4, sizeof out);
  // The driver's count indexes five-entry arrays for whoever reads the record.
  out.dwIpCount = std::min(out.dwIpCount, kAdaptInfoMaxAddresses);
  // Without a match, out still holds the driver's record with its count capped, so false does not
  // mean out was left untouched.
  const auto match = std::find_if(table.begin(), table.end(), [&](const SystemAdapter& adapter) {
    return std::memcmp(adapter.mac, out.byMac, 6) == 0;
  });
  if (match == table.end()) return false;
  const auto addresses = static_cast<uint32_t>(std::min<size_t>(match->addresses.size(), kAdaptInfoMaxAddresses));
  for (uint32_t i = 0; i < addresses; ++i) {
    out.dwIp[i] = match->addresses[i].first;
    out.dwMask[i] = match->addresses[i].second;
  }
  // With two addresses the count becomes 2, and entries 2 to 4 keep what the driver sent.
  out.dwIpCount = addresses;
  const auto gateways = static_cast<uint32_t>(std::min<size_t>(match->gateways.size(), kAdaptInfoMaxAddresses));
  for (uint32_t i = 0; i < gateways; ++i) out.dwGateway[i] = match->gateways[i];
  return true;
}
