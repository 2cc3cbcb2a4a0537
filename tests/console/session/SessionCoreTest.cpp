// The session's window-free helpers: ports taken from the environment and the gateway test's ARP lookup.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "console/session/core/ArpLookup.h"
#include "console/session/core/EnvironmentPort.h"
#include "platform/FakeIpHelper.h"
#include "platform/IpHelper.h"

namespace {

TEST(EnvironmentPort, OnlyAPortNumberOverridesTheDefault) {
  const char* variable = "LW_TEST_PORT_VARIABLE";
  unsetenv(variable);
  EXPECT_EQ(PortFromEnvironment(variable), std::nullopt);
  // 0 and 65536 lie just outside the range 1 to 65535. "8100x" and " 8100" show that the whole
  // text must be digits, so a parser that skips leading spaces or ignores a tail would not do.
  for (const char* bad : {"", "abc", "0", "65536", "8100x", "-5", " 8100"}) {
    setenv(variable, bad, 1);
    EXPECT_EQ(PortFromEnvironment(variable), std::nullopt) << bad;
  }
  setenv(variable, "65535", 1);
  EXPECT_EQ(PortFromEnvironment(variable), 65535);
  unsetenv(variable);
}

TEST(ArpLookup, GetMacByArpGoesThroughTheCurrentHelper) {
  auto fake = std::make_unique<CFakeIpHelper>();
  fake->neighbours[inet_addr("192.168.1.1")] = {1, 2, 3, 4, 5, 6};
  // Borrowed for the counter; it is valid until the previous helper is put back at the end.
  CFakeIpHelper* raw = fake.get();
  auto previous = SetCurrentIpHelper(std::move(fake));
  // The nines are a marker that shows whether a failed lookup writes to the buffer.
  uint8_t mac[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(GetMacByArp(inet_addr("192.168.1.2"), mac));
  EXPECT_EQ(MacBytes(std::to_array(mac)), (MacBytes{9, 9, 9, 9, 9, 9}));  // untouched on failure
  EXPECT_TRUE(GetMacByArp(inet_addr("192.168.1.1"), mac));
  EXPECT_EQ(MacBytes(std::to_array(mac)), (MacBytes{1, 2, 3, 4, 5, 6}));
  // The failed lookup counts too, so both calls reached the helper.
  EXPECT_EQ(raw->arpRequests, 2);
  SetCurrentIpHelper(std::move(previous));
}

}  // namespace
