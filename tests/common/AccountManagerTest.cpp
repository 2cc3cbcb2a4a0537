// The Internet accounts and their exempt addresses: the XML they read and write, names keyed by eight bytes.
#include "common/AccountManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FailingAlloc.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Child;
using xmltest::Parse;
using xmltest::SameXml;

// Checks an account store from outside: accounts enter through SetAccount or FromXml, leave
// through ForEach or ToXml, and share the manager with a set of exempt addresses. The helper here
// flattens ForEach into a map sorted by name, so tests can look accounts up whatever order the
// manager visits them in. XML checks parse a literal and compare it with what the manager writes.
// Tests build their own managers, so nothing carries over between them, and the last one makes
// allocations fail to see how ToXml copes.
std::map<std::u16string, std::pair<std::u16string, std::u16string>> Accounts(const CAccountManager& manager) {
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> out;
  manager.ForEach([&](uint64_t key, const std::u16string& password, const std::u16string& remark) {
    std::u16string name;
    // The manager hands out only the key, so the name is rebuilt from it; a name longer than eight
    // bytes comes back cut.
    AccountKeyToName(key, name);
    out[name] = {password, remark};
  });
  return out;
}

TEST(AccountManager, FreshManagerWritesOnlyAnEmptyExemptSet) {
  CAccountManager manager;
  EXPECT_EQ(manager.GetCount(), 0u);
  const auto element = manager.ToXml();
  ASSERT_NE(element, nullptr);
  // The exempt set is written even when it is empty, as a child with V="", while no AI child
  // appears.
  EXPECT_TRUE(SameXml(Parse(u"<CAccountManager><CIPMangager V=\"\"/></CAccountManager>").get(), element.get()));
}

TEST(AccountManager, ParsesFixtureAndWritesItBack) {
  const auto fixture = Parse(
      u"<CAccountManager>"
      u"<AI username=\"alice\" password=\"pw1\" remark=\"前台\"/>"
      u"<AI username=\"bob\" password=\"pw2\" remark=\"\"/>"
      u"<Other username=\"ignored\"/>"
      u"<CIPMangager V=\"192.168.0.9\"/>"
      u"</CAccountManager>");
  CAccountManager manager;
  // Old content is put in first, so the checks below can tell replacing from merging.
  manager.SetAccount(u"stale", u"x", u"y");
  manager.ExemptAddresses().Add(0x01020304);
  ASSERT_TRUE(manager.FromXml(fixture.get()));
  // Of the four children only the two AI elements count; Other is skipped although it has a
  // username.
  EXPECT_EQ(manager.GetCount(), 2u);
  const auto accounts = Accounts(manager);
  EXPECT_EQ(accounts.at(u"alice"), std::make_pair(std::u16string(u"pw1"), std::u16string(u"前台")));
  EXPECT_EQ(accounts.at(u"bob"), std::make_pair(std::u16string(u"pw2"), std::u16string()));
  EXPECT_FALSE(manager.Exists(u"stale"));
  EXPECT_EQ(manager.ExemptAddresses().Count(), 1u);
  EXPECT_TRUE(manager.ExemptAddresses().Contains(*ParseIp("192.168.0.9")));

  // Accounts come out in map order, so children are compared as a set; the exempt set stays last.
  const auto written = manager.ToXml();
  const auto expected = Parse(
      u"<CAccountManager><AI username=\"alice\" password=\"pw1\" remark=\"前台\"/>"
      u"<AI username=\"bob\" password=\"pw2\" remark=\"\"/><CIPMangager V=\"192.168.0.9\"/></CAccountManager>");
  EXPECT_TRUE(SameXml(expected.get(), written.get(), true));
  // An order-free comparison cannot see positions, so the place of the last child is checked
  // separately; the size check comes first because back() needs a non-empty list.
  ASSERT_EQ(written->Children().size(), 3u);
  EXPECT_TRUE(written->Children().back()->IsTag(u"CIPMangager"));
}

TEST(AccountManager, ReaderEdgeCases) {
  CAccountManager manager;
  manager.ExemptAddresses().Add(0x01020304);
  // The root and the second carol entry use other letter case than the writer does, and both must
  // still be recognised.
  ASSERT_TRUE(manager.FromXml(Parse(u"<cAccountManager>"
                                    u"<AI password=\"nameless\"/>"
                                    u"<AI username=\"carol\" password=\"first\" remark=\"a\"/>"
                                    u"<ai username=\"carol\" password=\"second\" remark=\"b\"/>"
                                    u"</cAccountManager>")
                                  .get()));
  const auto accounts = Accounts(manager);
  // Three elements give two accounts: the two carol entries share one key, and the later one
  // overwrites the password and remark of the first.
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts.at(u"").first, u"nameless");  // key 0
  EXPECT_EQ(accounts.at(u"carol"), std::make_pair(std::u16string(u"second"), std::u16string(u"b")));
  // Without an exempt child the old exempt addresses are gone too.
  EXPECT_EQ(manager.ExemptAddresses().Count(), 0u);

  // A wrong root or a null element must be refused before the old content is cleared, so the two
  // accounts read above are still there afterwards.
  EXPECT_FALSE(manager.FromXml(Parse(u"<CPortDefine/>").get()));
  EXPECT_FALSE(manager.FromXml(nullptr));
  EXPECT_EQ(manager.GetCount(), 2u);
}

TEST(AccountManager, NamesAreKeyedByTheirFirstEightBytes) {
  CAccountManager manager;
  // Ten ASCII characters take ten bytes, so only "abcdefgh" goes into the key and the trailing
  // "ij" is lost.
  EXPECT_TRUE(manager.SetAccount(u"abcdefghij", u"p", u"r"));
  EXPECT_TRUE(manager.Exists(u"abcdefgh"));
  // Overwriting an existing account also returns true, so the result does not tell a new account
  // from a changed one.
  EXPECT_TRUE(manager.SetAccount(u"abcdefghXY", u"p2", u"r2"));  // the same account
  EXPECT_EQ(manager.GetCount(), 1u);
  const auto element = manager.ToXml();
  const CXmlElement* account = Child(*element, u"AI");
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->GetAttribute(u"username"), u"abcdefgh");
  EXPECT_EQ(account->GetAttribute(u"password"), u"p2");

  EXPECT_FALSE(manager.Remove(u"nobody"));
  EXPECT_EQ(manager.GetCount(), 1u);
  EXPECT_TRUE(manager.Remove(u"abcdefgh"));
  // Removal by name and by key reach the same entry; it is already gone, so the second call
  // returns false.
  EXPECT_FALSE(manager.RemoveKey(AccountNameToKey(u"abcdefgh")));
  EXPECT_EQ(manager.GetCount(), 0u);
}

TEST(AccountManager, ClearEmptiesAccountsAndExemptSet) {
  CAccountManager manager;
  manager.SetAccount(u"a", u"", u"");
  manager.ExemptAddresses().Add(0x0100007F);
  manager.Clear();
  EXPECT_EQ(manager.GetCount(), 0u);
  EXPECT_EQ(manager.ExemptAddresses().Count(), 0u);
}

TEST(AccountManager, ToXmlNeverSendsAShortenedList) {
  CAccountManager manager;
  // The names run from "usera" to "usert". At five bytes each they fit in the key whole, so the 20
  // accounts stay distinct.
  for (int i = 0; i < 20; ++i) manager.SetAccount(u"user" + std::u16string(1, u'a' + i), u"pw", u"");
  // Fail each allocation in turn: the result is either null or complete.
  const long nulls = failalloc::CountNullResults([&] { return manager.ToXml(); },
                                                 [](const CXmlElement& element, long n) {
                                                   size_t accounts = 0;
                                                   for (const auto& child : element.Children())
                                                     accounts += child->IsTag(u"AI");
                                                   // EXPECT is needed here, because ASSERT returns
                                                   // without a value and would not compile in a lambda
                                                   // that returns bool.
                                                   EXPECT_EQ(accounts, 20u) << "allocation " << n;
                                                   EXPECT_NE(Child(element, u"CIPMangager"), nullptr);
                                                   return accounts == 20u;
                                                 });
  // More than 20 nulls for 20 accounts shows that failures struck deep into the writing and not
  // just at its first allocation.
  EXPECT_GT(nulls, 20);
}

}  // namespace
