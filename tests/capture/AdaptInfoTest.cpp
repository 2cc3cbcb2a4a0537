// The adapter-information record as the library completes it from the system's table, and the routing table's
// reader that gives the table its gateways.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "capture/AdaptInfo.h"
#include "capture/DriverRecords.h"

namespace {

// The title line that opens the routing table. The cases are put after it, since the parser skips
// the first line whatever it holds.
constexpr char kTitles[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(SystemAdapters, OnlyDefaultRoutesThatAreUpAndHaveAGatewayCount) {
  struct Case {
    const char* name;
    std::string lines;
    std::map<std::string, std::vector<uint32_t>> routes;
  };
  // The hexadecimal gateway column is expected as the same 32-bit number, without a byte swap. In
  // the flags, 1 means up and 2 means gateway, so only 0003 has both; 0002 and 0001 fail on one of
  // them.
  const Case cases[] = {
      {"default route", "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", {{"eth0", {0x0101A8C0}}}},
      {"two, the last without a line break",
       "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
       "eth0\t00000000\t0201A8C0\t0003\t0\t0\t200\t00000000\t0\t0\t0",
       {{"eth0", {0x0101A8C0, 0x0201A8C0}}}},
      {"not the default", "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", {}},
      {"down", "eth0\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", {}},
      {"no gateway flag", "eth0\t00000000\t0101A8C0\t0001\t0\t0\t100\t00000000\t0\t0\t0\n", {}},
      {"damaged", "eth0\tzz\n\n\t\t\n", {}},
      // A line longer than a fixed read buffer is one line: its tail is no route of its own.
      {"long line", "eth0\t0001A8C0\t00000000\t0001" + std::string(600, ' ') + "eth9 00000000 01020304 0003\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseDefaultRoutes(kTitles + c.lines), c.routes);
  }
  EXPECT_TRUE(ParseDefaultRoutes("eth0\t00000000\t0101A8C0\t0003\n").empty()) << "the first line holds the titles";
}

// A whole exchange buffer with the driver: the adapter record starts 4 bytes in.
struct Exchange {
  uint8_t bytes[kCapAdaptInfoIoSize] = {};
  ADAPTINFO& Info() { return *reinterpret_cast<ADAPTINFO*>(bytes + 4); }
};

// Two calls on one buffer: first the table has no adapter with the record's MAC, then a second
// table entry matches it.
TEST(AdaptInfo, TheCountNeverPassesFiveAndTheTableFillsAMatchingRecord) {
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  Exchange exchange;
  exchange.Info().dwIpCount = 1000;
  std::memcpy(exchange.Info().byMac, mac, 6);
  ADAPTINFO out;

  SystemAdapter other;
  other.addresses = {{1, 2}};
  EXPECT_FALSE(CompleteAdaptInfo(exchange.bytes, {other}, out));
  EXPECT_EQ(out.dwIpCount, 5u) << "the driver's count is cut to the arrays' size";

  SystemAdapter adapter;
  std::memcpy(adapter.mac, mac, 6);
  // Seven addresses for five places: the numbers end in 1 to 7, and the fifth, 0x0A000005, must be
  // the last one kept.
  for (uint32_t i = 1; i <= 7; ++i) adapter.addresses.emplace_back(0x0A000000 + i, 0x00FFFFFF);
  adapter.gateways = {0x0101A8C0};
  ASSERT_TRUE(CompleteAdaptInfo(exchange.bytes, {other, adapter}, out));
  EXPECT_EQ(out.dwIpCount, 5u);
  EXPECT_EQ(out.dwIp[4], 0x0A000005u);
  EXPECT_EQ(out.dwMask[0], 0x00FFFFFFu);
  EXPECT_EQ(out.dwGateway[0], 0x0101A8C0u);
}

}  // namespace
