// One machine's record: its fields, its text and XML forms and the rule sets it owns or shares.
#include "common/MachineControl.h"

#include <gtest/gtest.h>

#include <string>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Parse;

uint32_t Ip(const char* text) { return *ParseIp(text); }

std::string Mac(const CMachineControl& record) {
  std::string text;
  MacToStdString(record.m_mac, text);
  return text;
}

TEST(MachineControl, FreshRecordIsZeroWithItsOwnRuleSet) {
  CMachineItem record(nullptr);
  EXPECT_EQ(record.m_dwIp, 0u);
  EXPECT_TRUE(record.IsMacZero());
  EXPECT_TRUE(CMachineManager::IsMacEmpty(record));
  EXPECT_EQ(record.m_nGroup, 0);
  EXPECT_EQ(record.m_nDeleted, 0);
  EXPECT_EQ(record.m_nRetired, 0);
  EXPECT_EQ(record.m_nOnline, 0);
  EXPECT_EQ(record.m_pGlobalRule, nullptr);
  EXPECT_TRUE(record.GetMachineName().empty());
  EXPECT_EQ(record.GetOwnRule().m_nKind, CRule::kMachine);
  EXPECT_EQ(record.GetOwnRule().GetName(), "iprule");
  EXPECT_EQ(record.GetOwnRule().m_nBackupMask, 0x0E5777F10EFFF038);
  EXPECT_EQ(record.OwnRuleShareCount(), 0);
}

TEST(MachineControl, ParseMIReadsNineFields) {
  CMachineItem record(nullptr);
  EXPECT_TRUE(
      record.ParseMI("192.168.1.20/00:1a:2B:3c:4d:5e/192.168.1.21/7/3/1/0/PC-20/" + ToAnsi(u"前台") + "/extra/more"));
  EXPECT_EQ(record.m_dwIp, Ip("192.168.1.20"));
  EXPECT_EQ(Mac(record), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(record.m_dwBoundIp, Ip("192.168.1.21"));
  EXPECT_EQ(record.m_nGroup, 7);
  EXPECT_EQ(record.m_nValue, 3);
  EXPECT_EQ(record.m_nDeleted, 1);
  EXPECT_EQ(record.m_nRetired, 0);
  EXPECT_EQ(record.GetMachineName(), "PC-20");
  EXPECT_EQ(record.GetMarkName(), ToAnsi(u"前台"));

  // Eight fields change nothing.
  EXPECT_FALSE(record.ParseMI("10.0.0.1/00:00:00:00:00:01/10.0.0.1/2/0/0/0/other"));
  EXPECT_EQ(record.m_dwIp, Ip("192.168.1.20"));
  EXPECT_EQ(record.GetMachineName(), "PC-20");
}

TEST(MachineControl, ParseMIGuardsGroupsAddressesAndNameWidths) {
  struct Case {
    const char* group;
    int32_t stored;
  };
  for (const Case& c : {Case{"99", 99}, Case{"100", 0}, Case{"150", 0}, Case{"-1", 0}, Case{"x", 0}}) {
    CMachineItem record(nullptr);
    ASSERT_TRUE(record.ParseMI(std::string("1.2.3.4/00:00:00:00:00:01/1.2.3.4/") + c.group + "/0/0/0/a/b"));
    EXPECT_EQ(record.m_nGroup, c.stored) << c.group;
  }

  CMachineItem record(nullptr);
  // 'a' then 12 double-byte characters (25 bytes): 'a' and 11 characters fit in 23 bytes.
  const std::string name = std::string("a").append(ToAnsi(std::u16string(12, u'机')));
  const std::string mark = ToAnsi(std::u16string(12, u'标'));  // 24 bytes: 11 characters kept
  ASSERT_TRUE(record.ParseMI("not-an-ip/00:00:00:00:00:01/1.2.3.4/0/0/0/0/" + name + "/" + mark));
  EXPECT_EQ(record.m_dwIp, 0xFFFFFFFFu);
  EXPECT_EQ(record.GetMachineName(), name.substr(0, 23));
  EXPECT_EQ(record.GetMarkName(), mark.substr(0, 22));
  record.SetMachineName(std::string(30, 'm'));
  EXPECT_EQ(record.GetMachineName(), std::string(23, 'm'));
}

TEST(MachineControl, ReadsTheMachineElementIntoItsRuleSets) {
  CMachineManager store;
  const auto fixture = Parse(
      u"<CMachineControl MI=\"10.1.1.5/AA:BB:CC:DD:EE:01/10.1.1.6/4/0/0/0/host5/mark5\">"
      u"<Other RI=\"1/0/1/1/1/wrong\"/>"
      u"<CRule RI=\"1/0/11/12/13/iprule\"><CBandWidthManager><FS FT=\"0\" FV=\"1/1/1/1/1/1/1/1/1\"/>"
      u"</CBandWidthManager></CRule>"
      u"<CRule RI=\"1/0/21/22/23/iprule\"/>"
      u"</CMachineControl>");
  CMachineItem record(&store);
  ASSERT_TRUE(record.FromXml(fixture.get()));
  EXPECT_EQ(record.m_dwIp, Ip("10.1.1.5"));
  EXPECT_EQ(record.m_nGroup, 4);
  EXPECT_EQ(record.m_pGlobalRule, store.GetGlobalRule());
  EXPECT_EQ(record.m_pGroupRule, store.GetGroupRule(4));
  // Only the first "CRule" child is read.
  EXPECT_EQ(record.GetOwnRule().m_nSwitchMask, 11);
  EXPECT_EQ(record.GetOwnRule().m_nThirdMask, 13);
  EXPECT_EQ(record.GetOwnRule().GetBandWidth().GetSlot(0).m_nEnabled, 1);

  CMachineItem other(&store);
  EXPECT_FALSE(other.FromXml(Parse(u"<CMachine MI=\"10.1.1.5/AA:BB:CC:DD:EE:01/10.1.1.6/4/0/0/0/h/m\"/>").get()));
  EXPECT_EQ(other.m_dwIp, 0u);
}

TEST(MachineItem, ParseFromStringNeedsSixteenFields) {
  const std::string mi = "10.0.0.9/00:00:00:00:00:09/10.0.0.9/2/0/0/0/pc9/m9";
  CMachineItem record(nullptr);
  EXPECT_TRUE(record.ParseFromString(mi + "/123456789012/3600000/42/1/5/6/7"));
  EXPECT_EQ(record.m_dwIp, Ip("10.0.0.9"));
  EXPECT_EQ(record.GetOwnRule().m_stats.m_nTraffic, 123456789012);
  EXPECT_EQ(record.GetOwnRule().m_stats.m_nOnlineTime, 3600000);
  EXPECT_EQ(record.GetOwnRule().m_stats.m_nClickCount, 42);
  EXPECT_EQ(record.m_nOnline, 1);
  EXPECT_EQ(record.GetOwnRule().m_nSwitchMask, 5);
  EXPECT_EQ(record.GetOwnRule().m_nBackupMask, 6);
  EXPECT_EQ(record.GetOwnRule().m_nThirdMask, 7);

  // Fifteen fields: the machine fields are read, the rest not.
  CMachineItem partial(nullptr);
  EXPECT_FALSE(partial.ParseFromString("10.0.0.8/00:00:00:00:00:08/10.0.0.8/3/0/0/0/pc8/m8/1/2/3/1/4/5"));
  EXPECT_EQ(partial.m_dwIp, Ip("10.0.0.8"));
  EXPECT_EQ(partial.m_nGroup, 3);
  EXPECT_EQ(partial.m_nOnline, 0);
  EXPECT_EQ(partial.GetOwnRule().m_stats.m_nTraffic, 0);
}

TEST(MachineControl, AssignSharesTheRuleSetAndSwapExchangesIdentities) {
  CMachineItem old(nullptr);
  ASSERT_TRUE(old.ParseMI("10.0.0.1/00:00:00:00:00:01/10.0.0.2/5/8/0/0/old-pc/" + std::string(23, 'k')));
  old.m_dwLastChangeTick = 77;
  {
    CMachineItem moved(nullptr);
    moved.Assign(Ip("10.0.0.50"), old);
    EXPECT_EQ(moved.m_dwIp, Ip("10.0.0.50"));
    EXPECT_EQ(moved.m_dwBoundIp, Ip("10.0.0.2"));
    EXPECT_EQ(Mac(moved), "00:00:00:00:00:01");
    EXPECT_EQ(moved.m_nGroup, 5);
    EXPECT_EQ(moved.m_nValue, 8);
    EXPECT_EQ(moved.m_dwLastChangeTick, 77u);
    EXPECT_EQ(moved.GetMachineName(), "old-pc");
    EXPECT_EQ(moved.GetMarkName(), std::string(23, 'k'));  // the full 23 bytes, like every other copy
    EXPECT_EQ(&moved.GetOwnRule(), &old.GetOwnRule());
    EXPECT_EQ(old.OwnRuleShareCount(), 1);
  }
  EXPECT_EQ(old.OwnRuleShareCount(), 0);  // released when the sharer goes

  CMachineItem other(nullptr);
  ASSERT_TRUE(other.ParseMI("10.0.0.3/00:00:00:00:00:03/10.0.0.3/9/1/1/1/other-pc/om"));
  other.m_dwLastChangeTick = 5;
  CRule* oldRule = &old.GetOwnRule();
  other.Swap(old);
  EXPECT_EQ(other.m_dwIp, Ip("10.0.0.3"));
  EXPECT_EQ(old.m_dwIp, Ip("10.0.0.1"));
  EXPECT_EQ(other.GetMachineName(), "old-pc");
  EXPECT_EQ(old.GetMachineName(), "other-pc");
  EXPECT_EQ(Mac(old), "00:00:00:00:00:03");
  EXPECT_EQ(other.m_nGroup, 5);
  EXPECT_EQ(old.m_nDeleted, 1);
  EXPECT_EQ(old.m_nRetired, 1);
  EXPECT_EQ(&other.GetOwnRule(), oldRule);
  EXPECT_EQ(other.m_dwLastChangeTick, 77u);
  EXPECT_EQ(old.m_dwLastChangeTick, 0u);
}

TEST(MachineItem, CopyFromAndTheChangeTests) {
  CMachineItem source(nullptr);
  ASSERT_TRUE(source.ParseFromString("10.0.0.4/00:00:00:00:00:04/10.0.0.5/6/2/0/0/Pc4/mark/100/200/3/1/8/9/10"));
  CMachineItem target(nullptr);
  CRule global(CRule::kGlobal, "g", nullptr);
  target.m_pGlobalRule = &global;
  EXPECT_TRUE(target.IdentityChanged(source));
  EXPECT_TRUE(target.OnlineChanged(source));

  target.CopyFrom(source);
  EXPECT_EQ(target.m_dwIp, source.m_dwIp);
  EXPECT_EQ(target.m_dwBoundIp, source.m_dwBoundIp);
  EXPECT_EQ(target.m_nGroup, 6);
  EXPECT_EQ(target.m_nOnline, 1);
  EXPECT_EQ(target.GetOwnRule().m_stats.m_nTraffic, 100);
  EXPECT_EQ(target.GetOwnRule().m_nBackupMask, 9);
  EXPECT_NE(&target.GetOwnRule(), &source.GetOwnRule());
  EXPECT_EQ(target.m_pGlobalRule, &global);  // rule set pointers are not copied
  EXPECT_FALSE(target.IdentityChanged(source));
  EXPECT_FALSE(target.OnlineChanged(source));

  target.SetMachineName("PC4");  // names compare ignoring ASCII case
  EXPECT_FALSE(target.IdentityChanged(source));
  target.m_mac[5] = 0x44;
  EXPECT_TRUE(target.IdentityChanged(source));
}

}  // namespace
