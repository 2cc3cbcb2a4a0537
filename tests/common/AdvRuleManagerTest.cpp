// The list of advanced rules: found and removed by name, read in order and written whole or not at all.
#include "common/AdvRuleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FailingAlloc.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Parse;
using xmltest::SameXml;

// Exercises an ordered list of rules that owns its entries: Add takes a unique_ptr, FindByName
// lends a plain pointer, and RemoveByName gives ownership back. The two helpers build a rule with
// just a name and read all names back in list order. XML tests go from a parsed literal through
// FromXml to ToXml and back again, checking order and what a refused read leaves behind. The last
// test makes allocations fail during writing.
std::unique_ptr<CAdvRule> Named(const std::string& name) {
  auto rule = std::make_unique<CAdvRule>(nullptr);
  rule->m_strName = name;
  return rule;
}

// Comparing this vector checks the count, order and spelling of the names in one step.
std::vector<std::string> Names(const CAdvRuleManager& list) {
  std::vector<std::string> names;
  list.CollectNames(names);
  return names;
}

TEST(AdvRuleManager, FindsAndRemovesByNameIgnoringCase) {
  CAdvRuleManager list(nullptr);
  EXPECT_EQ(list.Count(), 0u);
  list.Add(Named("Work"));
  list.Add(Named("lunch"));
  list.Add(Named("WORK"));  // the list itself allows duplicates
  // A null rule is dropped without an entry, so the list below has three names and not four.
  list.Add(nullptr);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Work", "lunch", "WORK"}));

  CAdvRule* found = list.FindByName("work");
  ASSERT_NE(found, nullptr);
  // Both "Work" and "WORK" match, and the search returns the one added first. The pointer stays
  // owned by the list.
  EXPECT_EQ(found->m_strName, "Work");
  EXPECT_EQ(list.FindByName("Lunch"), list.FindByName("LUNCH"));
  // The whole name has to match; a leading part such as "lunc" is not enough.
  EXPECT_EQ(list.FindByName("lunc"), nullptr);

  EXPECT_EQ(list.RemoveByName("missing"), nullptr);
  EXPECT_EQ(list.Count(), 3u);

  // Ownership passes to the caller; the first match goes.
  std::unique_ptr<CAdvRule> removed = list.RemoveByName("wOrK");
  ASSERT_NE(removed, nullptr);
  // The very same object comes back, not a copy, so found stays valid for as long as removed holds
  // it.
  EXPECT_EQ(removed.get(), found);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"lunch", "WORK"}));
  // With the first match gone, the duplicate that was hidden behind it is now the one found.
  EXPECT_EQ(list.FindByName("work")->m_strName, "WORK");

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(AdvRuleManager, ReadsFixtureInOrderAndWritesItBack) {
  const auto fixture = Parse(
      u"<CAdvRuleManager>"
      u"<CAdvRule><TimeRule TR=\"1/127/0/0/0/23/59/59/all\"/></CAdvRule>"
      u"<CAdvRule><AppRule AS=\"3\" AB=\"4\" AI=\"5\"/></CAdvRule>"
      u"<Other/>"
      u"</CAdvRuleManager>");
  CAdvRuleManager list(nullptr);
  // This rule must vanish, which shows that reading replaces the list instead of appending to it.
  list.Add(Named("stale"));
  ASSERT_TRUE(list.FromXml(fixture.get()));
  // A child of another tag still gives a rule, with the defaults and an empty name.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"all", "", ""}));
  EXPECT_EQ(list.FindByName("stale"), nullptr);
  // The end time 23/59/59 becomes seconds since midnight: (23 * 60 + 59) * 60 + 59 = 86399.
  EXPECT_EQ(list.FindByName("all")->m_nEndOfDay, 86399);

  const auto written = list.ToXml();
  ASSERT_EQ(written->Children().size(), 3u);
  EXPECT_TRUE(written->IsTag(u"CAdvRuleManager"));
  // Reading the second child into a separate rule shows that it kept both its place and its
  // values.
  CAdvRule second(nullptr);
  ASSERT_TRUE(second.FromXml(written->Children()[1]));
  EXPECT_EQ(second.m_nAS, 3);
  EXPECT_EQ(second.m_nAI, 5);
  // The Other element leaves no trace of its own tag: it is written exactly as an untouched rule
  // would be.
  CAdvRule defaults(nullptr);
  EXPECT_TRUE(SameXml(defaults.ToXml().get(), written->Children()[2]));

  // Read back, the written list gives the same list.
  CAdvRuleManager copy(nullptr);
  ASSERT_TRUE(copy.FromXml(written.get()));
  EXPECT_TRUE(SameXml(written.get(), copy.ToXml().get()));
}

TEST(AdvRuleManager, WrongTagChangesNothingAndEmptyElementEmptiesTheList) {
  CAdvRuleManager list(nullptr);
  list.Add(Named("keep"));
  // CAdvRule is the tag of an entry, not of the list. The read is refused before anything is
  // cleared, so "keep" survives.
  EXPECT_FALSE(list.FromXml(Parse(u"<CAdvRule/>").get()));
  EXPECT_FALSE(list.FromXml(nullptr));
  EXPECT_EQ(Names(list), std::vector<std::string>{"keep"});

  // An element without children is valid input and means an empty list, unlike a wrong tag or
  // null. The tag is matched ignoring case.
  ASSERT_TRUE(list.FromXml(Parse(u"<cadvrulemanager/>").get()));
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_TRUE(SameXml(Parse(u"<CAdvRuleManager/>").get(), list.ToXml().get()));
}

TEST(AdvRuleManager, WritesEveryRuleOrNothing) {
  CAdvRuleManager list(nullptr);
  // Both rules carry nested elements and filled sets, so the writer has allocations to lose at
  // several depths and not only for the list itself.
  ASSERT_TRUE(list.FromXml(Parse(u"<CAdvRuleManager>"
                                 u"<CAdvRule><TimeRule TR=\"1/1/1/1/1/1/1/1/a\"/><IPRule m_nCtrlType=\"1\">"
                                 u"<CIPMangager V=\"1.2.3.4\"/></IPRule></CAdvRule>"
                                 u"<CAdvRule><AppRule AS=\"1\"><KeyLibRule><BlockKeyLib><CStringLib V=\"w\"/>"
                                 u"</BlockKeyLib></KeyLibRule></AppRule></CAdvRule>"
                                 u"</CAdvRuleManager>")
                               .get()));
  // The reference is written while allocation still works. Each later non-null result is compared
  // with it, so one lost node anywhere counts as a mismatch.
  const auto complete = list.ToXml();
  ASSERT_NE(complete, nullptr);
  // With each allocation failing in turn the writer gives the whole list or null, never a shortened one.
  const long nulls = failalloc::CountNullResults(
      [&] { return list.ToXml(); },
      [&](const CXmlElement& written, long) { return static_cast<bool>(SameXml(complete.get(), &written)); });
  // Guards against a run in which hardly any failure reached the writer, which would make the
  // comparison above prove little.
  EXPECT_GT(nulls, 10);
}

}  // namespace
