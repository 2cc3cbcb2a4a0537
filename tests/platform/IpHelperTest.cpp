// The IP helper over this system: the neighbour and routing tables, and this machine's adapters.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>

#include "common/AtomicFile.h"
#include "platform/FakeIpHelper.h"
#include "platform/IpHelper.h"

namespace {

using namespace std::chrono_literals;

// Checks the table parsers and CSystemIpHelper against fixture copies of the neighbour and routing
// tables, so the expected answers don't depend on the machine. The last test instead reads this
// machine's real adapters and asks for the MAC of their own addresses. The helper's third argument
// is how long a lookup may wait.
const std::string kFixtures = LW_PLATFORM_FIXTURES;

uint32_t Ip(const char* text) { return inet_addr(text); }

TEST(IpHelper, ReadsCompleteEntriesOfTheNeighbourTable) {
  struct Case {
    const char* address;
    std::optional<MacBytes> mac;
  };
  const Case cases[] = {
      {"192.168.1.1", MacBytes{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
      {"10.0.0.7", MacBytes{0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x0f}},  // permanent entry
      {"192.168.1.30", MacBytes{0x02, 0, 0, 0, 0, 0x30}},          // the complete one of two
      {"192.168.1.20", std::nullopt},                              // still incomplete
      {"10.0.0.8", std::nullopt},                                  // MAC cut short
      {"10.0.0.9", std::nullopt},                                  // columns missing
      {"10.9.9.9", std::nullopt},                                  // absent
  };
  // With no waiting time, the four cases without a MAC come back at once.
  CSystemIpHelper helper(kFixtures + "/arp", kFixtures + "/route", 0ms);
  const std::string table = ReadWholeFile(kFixtures + "/arp").value();
  for (const auto& c : cases) {
    EXPECT_EQ(FindArpEntry(table, Ip(c.address)), c.mac) << c.address;
    EXPECT_EQ(helper.SendArp(Ip(c.address)), c.mac) << c.address;
  }
  EXPECT_FALSE(FindArpEntry("", Ip("192.168.1.1")));
}

TEST(IpHelper, RefusesAddressesThatNoArpCanAnswer) {
  // The wait is long on purpose: one address that went through it would break the one-second limit
  // below.
  CSystemIpHelper helper(kFixtures + "/arp", kFixtures + "/route", 5000ms);
  const auto start = std::chrono::steady_clock::now();
  for (const char* address : {"0.0.0.0", "255.255.255.255", "127.0.0.1", "224.0.0.1"}) {
    EXPECT_FALSE(helper.SendArp(Ip(address))) << address;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);  // refused without waiting
}

TEST(IpHelper, ReadsDefaultGatewaysOfTheRoutingTable) {
  const auto gateways = ParseDefaultGateways(ReadWholeFile(kFixtures + "/route").value());
  const std::vector<std::pair<std::string, uint32_t>> expected = {{"eth0", Ip("192.168.1.1")},
                                                                  {"eth2", Ip("192.168.0.254")}};
  // Vector equality also fixes the order and the interface names, and fails on an additional
  // route.
  EXPECT_EQ(gateways, expected);
}

TEST(IpHelper, ListsThisMachinesAdaptersWithoutLoopback) {
  CSystemIpHelper helper(kFixtures + "/arp", kFixtures + "/route", 0ms);
  for (const auto& adapter : helper.GetAdapters()) {
    EXPECT_NE(adapter.name, "lo");
    for (const auto& own : adapter.addresses) {
      EXPECT_NE(own.address, Ip("127.0.0.1"));
      // An adapter entry may hold the address 0, which SendArp refuses as tested above, so it is
      // skipped.
      if (own.address != 0) {
        EXPECT_EQ(helper.SendArp(own.address), adapter.mac) << adapter.name;  // an own address
      }
    }
  }
}

}  // namespace
