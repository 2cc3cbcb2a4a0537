// The query dialogs below their windows: the service masks of their boxes and the condition builder with the
// console user's log-reading right.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "logs/query/core/QueryCondition.h"
#include "logs/query/core/QueryServices.h"
#include "logs/records/LogFilter.h"
#include "res/ids/SharedIds.h"

namespace {

// BuildCondition sets this bit to query all machines and clears it when the user or the input does
// not allow that.
constexpr uint64_t kBit63 = uint64_t{1} << 63;
uint32_t Ip(const char* text) { return *ParseIp(text); }

// Without 1089 the log query ignores the single service boxes: 1090 and 1093 still give 0x37FFFF.
// With 1089 only the chosen services count, so 1093 gives bit 38 besides 0xF000. Box 1104 adds bit
// 62 to the log query, but the flux query stays at 0 whatever is checked.
TEST(QueryServices, EachDialogsBoxesGiveTheirBits) {
  const struct {
    const char* what;
    QueryKind kind;
    std::set<int> checked;
    uint64_t mask;
  } cases[] = {
      {"log query, services not specified", QueryKind::kLog, {1090, 1093}, 0x37FFFF},
      {"the same, only blocked", QueryKind::kLog, {1104}, 0x37FFFF | (uint64_t{1} << 62)},
      {"log query, only FTP downloads", QueryKind::kLog, {1089, 1093}, (uint64_t{1} << 38) | 0xF000},
      {"log query, sending mail", QueryKind::kLog, {1089, 1097}, (uint64_t{1} << 48) | (uint64_t{1} << 50) | 0xF000},
      {"chat query, not specified", QueryKind::kChat, {}, 0x7E0F3C0},
      {"full-page query", QueryKind::kWebPage, {}, 0x10000F000},
      {"mail query", QueryKind::kMail, {1097, 1403}, (uint64_t{1} << 4) | (uint64_t{1} << 35) | 0xF000},
      {"alarm query: no protocol bits", QueryKind::kWarn, {1415, 1421}, (uint64_t{1} << 2) | (uint64_t{1} << 17)},
      {"flux query: nothing", QueryKind::kFlux, {1089, 1104}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceMask(c.kind, c.checked), c.mask) << c.what;
}

TEST(QueryConditionKeywords, EmptyPiecesAreDropped) {
  // The text is split at the colon and put into lower case. "QQ:" gives "QQ" and an empty piece,
  // and only "qq" is left.
  EXPECT_EQ(KeywordsOf(u"QQ:"), std::vector<std::string>{"qq"});
  EXPECT_EQ(KeywordsOf(u":"), std::vector<std::string>{});
  // Keywords are kept in the ANSI encoding, so the expected Chinese text is converted before it is
  // compared.
  EXPECT_EQ(KeywordsOf(u"Ab::报价"), (std::vector<std::string>{"ab", ToAnsi(u"报价")}));
}

// Holds two machines in group 3, whose names differ only in case, and one in group 4. The
// condition belongs to the fixture and is used again by each Build in a test, so whatever a build
// fails to clear shows up in the next check.
class BuildConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.CreateDefaultGroups();
    Add("10.0.3.1", 1, 3, "front");
    Add("10.0.3.2", 2, 3, "FRONT");
    Add("10.0.4.1", 3, 4, "back");
    // A group of -1 stands for a user who is not limited to one group.
    SetRights(1, -1);
  }
  void Add(const char* ip, uint8_t mac, int32_t group, const char* name) {
    auto record = std::make_unique<CMachineItem>(&store);
    record->m_dwIp = Ip(ip);
    const uint8_t bytes[6] = {0, 0x11, 0x22, 0x33, 0x44, mac};
    record->SetMac(bytes);
    record->SetMachineName(name);
    record->m_nGroup = group;
    record->m_pGlobalRule = store.GetGlobalRule();
    record->m_pGroupRule = store.GetGroupRule(group);
    store.AddMachine(std::move(record));
  }
  // The lookup is dereferenced without a check, so the address must be one that SetUp added.
  uint64_t MacOf(const char* ip) { return MacToKey(store.FindMachineByIp(Ip(ip))->m_mac); }
  void SetRights(int32_t readLog, int32_t group) {
    store.GetPurView()->m_bReadLog = readLog;
    store.GetPurView()->m_nOPGid = group;
  }
  // The tree with every machine checked and the root fully checked.
  QueryInput WholeTree(QueryInput::By by, std::u16string text = {}) {
    // Fills both the addresses and the hardware addresses, so the same input serves whichever kind
    // of query is asked for.
    QueryInput input;
    input.by = by;
    input.text = std::move(text);
    for (const char* ip : {"10.0.3.1", "10.0.3.2", "10.0.4.1"}) {
      input.checkedIps.insert(Ip(ip));
      input.checkedMacs.insert(MacOf(ip));
    }
    input.rootChecked = true;
    return input;
  }
  // Clears the box ids of the previous build but leaves the condition as it is. Emptying its sets
  // is the job of BuildCondition.
  bool Build(const QueryInput& input) {
    boxes.clear();
    return BuildCondition(input, store, condition, boxes);
  }
  // Copies the addresses into an ordered set, so they can be compared with the expected sets.
  std::set<uint32_t> Ips() const { return {condition.ips.begin(), condition.ips.end()}; }

  CMachineManager store;
  LogCondition condition;
  std::vector<uint32_t> boxes;
};

TEST_F(BuildConditionTest, AMalformedMacIsReportedAndTheCheckedMachinesAreStillQueried) {
  QueryInput input;
  input.by = QueryInput::kByMac;
  input.text = u"00:11:22:33:44:0";  // 16 characters
  // The typed address is one character short of 17 and adds nothing, so the two checked machines
  // are all that is queried, and the build succeeds in spite of the box.
  input.checkedMacs = {MacOf("10.0.3.1"), MacOf("10.0.4.1")};
  EXPECT_TRUE(Build(input));
  EXPECT_EQ(boxes, std::vector<uint32_t>{ids::IDS_BAD_MAC});
  EXPECT_EQ(condition.kind, LogCondition::kByMac);
  EXPECT_EQ(condition.macs, (std::unordered_set<uint64_t>{MacOf("10.0.3.1"), MacOf("10.0.4.1")}));
  EXPECT_TRUE(condition.ips.empty());
}

TEST_F(BuildConditionTest, AUserOfOneGroupNeverQueriesAllMachinesNorOtherGroups) {
  SetRights(1, 3);
  // Bit 63 is set beforehand to show that the build removes it although the root is checked. The
  // other bit must survive, which leaves 1.
  condition.serviceMask = kBit63 | 1;
  EXPECT_TRUE(Build(WholeTree(QueryInput::kByIp)));
  EXPECT_EQ(condition.serviceMask, 1u);
  // All three machines were checked; the one in group 4 is dropped without a box because others
  // remain.
  EXPECT_EQ(Ips(), (std::set<uint32_t>{Ip("10.0.3.1"), Ip("10.0.3.2")}));

  QueryInput others;
  others.checkedIps = {Ip("10.0.4.1")};
  others.rootChecked = false;
  // Nothing is left once the machine of group 4 is dropped, so this build fails and gives the box.
  EXPECT_FALSE(Build(others));
  EXPECT_EQ(boxes, std::vector<uint32_t>{ids::IDS_LOG_NO_RIGHT});
}

TEST_F(BuildConditionTest, WithoutTheLogRightNothingIsQueried) {
  // Only 1 grants the right: 2 is refused just like 0, even with an address typed and the whole
  // tree checked.
  for (int32_t readLog : {0, 2}) {
    SetRights(readLog, -1);
    EXPECT_FALSE(Build(WholeTree(QueryInput::kByIp, u"10.0.3.1"))) << readLog;
    EXPECT_EQ(boxes, std::vector<uint32_t>{ids::IDS_LOG_NO_RIGHT}) << readLog;
    EXPECT_EQ(condition.serviceMask & kBit63, 0u) << readLog;
    EXPECT_TRUE(condition.ips.empty()) << readLog;
  }
}

TEST_F(BuildConditionTest, AnAdministratorByAccountWithTheRootQueriesAllMachines) {
  EXPECT_TRUE(Build(WholeTree(QueryInput::kByAccount, u"user01")));
  EXPECT_EQ(condition.kind, LogCondition::kByAccount);
  // Takes both a user without a group limit and a checked root.
  EXPECT_EQ(condition.serviceMask & kBit63, kBit63);
  EXPECT_EQ(condition.accounts, std::unordered_set<uint64_t>{AccountNameToKey(u"user01")});
  EXPECT_TRUE(boxes.empty());

  QueryInput preset = WholeTree(QueryInput::kByAccount, u"user01");
  preset.preset = true;  // opened on a group or a machine
  // The condition still has bit 63 from the build before, so this also shows that a preset input
  // clears it.
  EXPECT_TRUE(Build(preset));
  EXPECT_EQ(condition.serviceMask & kBit63, 0u);
}

TEST_F(BuildConditionTest, EachBuildStartsFromEmptySetsAndPickedAccountsJoin) {
  QueryInput failed;
  failed.by = QueryInput::kByAccount;
  failed.text = u"stale";  // a key, but no machine: 416
  EXPECT_FALSE(Build(failed));
  EXPECT_EQ(boxes, std::vector<uint32_t>{ids::IDS_LOG_NO_RIGHT});

  QueryInput good;
  good.by = QueryInput::kByAccount;
  good.text = u"user01";
  good.pickedAccounts = {AccountNameToKey(u"user02")};
  good.checkedIps = {Ip("10.0.4.1")};
  EXPECT_TRUE(Build(good));
  // The key of "stale" from the failed build must be gone, while the typed and the picked account
  // are both there.
  EXPECT_EQ(condition.accounts,
            (std::unordered_set<uint64_t>{AccountNameToKey(u"user01"), AccountNameToKey(u"user02")}));
  EXPECT_EQ(Ips(), std::set<uint32_t>{Ip("10.0.4.1")});
}

TEST_F(BuildConditionTest, WhatEachChoiceAddsAndWhenNothingIsChosen) {
  const struct {
    const char* what;
    QueryInput::By by;
    std::u16string text;
    bool complete;
    std::vector<uint32_t> boxes;
    std::set<uint32_t> ips;
  } cases[] = {
      {"an address", QueryInput::kByIp, u"10.0.4.1", true, {}, {Ip("10.0.4.1")}},
      {"no address: one that no machine has", QueryInput::kByIp, u"pc-7", true, {}, {Ip("255.255.255.255")}},
      {"nothing typed", QueryInput::kByIp, u"", false, {ids::IDS_NOTHING_CHOSEN}, {}},
      {"a machine name, every machine of it",
       QueryInput::kByName,
       u"Front",
       true,
       {},
       {Ip("10.0.3.1"), Ip("10.0.3.2")}},
      {"an unknown machine name", QueryInput::kByName, u"nobody", false, {ids::IDS_NOTHING_CHOSEN}, {}},
      {"a keyword without machines", QueryInput::kByKeyword, u"qq:", false, {ids::IDS_LOG_NO_RIGHT}, {}},
      {"only separators", QueryInput::kByKeyword, u":", false, {ids::IDS_NOTHING_CHOSEN}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QueryInput input;
    input.by = c.by;
    input.text = c.text;
    EXPECT_EQ(Build(input), c.complete);
    EXPECT_EQ(boxes, c.boxes);
    // The cases share one condition, so the address of an earlier case must not turn up in a later
    // one that expects none.
    EXPECT_EQ(Ips(), c.ips);
  }
}

}  // namespace
