// The bandwidth editor's window-free core: the kind and caption of a dialog, the action check, the "flv"
// field, and the slot written into each checked machine and sent in requests 262 of at most 300 fields.
#include "editors/bandwidth/core/FluxRuleEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

using Slot = CBandWidthManager::Slot;

// The parse result is dereferenced unchecked, so the text must be a valid address.
uint32_t Ip(const std::string& text) { return *ParseIp(text); }
uint32_t MachineIp(int n) { return Ip("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)); }

TEST(FluxRuleKindTest, AKindOutsideTheSixteenEditsKindZero) {
  // 15 is the last kind with a slot of its own; 16 and -1 step just outside on either side and
  // fall back to 0. Captions run on from 254 with the kind that is edited, so kind 5 gives 259 and
  // kind 15 gives 269, while kind 16 gives 254 again.
  for (const auto& [kind, edited] : {std::pair{0, 0}, {5, 5}, {15, 15}, {16, 0}, {-1, 0}}) {
    EXPECT_EQ(FluxKindOf(kind), edited) << kind;
    EXPECT_EQ(FluxCaptionId(kind), static_cast<uint32_t>(254 + edited)) << kind;
  }
}

TEST(FluxRuleCheckTest, AnActiveLimitNeedsAnAction) {
  struct Case {
    const char* name;
    int32_t enabled;
    int32_t period;
    uint8_t action;
    bool refused;
  };
  // Either switch, the control or a period, is enough to call for an action. The action counts by
  // its bits 1 (block) and 8 (alarm), not by being nonzero: 0x06 holds neither and is refused like
  // 0.
  const Case cases[] = {
      {"control on without an action", 1, 0, 0, true},
      {"control on, block only", 1, 0, 1, false},
      {"control on, alarm only", 1, 0, 8, false},
      {"a week's period without an action", 0, 2, 0, true},
      {"a period with bits that are no action", 0, 3, 0x06, true},
      {"nothing limited, no action", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The limits keep their default amounts in these cases, so the outcome rests on the three
    // fields set here. The default action is 8, which is why the action has to be set even where
    // it is 0.
    Slot slot;
    slot.m_nEnabled = c.enabled;
    slot.m_nPeriod = c.period;
    slot.m_byAction = c.action;
    EXPECT_EQ(CheckFluxActions(slot), c.refused ? 270u : 0u) << c.name;
  }
}

class FluxRuleEditsTest : public ::testing::Test {
 protected:
  // The manager takes ownership of the record, and the returned pointer stays usable for as long
  // as the manager keeps the machine. The rule pointers lead into the same manager, so a machine
  // must not be moved to another one.
  CMachineItem* Add(uint32_t ip, const uint8_t mac[6]) {
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = ip;
    record->SetMac(mac);
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(0);
    return manager.AddMachine(std::move(record));
  }
  PacketSender Sender() {
    // Packets are decoded as they are sent, so a test can compare type, header and fields instead
    // of bytes. The lambda holds the fixture's this and must not be used after the test has ended.
    return [this](std::string packet) { sent.push_back(*Decode(packet)); };
  }

  CMachineManager manager;
  CRequestComposer composer;
  std::vector<DecodedPacket> sent;
};

TEST_F(FluxRuleEditsTest, TheDefaultSlotOfOneMachine) {
  const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  CMachineItem* machine = Add(Ip("192.168.0.5"), mac);
  // Starts from zeros, so that finding Slot{} in slot 5 afterwards can come from the call alone,
  // and the zeros still in slot 4 show that the other kind was left as it was.
  machine->GetOwnRule().GetBandWidth().Zero();
  EXPECT_EQ(SetMachineFluxRules(manager, composer, Sender(), {Ip("192.168.0.5")}, 5, Slot{}), 1u);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_SET_FLUX_RULE));
  // The value is the address, the MAC and the kind, then the nine slot values in the order of
  // Slot's initializer: control 0 comes first and action 8 last.
  EXPECT_EQ(sent[0].fields, (FieldList{{"flv", "192.168.0.5/00:11:22:33:44:55/5/0/1/2000/4000/0/300/100/300/8"}}));
  EXPECT_EQ(machine->GetOwnRule().GetBandWidth().GetSlot(5), Slot{});
  EXPECT_EQ(machine->GetOwnRule().GetBandWidth().GetSlot(4), (Slot{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FluxRuleEditsTest, MachinesGoOutThreeHundredToAPacketAndGoneOnesAreSkipped) {
  std::vector<uint32_t> addresses;
  // One machine more than a packet holds, so the last one has to open a second packet.
  for (int n = 0; n < 301; ++n) {
    // The low two bytes carry n, which makes each MAC distinct and easy to trace: n = 300 is
    // 0x012C and ends in 01:2C.
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    Add(MachineIp(n), mac);
    addresses.push_back(MachineIp(n));
    // Placed second in the list, so a skipped address that still used up a place would shift the
    // fields checked below.
    if (n == 0) addresses.push_back(Ip("10.9.9.9"));  // not in the store
  }
  const Slot slot{1, 2, 300, 400, 3, 50, 60, 70, 1};
  // The result counts the requests sent, not the machines written: 302 addresses, 301 of them
  // found, make 2 packets.
  EXPECT_EQ(SetMachineFluxRules(manager, composer, Sender(), addresses, 16, slot), 2u);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].fields.size(), 300u);
  EXPECT_EQ(sent[1].fields.size(), 1u);
  for (const DecodedPacket& packet : sent) {
    EXPECT_EQ(packet.header.m_dwType, static_cast<uint32_t>(MSG_SET_FLUX_RULE));
    EXPECT_EQ(packet.header.AccountWord(0), 0u);  // a direct pack: every header word 0
    EXPECT_EQ(packet.header.AccountWord(1), 0u);
    EXPECT_EQ(packet.header.m_dwService, 0u);
  }
  // Field 1 belongs to machine 1 although the unknown address stood before it. The kind is written
  // as 0, the one really edited, and not as the 16 passed in.
  EXPECT_EQ(sent[0].fields[1].value, "10.1.0.2/00:1A:2B:3C:00:01/0/1/2/300/400/3/50/60/70/1");
  EXPECT_EQ(sent[1].fields[0].value, "10.1.1.51/00:1A:2B:3C:01:2C/0/1/2/300/400/3/50/60/70/1");
  // Kind 16 wrote kind 0 of every machine; only the first machine's counters of the kind restarted.
  EXPECT_EQ(manager.FindMachineByIp(MachineIp(300))->GetOwnRule().GetBandWidth().GetSlot(0), slot);
  EXPECT_NE(manager.FindMachineByIp(MachineIp(0))->GetOwnRule().GetBandWidth().GetCounter(0, 0).m_dwStartTick, 0u);
  EXPECT_EQ(manager.FindMachineByIp(MachineIp(1))->GetOwnRule().GetBandWidth().GetCounter(0, 0).m_dwStartTick, 0u);
}

}  // namespace
