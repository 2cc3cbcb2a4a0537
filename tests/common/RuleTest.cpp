// One rule set: the defaults of each kind, its name's width, its text form and the rule element it reads.
#include "common/Rule.h"

#include <gtest/gtest.h>

#include <string>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Parse;

// FormatType writes into a string it is given. Wrapping it lets each expectation name the type and
// the nine values in one line.
std::string Format(CRule& rule, int type) {
  std::string text;
  rule.GetBandWidth().FormatType(type, text);
  return text;
}

// A machine's rule set starts with a filled backup mask and without advanced rules or content
// filters, so both getters return null. Group and global sets start with mask 0 and own both
// parts. Callers have to test the pointers unless they know the kind.
TEST(Rule, FreshRuleSetsDependOnTheirKind) {
  CRule machine(CRule::kMachine, "iprule", nullptr);
  EXPECT_EQ(machine.m_nBackupMask, 0x0E5777F10EFFF038);
  EXPECT_EQ(machine.GetAdvRules(), nullptr);
  EXPECT_EQ(machine.GetContentFilters(), nullptr);
  EXPECT_EQ(machine.m_nUsed, 0);
  EXPECT_EQ(machine.m_nSwitchMask, 0);
  EXPECT_EQ(machine.GetName(), "iprule");
  // These starting limits are not what Clear leaves, which is nine zeros, so a cleared rule set
  // does not equal a fresh one.
  EXPECT_EQ(Format(machine, 0), "0/1/2000/4000/0/300/100/300/8");

  for (int32_t kind : {CRule::kGroup, CRule::kGlobal}) {
    CRule rule(kind, ToAnsi(u"全局规则"), nullptr);
    EXPECT_EQ(rule.m_nBackupMask, 0);
    ASSERT_NE(rule.GetAdvRules(), nullptr);
    ASSERT_NE(rule.GetContentFilters(), nullptr);
    EXPECT_EQ(rule.m_stats.m_nTraffic, 0);
  }

  // CMachineGroup takes the group index as a fourth argument and gets its advanced rules through
  // the kind, as a plain CRule does.
  CMachineGroup group(CRule::kGroup, "g", nullptr, 7);
  EXPECT_EQ(group.m_nGroupIndex, 7);
  EXPECT_NE(group.GetAdvRules(), nullptr);
}

TEST(Rule, NamesKeepSixtyThreeBytesAtACharacterBoundary) {
  CRule rule(CRule::kGroup, std::string(80, 'n'), nullptr);
  EXPECT_EQ(rule.GetName(), std::string(63, 'n'));
  // 'a' and 32 double-byte characters: the 32nd would end at byte 65, the 31st at 63.
  const std::string wide = std::string("a").append(ToAnsi(std::u16string(32, u'组')));
  rule.SetName(wide);
  EXPECT_EQ(rule.GetName(), wide.substr(0, 63));
  // Without the leading 'a', 32 characters need 64 bytes, one too many. 31 of them take 62, and
  // the 63rd byte stays unused rather than hold half a character.
  rule.SetName(ToAnsi(std::u16string(32, u'组')));
  EXPECT_EQ(rule.GetName().size(), 62u);
}

// Clear resets the masks, the traffic count, the limits and the contents of the lists. It leaves
// kind, name and the used flag as they were, so the rule set keeps its identity.
TEST(Rule, ClearRestoresTheFactoryRules) {
  CRule machine(CRule::kMachine, "iprule", nullptr);
  machine.m_nSwitchMask = 7;
  machine.m_nThirdMask = 9;
  machine.m_nUsed = 1;
  machine.m_stats.m_nTraffic = 99;
  EXPECT_TRUE(machine.Clear());
  EXPECT_EQ(machine.m_nBackupMask, 0x0E5777F10EFBF038);  // bit 18 clear, unlike a fresh rule set
  EXPECT_EQ(machine.m_nSwitchMask, 0);
  EXPECT_EQ(machine.m_nThirdMask, 0);
  EXPECT_EQ(machine.m_stats.m_nTraffic, 0);
  EXPECT_EQ(machine.m_nUsed, 1);
  EXPECT_EQ(machine.m_nKind, CRule::kMachine);
  EXPECT_EQ(machine.GetName(), "iprule");
  EXPECT_EQ(Format(machine, 0), "0/0/0/0/0/0/0/0/0");

  CRule group(CRule::kGroup, "office", nullptr);
  group.GetAdvRules()->Add(std::make_unique<CAdvRule>(nullptr));
  group.GetContentFilters()->GetCategory(4).m_byOption = 1;
  group.GetContentFilters()->GetCategory(4).words.Add("w");
  EXPECT_TRUE(group.Clear());
  // A group gets the same mask here as a machine, although a fresh group starts with 0. Clear does
  // not go back to the state the constructor gave.
  EXPECT_EQ(group.m_nBackupMask, 0x0E5777F10EFBF038);
  EXPECT_EQ(group.GetAdvRules()->Count(), 0u);
  // Clearing a category puts its option at 12, not at 0, and removes its words. The part objects
  // themselves remain, so the getters still give usable pointers.
  EXPECT_EQ(group.GetContentFilters()->GetCategory(4).m_byOption, 12);
  EXPECT_EQ(group.GetContentFilters()->GetCategory(4).words.Count(), 0u);
  EXPECT_EQ(Format(group, 15), "0/0/0/0/0/0/0/0/0");
}

// The fields are kind, used flag, switch mask, backup mask, third mask and, last, the name. With
// five fields ParseRI returns false before it stores anything: used is still 0 and the name still
// "before".
TEST(Rule, ParseRINeedsSixFields) {
  CRule rule(CRule::kGroup, "before", nullptr);
  EXPECT_FALSE(rule.ParseRI("20/1/5/6/7"));
  EXPECT_EQ(rule.m_nUsed, 0);
  EXPECT_EQ(rule.GetName(), "before");

  EXPECT_TRUE(rule.ParseRI("20/1/5/6/7/Office/A"));  // fields between the fifth and the last are ignored
  EXPECT_EQ(rule.m_nKind, 20);
  EXPECT_EQ(rule.m_nUsed, 1);
  EXPECT_EQ(rule.m_nSwitchMask, 5);
  EXPECT_EQ(rule.m_nBackupMask, 6);
  EXPECT_EQ(rule.m_nThirdMask, 7);
  EXPECT_EQ(rule.GetName(), "A");

  // The masks use all 64 bits: -1 and the largest int64 value come through unchanged. The 70-byte
  // name gets the same cut to 63 bytes as in SetName.
  EXPECT_TRUE(rule.ParseRI("50/0/-1/1033426516727296056/9223372036854775807/" + std::string(70, 'x')));
  EXPECT_EQ(rule.m_nSwitchMask, -1);
  EXPECT_EQ(rule.m_nBackupMask, 0x0E5777F10EFFF038);
  EXPECT_EQ(rule.m_nThirdMask, INT64_MAX);
  EXPECT_EQ(rule.GetName(), std::string(63, 'x'));
}

TEST(Rule, ReadsTheRuleElementWithItsParts) {
  const auto fixture = Parse(
      u"<CRule RI=\"20/1/3/4/5/财务部\">"
      u"<CAdvRuleManager><CAdvRule><TimeRule TR=\"1/31/8/0/0/18/0/0/work\"/></CAdvRule></CAdvRuleManager>"
      u"<CBandWidthManager><FS FT=\"1\" FV=\"1/2/3/4/5/6/7/8/9\"/></CBandWidthManager>"
      u"<CContentFilterManager><CS CT=\"2\" CO=\"3\" CV=\"w\"/></CContentFilterManager>"
      u"<Unknown/>"
      u"</CRule>");
  CRule group(CRule::kGroup, "g", nullptr);
  ASSERT_TRUE(group.FromXml(fixture.get()));
  EXPECT_EQ(group.GetName(), ToAnsi(u"财务部"));
  EXPECT_EQ(group.m_nSwitchMask, 3);
  // The rule is stored as "work", the last field of its TR text. Finding it as "WORK" shows that
  // the search ignores case.
  ASSERT_NE(group.GetAdvRules()->FindByName("WORK"), nullptr);
  EXPECT_EQ(Format(group, 1), "1/2/3/4/5/6/7/8/9");
  EXPECT_EQ(group.GetContentFilters()->GetCategory(2).m_byOption, 3);

  // A machine's own rule set has no advanced rules or content filters; those children are ignored.
  CRule machine(CRule::kMachine, "iprule", nullptr);
  ASSERT_TRUE(machine.FromXml(fixture.get()));
  EXPECT_EQ(Format(machine, 1), "1/2/3/4/5/6/7/8/9");
  EXPECT_EQ(machine.GetContentFilters(), nullptr);

  // An empty "RI" leaves the masks; another tag is not read at all.
  CRule other(CRule::kGroup, "g", nullptr);
  // FromXml returns true here although the RI text is empty. Its result tells that the tag
  // matched, not that the rule fields were read.
  ASSERT_TRUE(other.FromXml(Parse(u"<crule RI=\"\"/>").get()));
  EXPECT_EQ(other.GetName(), "g");
  EXPECT_FALSE(other.FromXml(Parse(u"<CRules RI=\"20/1/3/4/5/x\"/>").get()));
  EXPECT_EQ(other.m_nSwitchMask, 0);
}

}  // namespace
