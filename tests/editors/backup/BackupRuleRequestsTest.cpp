// The backup-rule editors' window-free core: which bits the two machine edits change, the batching of
// request 273 over the shared machine batch, the marks that keep queued replies from undoing the edits, and the
// full-page dialog's list of machines.
#include "editors/backup/core/BackupRuleRequests.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "editors/backup/core/BackupRuleBits.h"
#include "editors/simplerule/core/SimpleRuleRequests.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Calls the request functions behind the editors directly, with a machine store, a composer and a
// sender that keeps the packets. An edit merges its bits into each found machine's own mask, and
// the merged mask goes out as one field for that machine, split over packets of limited size. The
// tests compare the stored masks with the decoded fields, and ask the composer's edit marks
// whether a reply is older than an edit. The last test covers the text that lists machines for the
// full-page dialog.
constexpr uint64_t Bit(int bit) { return uint64_t{1} << bit; }
constexpr int64_t Mask(uint64_t bits) { return static_cast<int64_t>(bits); }
constexpr int64_t kDefault = CRule::kMachineBackupMask;

uint32_t MachineIp(int n) { return *ParseIp("10.2." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)); }

class BackupRuleRequestsTest : public ::testing::Test {
 protected:
  // Machines 0 .. count-1 of group 0, each with the given masks.
  std::vector<uint32_t> AddMachines(int count, int64_t backupMask = kDefault, int64_t switchMask = 0) {
    std::vector<uint32_t> addresses;
    for (int n = 0; n < count; ++n) {
      auto record = std::make_unique<CMachineItem>(&manager);
      record->m_dwIp = MachineIp(n);
      // Made from the machine's number rather than its address, so machine 0 ends in 00:00 while
      // its address ends in 0.1.
      const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
      record->SetMac(mac);
      record->m_pGlobalRule = manager.GetGlobalRule();
      record->m_pGroupRule = manager.GetGroupRule(0);
      record->GetOwnRule().m_nBackupMask = backupMask;
      record->GetOwnRule().m_nSwitchMask = switchMask;
      manager.AddMachine(std::move(record));
      addresses.push_back(MachineIp(n));
    }
    return addresses;
  }
  const CRule& Own(uint32_t address) { return manager.FindMachineByIp(address)->GetOwnRule(); }
  // Returns the sender the request functions write to. It refers to the fixture's members, and the
  // packet is reported to the edit marks before it is decoded. A failed ASSERT leaves only the
  // lambda: the test is marked as failed and runs on without that packet in sent.
  PacketSender Collect() {
    return [this](std::string packet) {
      composer.Edits().Sent(packet);  // as the command link numbers what it sends
      const std::optional<DecodedPacket> decoded = Decode(packet);
      ASSERT_TRUE(decoded);
      sent.push_back(*decoded);
    };
  }
  // Checks type and header words of each packet along the way and returns the number of machines
  // in each, in the order sent.
  std::vector<size_t> FieldCounts(uint32_t type) const {
    std::vector<size_t> counts;
    for (const DecodedPacket& packet : sent) {
      EXPECT_EQ(packet.header.m_dwType, type);
      EXPECT_EQ(packet.header.m_dwService, 0u);  // a direct pack: every header word 0
      EXPECT_EQ(packet.header.AccountWord(0), 0u);
      counts.push_back(packet.fields.size());
    }
    return counts;
  }

  CMachineManager manager;
  CRequestComposer composer;
  std::vector<DecodedPacket> sent;
};

TEST_F(BackupRuleRequestsTest, TheDefaultMaskAppliedUnchangedGoesOutAsItsSignedDecimal) {
  const std::vector<uint32_t> one = AddMachines(1);
  // Only bits with a box are passed, as they would be read from a page; the other bits have to
  // come from the stored mask.
  const uint64_t boxes = static_cast<uint64_t>(kDefault) & BoxedBits(BackupRuleLayout().boxes);
  EXPECT_EQ(SetMachineBackupRules(manager, composer, Collect(), one, boxes), 1u);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_SET_BACKUP_RULE));
  EXPECT_EQ(sent[0].fields, (FieldList{{"srule", "00:1A:2B:3C:00:00/10.2.0.1/1033426516727296056"}}));
  EXPECT_EQ(Own(one[0]).m_nBackupMask, kDefault);
}

TEST_F(BackupRuleRequestsTest, EachEditChangesItsOwnBitsOfTheBackupMaskOnly) {
  // Bits 1, 6 and 63 have no box in the machine editor and bit 40 has one. Bit 63 makes the mask
  // negative, so the packet must show a signed number: with bit 40 cleared it is
  // -9223372036854775742.
  const int64_t stored = Mask(Bit(1) | Bit(6) | Bit(40) | Bit(63));
  const std::vector<uint32_t> one = AddMachines(1, stored, -1);
  struct Case {
    const char* name;
    std::function<void()> apply;
    int64_t expected;
  };
  const Case cases[] = {
      // Every box cleared: bit 1 and the bits without a box stay.
      {"machine editor, nothing checked", [&] { SetMachineBackupRules(manager, composer, Collect(), one, 0); },
       Mask(Bit(1) | Bit(6) | Bit(63))},
      {"machine editor, box of bit 0 checked",
       [&] { SetMachineBackupRules(manager, composer, Collect(), one, Bit(0) | Bit(1)); },
       Mask(Bit(0) | Bit(1) | Bit(6) | Bit(63))},
      {"full page off", [&] { SetMachineFullPageBackup(manager, composer, Collect(), one, false); },
       Mask(Bit(6) | Bit(40) | Bit(63))},
      {"full page on", [&] { SetMachineFullPageBackup(manager, composer, Collect(), one, true); }, stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same mask, otherwise the bit 40 cleared by the first one would be
    // missing in the later ones. The last case sets a bit that is already set and still has to
    // send its packet.
    manager.FindMachineByIp(one[0])->GetOwnRule().m_nBackupMask = stored;
    sent.clear();
    c.apply();
    EXPECT_EQ(Own(one[0]).m_nBackupMask, c.expected);
    EXPECT_EQ(Own(one[0]).m_nSwitchMask, -1);  // the other mask is not touched
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*FindField("srule", sent[0].fields), "00:1A:2B:3C:00:00/10.2.0.1/" + std::to_string(c.expected));
  }
}

TEST_F(BackupRuleRequestsTest, MachinesGoOutInPacketsOf300AndMachinesGoneAreSkipped) {
  std::vector<uint32_t> addresses = AddMachines(601);
  // Put last, so the case of 602 checked addresses finds 601 machines and ends with a packet of
  // one field, not two.
  addresses.push_back(MachineIp(900));  // not in the store
  struct Case {
    size_t checked;  // the first ones of addresses
    std::vector<size_t> packets;
  };
  // The sizes lie around the limit: 300 and 600 must not be followed by an empty packet, and 301
  // must open a second one.
  for (const Case& c :
       {Case{200, {200}}, Case{300, {300}}, Case{301, {300, 1}}, Case{600, {300, 300}}, Case{602, {300, 300, 1}}}) {
    SCOPED_TRACE(c.checked);
    sent.clear();
    const std::vector<uint32_t> checked(addresses.begin(), addresses.begin() + c.checked);
    EXPECT_EQ(SetMachineBackupRules(manager, composer, Collect(), checked, 0), c.packets.size());
    EXPECT_EQ(FieldCounts(MSG_SET_BACKUP_RULE), c.packets);
  }
  sent.clear();
  // When no checked address is in the store, no packet is made at all and the count returned is 0.
  EXPECT_EQ(SetMachineBackupRules(manager, composer, Collect(), {MachineIp(900)}, 0), 0u);
  EXPECT_TRUE(sent.empty());
}

// Replies wait while a modal dialog is open: a machine list that arrived before the edit went out must not
// write the old masks back. The composer marks what each direct pack sets.
TEST_F(BackupRuleRequestsTest, EditsAreMarkedNewerThanTheRepliesBeforeThem) {
  const std::vector<uint32_t> machines = AddMachines(3);
  const std::vector<uint32_t> edited(machines.begin(), machines.begin() + 2);
  struct Case {
    const char* name;
    EditedPart part;
    std::function<void()> send;
  };
  // Both backup edits write the same mask and so share one mark, while the switch edit has its
  // own.
  const Case cases[] = {
      {"backup", EditedPart::kMachineBackupMask,
       [&] { SetMachineBackupRules(manager, composer, Collect(), edited, 0); }},
      {"full page", EditedPart::kMachineBackupMask,
       [&] { SetMachineFullPageBackup(manager, composer, Collect(), edited, true); }},
      {"switch", EditedPart::kMachineSwitchMask,
       [&] { SetMachineSimpleRules(manager, composer, Collect(), edited, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes a place in the sequence as a reply arriving now. It is taken anew in each case,
    // because the marks of the earlier cases stay in the composer and a reply that came after them
    // is not held to be older.
    const uint64_t before = composer.Edits().Arrive(0);
    c.send();
    const uint64_t after = composer.Edits().Arrive(0);
    for (uint32_t address : edited) {
      EXPECT_TRUE(composer.Edits().Predates(before, c.part, address));
      EXPECT_FALSE(composer.Edits().Predates(after, c.part, address));
    }
    // The third machine was in none of the edits, so even the early reply may still write its
    // mask.
    EXPECT_FALSE(composer.Edits().Predates(before, c.part, machines[2]));
  }
}

TEST(FullPageMachineListTest, FourToALineAndAtMost302) {
  auto list = [](int count) {
    std::vector<uint32_t> addresses;
    for (int n = 0; n < count; ++n) addresses.push_back(MachineIp(n));
    return FullPageMachineList(addresses);
  };
  EXPECT_EQ(list(0), u"");
  // Each address is followed by a comma and a blank, the last one included; every fourth is
  // followed by a line end instead.
  EXPECT_EQ(list(3), u"10.2.0.1, 10.2.0.2, 10.2.0.3, ");
  EXPECT_EQ(list(4), u"10.2.0.1, 10.2.0.2, 10.2.0.3, 10.2.0.4\r\n");
  EXPECT_EQ(list(5), u"10.2.0.1, 10.2.0.2, 10.2.0.3, 10.2.0.4\r\n10.2.0.5, ");
  // The 302nd address (10.2.1.52) is the last; no mark follows.
  EXPECT_TRUE(list(302).ends_with(u"10.2.1.50\r\n10.2.1.51, 10.2.1.52, "));
  // Addresses past the 302nd are dropped silently. 302 is 75 full lines and two more addresses,
  // which is why the text ends in a comma and a blank.
  EXPECT_EQ(list(400), list(302));
}

}  // namespace
