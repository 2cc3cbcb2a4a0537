// The gateway test's ARP lookup over the process's current IP helper (platform/IpHelper.h), in the form the
// settings dialog hands to its check: a MAC copied into six bytes.
#pragma once

#include <cstdint>

// True and the MAC when the ARP request succeeds; false and mac untouched otherwise.
bool GetMacByArp(uint32_t addressNetworkOrder, uint8_t mac[6]);
