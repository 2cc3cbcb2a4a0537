/*
 * Turns the helper's optional result into a bool and a copy in the caller's buffer.
 */
#include "console/session/core/ArpLookup.h"

#include <cstring>

#include "platform/IpHelper.h"

bool GetMacByArp(uint32_t addressNetworkOrder, uint8_t mac[6]) {
  const auto found = CurrentIpHelper().SendArp(addressNetworkOrder);
  if (!found) return false;
  std::memcpy(mac, found->data(), 6);
  return true;
}
