// The simple switch-mask editors' window-free core: the batching of request 272 and the confirmation questions.
#include "editors/simplerule/core/SimpleRuleRequests.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "editors/kit/core/ConfirmText.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "res/StringTable.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Checks two pieces of logic behind the switch-mask editors: packing a rule change for many
// machines into packets, and wording the confirmation question. The fixture fills a machine store,
// SetMachineSimpleRules hands finished packets to a callback, and the test decodes them again to
// count the fields in each. MachineIp supplies the addresses in both parts, so the addresses in
// the expected texts follow from its formula.
constexpr uint64_t Bit(int bit) { return uint64_t{1} << bit; }

uint32_t Ip(const std::string& text) { return *ParseIp(text); }
uint32_t MachineIp(int n) { return Ip("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)); }

// A store of group-0 machines and the composer the requests are built with.
class SimpleRuleRequestsTest : public ::testing::Test {
 protected:
  // The record is filled in completely before AddMachine, because the move leaves the local
  // pointer empty.
  void Add(uint32_t ip, uint8_t macEnd) {
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = ip;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macEnd};
    record->SetMac(mac);
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(0);
    manager.AddMachine(std::move(record));
  }

  CMachineManager manager;
  CRequestComposer composer;
};

TEST_F(SimpleRuleRequestsTest, MachineRulesGoOutInPacketsOf300) {
  std::vector<uint32_t> addresses;
  for (int n = 0; n < 601; ++n) {
    // The cast keeps the low 8 bits, so MAC ends repeat after 256 machines while the addresses
    // stay distinct. For n = 300 the end is 300 - 256 = 44, hex 2C.
    Add(MachineIp(n), static_cast<uint8_t>(n));
    addresses.push_back(MachineIp(n));
  }
  addresses.push_back(Ip("10.9.9.9"));  // not in the store: skipped
  struct Case {
    size_t machines;
    std::vector<size_t> packets;
  };
  // The last case passes the 601 stored machines and the unknown address. The unknown one takes up
  // no field, so the third packet holds 1 field and not 2.
  for (const Case& c : {Case{300, {300}}, Case{301, {300, 1}}, Case{600, {300, 300}}, Case{602, {300, 300, 1}}}) {
    SCOPED_TRACE(c.machines);
    std::vector<std::string> packets;
    const std::vector<uint32_t> checked(addresses.begin(), addresses.begin() + c.machines);
    EXPECT_EQ(SetMachineSimpleRules(
                  manager, composer, [&](std::string p) { packets.push_back(p); }, checked, Bit(0)),
              c.packets.size());
    ASSERT_EQ(packets.size(), c.packets.size());
    for (size_t i = 0; i < packets.size(); ++i) {
      const std::optional<DecodedPacket> decoded = Decode(packets[i]);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->header.m_dwType, static_cast<uint32_t>(MSG_SET_MACHINE_RULE));
      EXPECT_EQ(decoded->header.AccountWord(0), 0u);  // a direct pack: every header word 0
      EXPECT_EQ(decoded->header.m_dwService, 0u);
      EXPECT_EQ(decoded->fields.size(), c.packets[i]);
      for (const Field& field : decoded->fields) EXPECT_EQ(field.key, "srule");
    }
  }
  EXPECT_EQ(MachineRuleField(manager.FindMachineByIp(MachineIp(300))->m_mac, MachineIp(300), -2),
            "00:1A:2B:3C:4D:2C/10.1.1.51/-2");
}

TEST(SimpleRuleConfirmTest, AddressesFiveToALineAndAtMost152) {
  auto list = [](size_t count) {
    std::vector<uint32_t> addresses;
    for (size_t n = 0; n < count; ++n) addresses.push_back(MachineIp(static_cast<int>(n)));
    return MachineConfirmText(addresses);
  };
  const std::u16string head = LoadStr(181);
  EXPECT_EQ(list(5), head + u"10.1.0.1,10.1.0.2,10.1.0.3,10.1.0.4,10.1.0.5\r\n");
  // The fifth address of a line is followed by a line break instead of a comma; an unfinished line
  // keeps its trailing comma.
  EXPECT_EQ(list(6), head + u"10.1.0.1,10.1.0.2,10.1.0.3,10.1.0.4,10.1.0.5\r\n10.1.0.6,");
  const std::u16string many = list(200);
  EXPECT_TRUE(many.ends_with(u"10.1.0.150\r\n10.1.0.151,10.1.0.152,  ..."));
  EXPECT_EQ(many.find(u"10.1.0.153"), std::u16string::npos);
  EXPECT_FALSE(list(151).ends_with(u"..."));
  // The dots come with the 152nd address itself, even when no address is left out.
  EXPECT_TRUE(list(152).ends_with(u"10.1.0.152,  ..."));
}

}  // namespace
