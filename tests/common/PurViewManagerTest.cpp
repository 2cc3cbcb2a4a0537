// One console user's record: defaults, XML, rights per group, the name's width and the hidden password.
#include "common/PurViewManager.h"

#include <gtest/gtest.h>

#include <string>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Parse;
using xmltest::SameXml;

// The limit of -1 stands for all groups, yet nothing is granted, because both right flags start at
// 0. A fresh record therefore needs a flag set before its limit has any effect.
TEST(PurViewManager, FreshRecordHasDefaultsAndNoRights) {
  CPurViewManager user;
  EXPECT_EQ(user.m_bReadLog, 0);
  EXPECT_EQ(user.m_bSetRule, 0);
  EXPECT_EQ(user.m_nOPGid, -1);
  EXPECT_EQ(user.m_nUserId, -1);
  EXPECT_EQ(user.m_nReadLogPurview, 0);
  EXPECT_EQ(user.GetUserName(), "");
  EXPECT_EQ(user.GetPassword(), "");
  for (int group : {-1, 0, 5, 99}) {
    EXPECT_FALSE(user.MaySetRule(u"", group));
    EXPECT_FALSE(user.MayReadLog(u"", group));
  }
}

TEST(PurViewManager, ParsesFixtureAndWritesItBack) {
  const auto fixture = Parse(
      u"<CPurViewManager m_pszUserName=\"张三\" m_pszPassWord=\"905e16dd1ad469a40fb1\" m_nOPGid=\"5\" "
      u"m_nUserId=\"3\" m_bReadLog=\"1\" m_bSetRule=\"0\" m_nReadLogPurview=\"-1\"/>");
  CPurViewManager user;
  ASSERT_TRUE(user.FromXml(fixture.get()));
  // The record keeps the name as ANSI bytes while the XML carries wide text, so the expected value
  // goes through the same conversion.
  EXPECT_EQ(user.GetUserName(), ToAnsi(u"张三"));
  EXPECT_EQ(user.GetPassword(), "905e16dd1ad469a40fb1");
  EXPECT_EQ(user.m_nOPGid, 5);
  EXPECT_EQ(user.m_nUserId, 3);
  EXPECT_EQ(user.m_bReadLog, 1);
  EXPECT_EQ(user.m_bSetRule, 0);
  EXPECT_EQ(user.m_nReadLogPurview, -1);  // all 64 bits
  EXPECT_TRUE(SameXml(fixture.get(), user.ToXml().get()));
}

// The name, the flag and the purview get other values first, so that the zeros and the empty name
// can only come from the read.
TEST(PurViewManager, MissingAttributesReadAsZeroAndTagIgnoresCase) {
  CPurViewManager user;
  user.SetUserName("old");
  user.m_bSetRule = 1;
  user.m_nReadLogPurview = 9;
  ASSERT_TRUE(user.FromXml(Parse(u"<cpurviewmanager/>").get()));
  EXPECT_EQ(user.m_nOPGid, 0);  // group 0 only, not all groups
  EXPECT_EQ(user.m_nUserId, 0);
  EXPECT_EQ(user.m_bSetRule, 0);
  EXPECT_EQ(user.m_nReadLogPurview, 0);
  EXPECT_EQ(user.GetUserName(), "");
}

TEST(PurViewManager, WrongTagChangesNothing) {
  CPurViewManager user;
  user.SetUserName("kept");
  user.m_nOPGid = 7;
  EXPECT_FALSE(user.FromXml(Parse(u"<CUserManager m_nOPGid=\"1\"/>").get()));
  EXPECT_FALSE(user.FromXml(nullptr));
  EXPECT_EQ(user.GetUserName(), "kept");
  EXPECT_EQ(user.m_nOPGid, 7);
}

// One row of the rights table: limit goes into m_nOPGid, right into one of the two flags, and
// group is the group asked about.
struct RightsCase {
  int32_t limit;
  int32_t right;
  int32_t group;
  bool granted;
};

// A right is granted when its flag is exactly 1 and the limit is -1 or equals the group. A flag of
// 2 grants nothing, even with limit -1. Asking about group -1 under limit 5 is refused too: -1 is
// a wildcard as a limit, not as a group.
TEST(PurViewManager, RightsPerGroup) {
  const RightsCase cases[] = {
      {-1, 1, 0, true},  {-1, 1, 42, true}, {-1, 1, 99, true}, {5, 1, 5, true},   {5, 1, 6, false},
      {5, 1, -1, false}, {5, 0, 5, false},  {5, 2, 5, false},  {-1, 2, 3, false}, {0, 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " right " << c.right << " group " << c.group);
    // Each right gets a record of its own, whose other flag stays 0. The second check on each
    // record shows that one right does not bring the other with it.
    CPurViewManager rule;
    rule.m_nOPGid = c.limit;
    rule.m_bSetRule = c.right;
    EXPECT_EQ(rule.MaySetRule(u"ignored", c.group), c.granted);
    EXPECT_FALSE(rule.MayReadLog(u"ignored", c.group));

    CPurViewManager log;
    log.m_nOPGid = c.limit;
    log.m_bReadLog = c.right;
    EXPECT_EQ(log.MayReadLog(u"ignored", c.group), c.granted);
    EXPECT_FALSE(log.MaySetRule(u"ignored", c.group));
  }
}

// The password is set before the overlong name on purpose: a name copied past its 20 bytes could
// then damage it, and the checks below would show that.
TEST(PurViewManager, NameKeepsTwentyBytesAndNeverShowsThePassword) {
  CPurViewManager user;
  user.SetPassword("0123456789abcdef0123456789abcdef");
  user.SetUserName("abcdefghijklmnopqrstuvwxy");  // 25 bytes
  EXPECT_EQ(user.GetUserName(), "abcdefghijklmnopqrst");
  EXPECT_EQ(user.GetPassword(), "0123456789abcdef0123");
  // The password is cut from 32 to 20 bytes. The byte after the last kept one must stay zero so
  // the field can be read as a C string.
  EXPECT_EQ(user.m_pszPassWord[CPurViewManager::kPasswordBytes], '\0');
  const auto element = user.ToXml();
  EXPECT_EQ(element->GetAttribute(u"m_pszUserName"), u"abcdefghijklmnopqrst");
  EXPECT_EQ(element->GetAttribute(u"m_pszPassWord"), u"0123456789abcdef0123");

  // A shorter name zero-fills what the longer one left behind.
  user.SetUserName("ab");
  EXPECT_EQ(user.GetUserName(), "ab");
  // Compares the raw field, since GetUserName cannot show what stands after the end of the name: 2
  // bytes of text and 18 zeros make up the 20.
  EXPECT_EQ(std::string(user.m_pszUserName, CPurViewManager::kNameBytes), std::string("ab") + std::string(18, '\0'));
}

TEST(PurViewManager, NameIsCutAtACharacterBoundary) {
  // 19 ASCII bytes, then a double-byte character that would straddle the end of the field.
  const std::string name = std::string(19, 'x') + ToAnsi(u"中文");
  CPurViewManager user;
  user.SetUserName(name);
  // 19 + 2 = 21 bytes would be needed for the first wide character, so it is dropped whole and
  // byte 20 stays unused.
  EXPECT_EQ(user.GetUserName(), std::string(19, 'x'));

  ASSERT_TRUE(user.FromXml(Parse(u"<CPurViewManager m_pszUserName=\"一二三四五六七八九十壹\"/>").get()));
  // FromXml applies the same cut. Eleven characters of two bytes need 22; the first ten fill the
  // 20 bytes exactly.
  EXPECT_EQ(user.GetUserName(), ToAnsi(u"一二三四五六七八九十"));
}

// The copy must own its name bytes. With shared storage, "second" would appear in user as well.
TEST(PurViewManager, CopiesAreIndependent) {
  CPurViewManager user;
  user.SetUserName("first");
  CPurViewManager copy = user;
  copy.SetUserName("second");
  EXPECT_EQ(user.GetUserName(), "first");
  EXPECT_EQ(copy.GetUserName(), "second");
}

}  // namespace
