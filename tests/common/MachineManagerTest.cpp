// The machine manager: its groups and global rule set, the rights per group and the machine records it applies.
#include "common/MachineManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Parse;

uint32_t Ip(std::string_view dotted) { return ParseIp(dotted).value(); }

TEST(MachineManager, StartsWithTheDefaultGroupsAndTheGlobalRuleSet) {
  CMachineManager manager;
  ASSERT_EQ(manager.GetGroupCount(), 100u);
  for (int32_t index = 0; index < 100; ++index) {
    CMachineGroup* group = manager.GetGroupRule(index);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_nGroupIndex, index);
    EXPECT_EQ(group->m_nKind, CRule::kGroup);
    EXPECT_EQ(group->GetName(), ToAnsi(u"默认组") + std::to_string(index));
    EXPECT_EQ(group->m_nUsed, index == 0 ? 1 : 0);
    EXPECT_EQ(group->m_nBackupMask, 0);
  }
  EXPECT_EQ(manager.GetGroupRule(-1), manager.GetGroupRule(0));
  EXPECT_EQ(manager.GetGroupRule(100), manager.GetGroupRule(0));

  CRule* global = manager.GetGlobalRule();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->m_nKind, CRule::kGlobal);
  EXPECT_EQ(global->GetName(), ToAnsi(u"全局规则"));
  EXPECT_EQ(global->m_nUsed, 1);
  ASSERT_NE(manager.GetPurView(), nullptr);
  EXPECT_EQ(manager.GetPurView()->m_nOPGid, -1);

  std::vector<std::string> lines;
  manager.ListGroups(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"-1 [] All Machine", "0 [] " + ToAnsi(u"默认组0")}));

  // Creating them again keeps the groups and the global rule set that records point at.
  manager.GetGroupRule(3)->m_nUsed = 1;
  manager.CreateDefaultGroups();
  EXPECT_EQ(manager.GetGroupCount(), 100u);
  EXPECT_EQ(manager.GetGlobalRule(), global);
  lines.clear();
  manager.ListGroups(lines);
  EXPECT_EQ(lines.back(), "3 [] " + ToAnsi(u"默认组3"));
}

TEST(MachineManager, RightsPerGroup) {
  CMachineManager manager;
  CPurViewManager& rights = *manager.GetPurView();
  // A fresh record grants nothing.
  EXPECT_FALSE(manager.CanManageGroup(u"", 0));
  EXPECT_FALSE(manager.CanQueryGroup(u"", -1));

  rights.m_bSetRule = 1;
  for (int32_t group : {-1, 0, 5, 99}) {
    EXPECT_TRUE(manager.CanManageGroup(u"所有机器", group)) << group;
    EXPECT_FALSE(manager.CanQueryGroup(u"所有机器", group)) << group;
  }

  rights.m_nOPGid = 5;
  rights.m_bReadLog = 1;
  EXPECT_TRUE(manager.CanManageGroup(u"g", 5));
  EXPECT_TRUE(manager.CanQueryGroup(u"g", 5));
  EXPECT_FALSE(manager.CanManageGroup(u"g", 6));
  EXPECT_FALSE(manager.CanQueryGroup(u"g", 6));
  EXPECT_FALSE(manager.CanManageGroup(u"所有机器", -1));  // the all-groups commands need the limit -1

  rights.m_bSetRule = 2;  // only 1 grants the right
  EXPECT_FALSE(manager.CanManageGroup(u"g", 5));
  EXPECT_TRUE(manager.CanQueryGroup(u"g", 5));

  // A new login starts from a record without rights.
  manager.CreateDefaultGroups();
  EXPECT_FALSE(manager.CanQueryGroup(u"g", 5));
}

TEST(MachineManager, LoadsMachineElementsIntoTheirGroups) {
  CMachineManager manager;
  const auto element = Parse(
      u"<CMachineControl MI=\"192.168.3.7/00:0C:29:AA:BB:CC/192.168.3.7/42/0/0/0/pc7/\">"
      u"<CRule RI=\"1/0/6/7/8/iprule\"/></CMachineControl>");
  CMachineItem* record = manager.LoadMachine(*element);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_nGroup, 42);
  EXPECT_EQ(record->m_pGroupRule, manager.GetGroupRule(42));
  EXPECT_EQ(record->m_pGlobalRule, manager.GetGlobalRule());
  EXPECT_EQ(manager.GetGroupRule(42)->m_nUsed, 1);
  EXPECT_EQ(record->GetOwnRule().m_nSwitchMask, 6);
  EXPECT_EQ(manager.FindMachineByIp(*ParseIp("192.168.3.7")), record);
  uint8_t mac[6];
  ASSERT_TRUE(StringToMac(mac, std::string_view("00:0C:29:AA:BB:CC")));
  EXPECT_EQ(manager.FindMachineByMac(mac), record);

  // A group index outside 0..99 from the server is group 0.
  CMachineItem* outside = manager.LoadMachine(
      *Parse(u"<CMachineControl MI=\"192.168.3.8/00:0C:29:AA:BB:CD/192.168.3.8/150/0/0/0/pc8/m\"/>"));
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(outside->m_nGroup, 0);
  EXPECT_EQ(outside->m_pGroupRule, manager.GetGroupRule(0));
  EXPECT_EQ(manager.GetMachineCount(), 2);

  // Elements that describe no machine add nothing.
  EXPECT_EQ(manager.LoadMachine(*Parse(u"<CRule RI=\"1/0/6/7/8/iprule\"/>")), nullptr);
  EXPECT_EQ(manager.LoadMachine(*Parse(u"<CMachineControl/>")), nullptr);
  EXPECT_EQ(manager.LoadMachine(*Parse(u"<CMachineControl MI=\"1.2.3.4/00:00:00:00:00:01/1.2.3.4/1/0/0/0/x\"/>")),
            nullptr);
  EXPECT_EQ(manager.GetMachineCount(), 2);
  EXPECT_EQ(manager.FindMachineByIp(0), nullptr);
}

TEST(MachineManager, SetGroupNameKeepsSixtyThreeBytes) {
  CMachineManager manager;
  manager.SetGroupName(8, ToAnsi(u"研发部"));
  EXPECT_EQ(manager.GetGroupRule(8)->GetName(), ToAnsi(u"研发部"));
  manager.SetGroupName(120, "zero");
  EXPECT_EQ(manager.GetGroupRule(0)->GetName(), "zero");
  manager.SetGroupName(1, ToAnsi(std::u16string(40, u'名')));
  EXPECT_EQ(manager.GetGroupRule(1)->GetName(), ToAnsi(std::u16string(31, u'名')));
}

// One machine record of a reply against what the store holds under its address.
enum Held { kNone, kActive, kDeleted, kRetired };

// The machine 10.0.0.9 in group 3 (group 5 in use too), as the store holds it before the reply.
void Hold(CMachineManager& store, Held state) {
  for (int group : {3, 5}) store.GetGroupRule(group)->m_nUsed = 1;
  if (state == kNone) return;
  auto record = std::make_unique<CMachineItem>(&store);
  ASSERT_TRUE(record->ParseFromString("10.0.0.9/00:11:22:33:44:55/10.0.0.9/3/0/0/0/pc9/mark9/1/2/3/1/11/0/0"));
  record->m_pGlobalRule = store.GetGlobalRule();
  record->m_pGroupRule = store.GetGroupRule(3);
  CMachineItem* held = store.AddMachine(std::move(record));
  if (state == kDeleted) store.MarkMachineDeleted(*held);
  if (state == kRetired) {
    held->m_nRetired = 1;
    store.DecrementMachineCount();
  }
}

// The reply's record: its deleted and retired flags, a new name and MAC, group 3.
std::unique_ptr<CMachineItem> Reply(CMachineManager& store, int deleted, int retired) {
  auto record = std::make_unique<CMachineItem>(&store);
  const std::string text = "10.0.0.9/00:11:22:33:44:66/10.0.0.9/3/0/" + std::to_string(deleted) + "/" +
                           std::to_string(retired) + "/newname/mark9/1/2/3/1/11/0/0";
  EXPECT_TRUE(record->ParseFromString(text));
  return record;
}

TEST(ApplyMachineRecord, AddsUpdatesRemovesAndRevivesByWhatIsHeld) {
  using O = MachineRecordOutcome;
  struct Case {
    const char* name;
    Held held;
    int deleted, retired;
    uint32_t carried;
    O::Kind kind;
    int32_t count;    // the store's machine count afterwards
    int heldDeleted;  // the held record's flags afterwards (-1: nothing held)
    int heldRetired;
    bool partsTaken;  // the held record took the reply's name
  };
  const uint32_t info = kRecordAddress | kRecordMac | kRecordMachineName | kRecordGroup | kRecordPresence;
  const Case cases[] = {
      {"new machine", kNone, 0, 0, kRecordWhole, O::kAdded, 1, 0, 0, true},
      {"new but deleted", kNone, 1, 0, kRecordWhole, O::kIgnored, 0, -1, -1, false},
      {"new but retired", kNone, 0, 1, info, O::kIgnored, 0, -1, -1, false},
      {"active, whole record", kActive, 0, 0, kRecordWhole, O::kUpdated, 1, 0, 0, true},
      {"active, information", kActive, 0, 0, info, O::kUpdated, 1, 0, 0, true},
      {"active, now deleted", kActive, 1, 0, kRecordWhole, O::kRemoved, 0, 1, 0, false},
      {"active, now retired", kActive, 0, 1, info, O::kRemoved, 0, 1, 0, false},
      {"deleted, back", kDeleted, 0, 0, kRecordWhole, O::kRevived, 1, 0, 0, true},
      {"retired, back by information", kRetired, 0, 0, info, O::kRevived, 1, 0, 0, true},
      {"deleted, still deleted", kDeleted, 1, 0, kRecordWhole, O::kStillRemoved, 0, 1, 0, true},
      {"retired, now deleted", kRetired, 1, 0, info, O::kStillRemoved, 0, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMachineManager store;
    Hold(store, c.held);
    const O outcome = store.ApplyMachineRecord(*Reply(store, c.deleted, c.retired), c.carried);
    EXPECT_EQ(outcome.m_kind, c.kind);
    EXPECT_EQ(store.GetMachineCount(), c.count);
    CMachineItem* held = store.FindMachineByIp(Ip("10.0.0.9"));
    EXPECT_EQ(outcome.m_record, c.kind == O::kIgnored ? nullptr : held);
    if (c.heldDeleted < 0) {
      EXPECT_EQ(held, nullptr);
      continue;
    }
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->m_nDeleted, c.heldDeleted);
    EXPECT_EQ(held->m_nRetired, c.heldRetired);
    EXPECT_EQ(held->GetMachineName(), c.partsTaken ? "newname" : "pc9");
    // Whatever happened, the held record points at the store's rule sets and the MAC index finds it.
    EXPECT_EQ(held->m_pGlobalRule, store.GetGlobalRule());
    EXPECT_EQ(held->m_pGroupRule, store.GetGroupRule(3));
    EXPECT_EQ(store.FindMachineByMac(held->m_mac), held);
    if (c.kind == O::kUpdated) {
      EXPECT_TRUE(outcome.m_change.identity);
      EXPECT_FALSE(outcome.m_groupChanged);
    }
  }
}

TEST(ApplyMachineRecord, UpdateFollowsTheGroupTheMacAndTheOnlineFlag) {
  CMachineManager store;
  Hold(store, kActive);
  const std::unique_ptr<CMachineItem> reply = Reply(store, 0, 0);
  reply->SetMachineName("pc9");
  reply->m_nGroup = 5;
  reply->m_nOnline = 0;
  const uint8_t oldMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

  // Only the group carried: the record moves and takes group 5's rule set; nothing shown changes.
  MachineRecordOutcome outcome = store.ApplyMachineRecord(*reply, kRecordGroup);
  EXPECT_EQ(outcome.m_kind, MachineRecordOutcome::kUpdated);
  EXPECT_TRUE(outcome.m_groupChanged);
  EXPECT_FALSE(outcome.m_change.identity);
  EXPECT_FALSE(outcome.m_change.online);
  EXPECT_EQ(outcome.m_record->m_nGroup, 5);
  EXPECT_EQ(outcome.m_record->m_pGroupRule, store.GetGroupRule(5));
  EXPECT_EQ(store.FindMachineByMac(oldMac), outcome.m_record);

  // The whole record: a new MAC (the index moves with it) and the online flag; the group stays.
  outcome = store.ApplyMachineRecord(*reply, kRecordWhole);
  EXPECT_FALSE(outcome.m_groupChanged);
  EXPECT_TRUE(outcome.m_change.identity);
  EXPECT_TRUE(outcome.m_change.online);
  EXPECT_EQ(store.FindMachineByMac(oldMac), nullptr);
  EXPECT_EQ(store.FindMachineByMac(reply->m_mac), outcome.m_record);
  EXPECT_EQ(store.GetMachineCount(), 1);
}

}  // namespace
