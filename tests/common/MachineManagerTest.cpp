#include "common/MachineManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/common/XmlSame.h"

namespace {

using xmltest::Parse;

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

}  // namespace
