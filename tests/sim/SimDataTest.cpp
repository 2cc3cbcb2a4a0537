// The server stand-in without a network: reply splitting, the generated data set, edits that the loopback
// tests leave out, and the users file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "common/UserManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/PacketParser.h"
#include "link/RequestComposer.h"
#include "sim/DemoData.h"
#include "sim/SimData.h"
#include "sim/SimHandlers.h"
#include "sim/SplitPacker.h"
#include "sim/UsersFile.h"
#include "tests/support/FifoTrap.h"

using ::testing::ElementsAre;
using ::testing::SizeIs;
using Result = CSimHandlers::Result;

namespace {

// Text that is no address becomes 0, so a slip in a test shows up as a failed lookup and not as an
// exception.
uint32_t Ip(const char* dotted) { return ParseIp(dotted).value_or(0); }

struct Decoded {
  uint32_t type;
  FieldList fields;
};

// Every packet must fit the wire limit and be used up by a single Feed. A packet that gives no
// message fails the test and is left out, so callers check the count before they index the result.
std::vector<Decoded> DecodeAll(const std::vector<std::string>& packets) {
  std::vector<Decoded> decoded;
  CPacketParser parser;
  for (const auto& packet : packets) {
    EXPECT_LE(packet.size(), kPacketHeaderSize + kMaxWireBodyLength);
    std::vector<uint8_t> bytes(packet.begin(), packet.end());
    // Starting at 1 makes the check for 0 mean something: Feed has to set the value itself.
    size_t remaining = 1;
    EXPECT_FALSE(parser.Feed(bytes.data(), bytes.size(), remaining));
    EXPECT_EQ(remaining, 0u);
    Decoded one;
    const PacketHeader* header = parser.Pop(one.fields);
    EXPECT_TRUE(header);
    if (!header) continue;
    one.type = header->m_dwType;
    decoded.push_back(std::move(one));
  }
  return decoded;
}

// Bytes 1..255 at random hardly compress.
std::string Noise(std::mt19937& random, size_t length) {
  std::string text(length, '\0');
  for (char& c : text) c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
  return text;
}

// A split reply's packets, collected: items into packets of partType and a last packet of lastType.
void PackSplit(const FieldList& items, uint32_t partType, uint32_t lastType, std::vector<std::string>& out) {
  CRequestComposer composer;
  CSplitPacker packer(composer, partType, lastType, [&out](std::string&& packet) { out.push_back(std::move(packet)); });
  for (const Field& item : items) packer.Add(item);
  packer.Finish();
}

// Tests call the handlers directly, as a user with the right to set rules, on the demo data. Each
// test builds its own data set, so the edits of one don't reach the next.
class SimHandlersTest : public ::testing::Test {
 protected:
  SimHandlersTest() {
    FillDemoData(data_);
    AddBuiltInUsers(data_.Users());
    admin_.m_nUserId = 0;
    admin_.m_nOPGid = -1;
    admin_.m_bSetRule = 1;
  }
  // The replies to the sender come first in the list and those to the sessions after them, and the
  // list's earlier contents are replaced. Without a list the replies are dropped undecoded.
  Result Handle(uint32_t type, const FieldList& fields, std::vector<Decoded>* replies = nullptr) {
    CSimHandlers::Replies out;
    const Result result = handlers_.Handle(type, fields, admin_, out);
    if (replies) {
      *replies = DecodeAll(out.toSender);
      for (auto& reply : DecodeAll(out.toSessions)) replies->push_back(std::move(reply));
    }
    return result;
  }

  CSimData data_;
  CRequestComposer composer_;
  // handlers_ is built from data_ and composer_, so it has to stay declared after both.
  CSimHandlers handlers_{data_, composer_};
  CPurViewManager admin_;
};

TEST_F(SimHandlersTest, SplitListsKeepEveryFieldInOrderAndEndWithTheLastType) {
  std::mt19937 random(7);
  FieldList items;
  // 300 fields of 1000 bytes make 300000 bytes that compression can hardly shrink, so the list
  // must spread over several packets. The fixed seed gives the same text on each run.
  for (int i = 0; i < 300; ++i) AddStringField("xml", Noise(random, 1000), items);
  std::vector<std::string> packets;
  PackSplit(items, MSG_MACHINE_LIST_PART, MSG_MACHINE_LIST_LAST, packets);
  const auto decoded = DecodeAll(packets);
  ASSERT_GT(decoded.size(), 4u);
  FieldList joined;
  for (size_t i = 0; i < decoded.size(); ++i) {
    EXPECT_EQ(decoded[i].type, i + 1 == decoded.size() ? MSG_MACHINE_LIST_LAST : MSG_MACHINE_LIST_PART);
    joined.insert(joined.end(), decoded[i].fields.begin(), decoded[i].fields.end());
  }
  // Joining the packets and comparing whole lists catches a field that is lost, doubled or out of
  // order at a packet's edge.
  EXPECT_EQ(joined, items);

  packets.clear();
  // An empty list still sends one packet, of the last type and without fields; otherwise the
  // receiver would never learn that the list has ended.
  PackSplit({}, MSG_ONLINE_UPDATE, MSG_ONLINE_LIST, packets);
  const auto empty = DecodeAll(packets);
  ASSERT_THAT(empty, SizeIs(1));
  EXPECT_EQ(empty[0].type, MSG_ONLINE_LIST);
  EXPECT_TRUE(empty[0].fields.empty());
}

// The test works out the batches by itself from the budget and then compares them packet by
// packet. It has to follow the same size rule as CSplitPacker, so a change there needs the same
// change here.
TEST(SplitPackerTest, EveryPacketReachesTheSinkInOrderOnTheAddingThreadAndHoldsOneBatchOfTheBudget) {
  // No items, one batch, a few, and more batches than coders.
  for (const int count : {0, 30, 300, 4000}) {
    SCOPED_TRACE(count);
    FieldList items;
    for (int i = 0; i < count; ++i) {
      AddStringField("xml", "<CMachineControl MI=\"10.0." + std::to_string(i) + std::string(900, 'x') + "\"/>", items);
    }
    // The batches the budget gives, filled in order.
    std::vector<FieldList> batches(1);
    size_t size = 0;
    for (const Field& item : items) {
      // Item 7 has a key of 3 bytes and a value of 930, so it counts as 935. The sizes are taken
      // before any compression.
      const size_t piece = item.key.size() + item.value.size() + 2;
      // The check for an empty batch lets an item in alone even if it exceeds the budget, so no
      // empty batch comes before it. With no items the single empty batch stands for the closing
      // packet.
      if (!batches.back().empty() && size + piece > CSplitPacker::kPacketBudget) {
        batches.emplace_back();
        size = 0;
      }
      batches.back().push_back(item);
      size += piece;
    }
    CRequestComposer composer;
    std::vector<std::string> packets;
    bool elsewhere = false;
    const std::thread::id adding = std::this_thread::get_id();
    {
      // The inner scope destroys the packer before the packets are looked at, so nothing of it is
      // still at work by then.
      CSplitPacker packer(composer, MSG_MACHINE_LIST_PART, MSG_MACHINE_LIST_LAST, [&](std::string&& packet) {
        // The flag stays set once any packet comes from another thread, so one check after the run
        // covers them all.
        elsewhere |= std::this_thread::get_id() != adding;
        packets.push_back(std::move(packet));
      });
      for (const Field& item : items) packer.Add(item);
      packer.Finish();
    }
    EXPECT_FALSE(elsewhere);
    const auto decoded = DecodeAll(packets);
    // An ASSERT, since the loop below uses the same index for both lists.
    ASSERT_EQ(decoded.size(), batches.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
      EXPECT_EQ(decoded[i].type, i + 1 == decoded.size() ? MSG_MACHINE_LIST_LAST : MSG_MACHINE_LIST_PART);
      EXPECT_EQ(decoded[i].fields, batches[i]) << i;
    }
  }
}

// 70000 bytes of noise stay too large for a packet even when compressed. The field is dropped
// without taking the list down: the one before it arrives, and so does the closing type.
TEST_F(SimHandlersTest, AFieldNoPacketCanHoldIsLeftOutAndTheListStillEnds) {
  std::mt19937 random(11);
  FieldList items;
  AddStringField("onlist", "first", items);
  AddStringField("onlist", Noise(random, 70000), items);
  std::vector<std::string> packets;
  PackSplit(items, MSG_ONLINE_UPDATE, MSG_ONLINE_LIST, packets);
  auto decoded = DecodeAll(packets);
  ASSERT_FALSE(decoded.empty());
  EXPECT_EQ(decoded.back().type, MSG_ONLINE_LIST);
  FieldList joined;
  for (const auto& one : decoded) joined.insert(joined.end(), one.fields.begin(), one.fields.end());
  ASSERT_THAT(joined, SizeIs(1));
  EXPECT_EQ(joined[0].value, "first");
}

TEST(SimDataSetTest, GeneratedSetsSpreadOverAtMost99Groups) {
  struct Case {
    int machines;
    int groups;
  };
  // No machines still leave one group, and 150 need two. At 100 to a group 10000 would ask for 100
  // groups, so this case meets the limit of 99.
  for (const auto& c : {Case{0, 1}, Case{150, 2}, Case{10000, 99}}) {
    SCOPED_TRACE(c.machines);
    CSimData data;
    FillGeneratedData(data, c.machines);
    const auto machines = data.ActiveMachines();
    EXPECT_THAT(machines, SizeIs(c.machines));
    int used = 0;
    // The comparison gives 0 or 1, so the sum is the number of groups in use among the indices 0
    // to 99.
    for (int32_t group = 0; group < 100; ++group) used += data.Store().GetGroupRule(group)->m_nUsed == 1;
    EXPECT_EQ(used, c.groups);
    std::set<uint64_t> macs;
    for (const CMachineItem* machine : machines) {
      macs.insert(machine->MacKey());
      EXPECT_TRUE(data.UsedGroup(machine->m_nGroup));
    }
    // A set keeps each key once, so equal sizes mean that no two machines share a MAC address.
    EXPECT_EQ(macs.size(), machines.size());
  }
}

// With 9900 machines every group is taken and FreeGroupIndex gives -1. The refusal still counts as
// handled: the sender gets an error packet, and the other sessions hear nothing because nothing
// changed.
TEST(SimDataSetTest, AddingAGroupWhenAll99AreUsedIsRefused) {
  CSimData data;
  FillGeneratedData(data, 9900);
  EXPECT_EQ(data.FreeGroupIndex(), -1);
  CRequestComposer composer;
  CSimHandlers handlers(data, composer);
  CPurViewManager admin;
  admin.m_nUserId = 0;
  admin.m_bSetRule = 1;
  CSimHandlers::Replies replies;
  FieldList fields;
  AddStringField("gname", "full", fields);
  EXPECT_EQ(handlers.Handle(MSG_ADD_GROUP, fields, admin, replies), Result::kHandled);
  const auto decoded = DecodeAll(replies.toSender);
  ASSERT_THAT(decoded, SizeIs(1));
  EXPECT_EQ(decoded[0].type, MSG_ERROR_20);
  EXPECT_TRUE(replies.toSessions.empty());
}

TEST_F(SimHandlersTest, RuleEditsReachTheirRuleSets) {
  FieldList flux;
  // After the address and the MAC comes the slot number, 8, and then the nine values of the slot
  // in the order of the comparison below.
  AddStringField("flv", "192.168.1.40/00:1E:4F:02:00:28/8/1/2/300/600/1/120/50/60/9", flux);
  AddStringField("flv", "192.168.1.41/00:1E:4F:02:01:29/8/1/2", flux);  // too few values
  EXPECT_EQ(Handle(MSG_SET_FLUX_RULE, flux), Result::kHandled);
  const auto& slot = data_.FindActiveByIp(Ip("192.168.1.40"))->GetOwnRule().GetBandWidth().GetSlot(8);
  EXPECT_EQ(slot, (CBandWidthManager::Slot{1, 2, 300, 600, 1, 120, 50, 60, 9}));
  // The short text is skipped alone: its slot keeps the default values, while the good text in the
  // same message took effect.
  EXPECT_EQ(data_.FindActiveByIp(Ip("192.168.1.41"))->GetOwnRule().GetBandWidth().GetSlot(8),
            CBandWidthManager::Slot{});

  FieldList backup;
  // Here the MAC comes before the address, the other way round from the flux text above.
  AddStringField("srule", "00:1E:4F:02:00:28/192.168.1.40/1234", backup);
  EXPECT_EQ(Handle(MSG_SET_BACKUP_RULE, backup), Result::kHandled);
  EXPECT_EQ(data_.FindActiveByIp(Ip("192.168.1.40"))->GetOwnRule().m_nBackupMask, 1234);

  CContentFilterManager filters;
  filters.GetCategory(4).m_byOption = 1;
  filters.GetCategory(4).words.Add("chatroom");
  FieldList filter;
  // The message carries one category for one group, so the check looks at category 4 of group 2.
  AddIntField("gid", 2, filter);
  AddXmlField(*filters.ItemToXml(4), filter);
  EXPECT_EQ(Handle(MSG_SET_CONTENT_FILTER, filter), Result::kHandled);
  EXPECT_TRUE(data_.Store().GetGroupRule(2)->GetContentFilters()->GetCategory(4).words.Contains("chatroom"));

  FieldList simple;
  AddIntField("rtype", 50, simple);
  // With all bits set in rid the edit reaches the global rule, as the check below shows. The
  // negative value must come through the 64-bit field with its sign.
  AddIpField("rid", 0xFFFFFFFFu, simple);
  AddInt64Field("rvalue", -5, simple);
  EXPECT_EQ(Handle(MSG_SET_SIMPLE_RULE, simple), Result::kHandled);
  EXPECT_EQ(data_.Store().GetGlobalRule()->m_nSwitchMask, -5);

  // The earlier edits left -5 in the switch mask and 1234 in the backup mask, so the reset is
  // visible in both. The backup mask goes back to its own cleared value, the switch mask to 0.
  EXPECT_EQ(Handle(MSG_RESTORE_FACTORY_RULES, {}), Result::kHandled);
  EXPECT_EQ(data_.Store().GetGlobalRule()->GetAdvRules()->Count(), 0u);
  EXPECT_EQ(data_.Store().GetGlobalRule()->m_nSwitchMask, 0);
  EXPECT_EQ(data_.Store().GetNeverBlocked().Count(), 0u);
  EXPECT_EQ(data_.FindActiveByIp(Ip("192.168.1.40"))->GetOwnRule().m_nBackupMask, CRule::kClearedBackupMask);
  EXPECT_GT(data_.Store().GetWordLibraries().ForLibType(3)->Count(), 0u) << "libraries survive";
}

// Each edit is checked in the store itself, not by its result alone, and the allowed address is
// removed again to show both directions.
TEST_F(SimHandlersTest, AddressesLibrariesAndIdleRangesChange) {
  FieldList ip;
  AddIpField("ip", Ip("10.1.1.1"), ip);
  EXPECT_EQ(Handle(MSG_ADD_ALLOWED_IP, ip), Result::kHandled);
  EXPECT_TRUE(data_.Store().GetNeverBlocked().Contains(Ip("10.1.1.1")));
  EXPECT_EQ(Handle(MSG_REMOVE_ALLOWED_IP, ip), Result::kHandled);
  EXPECT_FALSE(data_.Store().GetNeverBlocked().Contains(Ip("10.1.1.1")));

  FieldList word;
  AddIntField("libtype", 9, word);
  AddStringField("kvalue", "intranet.example", word);
  EXPECT_EQ(Handle(MSG_ADD_LIBRARY_WORD, word), Result::kHandled);
  EXPECT_TRUE(data_.Store().GetWordLibraries().ForLibType(9)->Contains("intranet.example"));
  FieldList slash;
  AddIntField("libtype", 9, slash);
  AddStringField("kvalue", "a/b", slash);
  EXPECT_EQ(Handle(MSG_ADD_LIBRARY_WORD, slash), Result::kIgnored) << "a '/' would split the word";

  CIPSectManager idle;
  idle.Add(Ip("172.16.0.1"), Ip("172.16.0.9"));
  FieldList ranges;
  AddXmlField(*idle.ToXml(), ranges);
  EXPECT_EQ(Handle(MSG_IDLE_RANGES, ranges), Result::kHandled);
  // A count of exactly 1 shows that the ranges sent stand alone afterwards, with none left from
  // before.
  EXPECT_EQ(data_.Store().GetIdleRanges().Count(), 1u);
  EXPECT_TRUE(data_.Store().GetIdleRanges().Contains(Ip("172.16.0.1")));

  FieldList range;
  AddIpField("stip", Ip("192.168.1.40"), range);
  AddIpField("eip", Ip("192.168.1.42"), range);
  AddIntField("gid", 4, range);
  EXPECT_EQ(Handle(MSG_ADD_IP_RANGE, range), Result::kHandled);
  // 41 lies between the two ends and moves to group 4. 43 is one past the upper end and keeps
  // group 2.
  EXPECT_EQ(data_.FindActiveByIp(Ip("192.168.1.41"))->m_nGroup, 4);
  EXPECT_EQ(data_.FindActiveByIp(Ip("192.168.1.43"))->m_nGroup, 2);
}

// Machine texts are split at '/', so a slash in a name would push the later values one place on.
// The handlers store '_' instead, both when a machine is added and when it is renamed.
TEST_F(SimHandlersTest, NamesWithSeparatorsCannotShiftTheFieldsOfTheMachineTexts) {
  FieldList add;
  AddIpField("ip", Ip("192.168.1.99"), add);
  AddStringField("mac", "00:11:22:33:44:55", add);
  AddStringField("host", "evil/name", add);
  AddIntField("gid", 3, add);
  std::vector<Decoded> replies;
  EXPECT_EQ(Handle(MSG_ADD_MACHINE, add, &replies), Result::kHandled);
  ASSERT_THAT(replies, SizeIs(1));
  EXPECT_EQ(replies[0].type, MSG_MACHINE_INFO);
  EXPECT_EQ(*FindField("host", replies[0].fields), "evil_name");

  FieldList modify;
  AddIntField("rtype", 1, modify);
  AddIpField("ip", Ip("192.168.1.99"), modify);
  AddIpField("bip", Ip("192.168.1.99"), modify);
  AddStringField("mac", "00:11:22:33:44:55", modify);
  AddStringField("uhost", "a/b/c", modify);
  EXPECT_EQ(Handle(MSG_MODIFY_MACHINE, modify), Result::kHandled);
  EXPECT_EQ(data_.FindActiveByIp(Ip("192.168.1.99"))->GetMarkName(), "a_b_c");

  FieldList unknown = modify;
  // The fields are changed by position: rtype is 0, ip 1, bip 2 and mac 3. A new field put in
  // front of these in modify would make the test alter the wrong ones.
  unknown[1].value = "192.168.9.9";
  unknown[3].value = "00:00:00:00:00:01";
  // No machine has this address and MAC, and the answer is an error packet although the result is
  // still kHandled.
  EXPECT_EQ(Handle(MSG_MODIFY_MACHINE, unknown, &replies), Result::kHandled);
  ASSERT_THAT(replies, SizeIs(1));
  EXPECT_EQ(replies[0].type, MSG_ERROR_24);
}

// The path holds the seed and the fixture's address to keep it apart from other files in the
// shared temporary folder. Nothing is created in SetUp; each test puts there what it needs, and
// removing a path that does not exist is no error.
class UsersFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("lw-sim-users-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(reinterpret_cast<uintptr_t>(this)));
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

// The users are written with the default key, read back, and then refused three times: for another
// key, for a shortened file and for a missing one.
TEST_F(UsersFileTest, TheWrittenUsersReadBackOnlyWithTheSameKey) {
  CUserManager written;
  AddBuiltInUsers(written);
  ASSERT_TRUE(written.WriteFile(path_.u16string()));

  CUserManager read;
  ASSERT_TRUE(ReadUsersFile(path_.string(), CUserManager::kDefaultUsersFileKey, read));
  ASSERT_EQ(read.GetCount(), 3u);
  std::shared_ptr<CPurViewManager> manager;
  ASSERT_TRUE(read.FindByName("manager1", manager));
  EXPECT_EQ(manager->GetPassword(), PasswordDigest("group1pass"));
  EXPECT_EQ(manager->m_nOPGid, 1);
  EXPECT_EQ(read.m_nUserId, 2);

  CUserManager other;
  EXPECT_FALSE(ReadUsersFile(path_.string(), "AnotherKey!!", other));
  // A failed read must leave the manager empty, with no users taken from text decoded with the
  // wrong key.
  EXPECT_EQ(other.GetCount(), 0u);

  // The right key is used again from here on, so only the eight missing bytes can be the reason
  // for the refusal.
  std::filesystem::resize_file(path_, std::filesystem::file_size(path_) - 8);
  EXPECT_FALSE(ReadUsersFile(path_.string(), CUserManager::kDefaultUsersFileKey, other));
  EXPECT_FALSE(ReadUsersFile((path_.string() + ".missing"), CUserManager::kDefaultUsersFileKey, other));
}

// Opening a FIFO to read normally blocks until someone opens it to write, which would hang the
// program at its start of reading. The trap tells afterwards, through Release, whether the read
// had to wait.
TEST_F(UsersFileTest, AFifoInTheFilesPlaceIsRefusedWithoutWaitingForAWriter) {
  FifoTrap trap(path_);
  ASSERT_TRUE(trap.Made());
  CUserManager read;
  EXPECT_FALSE(ReadUsersFile(path_.string(), CUserManager::kDefaultUsersFileKey, read));
  EXPECT_FALSE(trap.Release()) << "the read waited on the FIFO";
}

}  // namespace
