// The content filter's categories: defaults, the XML they read and write, categories outside the table.
#include "common/ContentFilterManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FailingAlloc.h"
#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Parse;
using xmltest::SameXml;

// Checks how CContentFilterManager keeps an option byte and a word list per category and moves
// them to and from CS elements. Words copies a category's list into a std::set, so comparisons do
// not depend on the order of the words. Whole documents go through FromXml, which clears first,
// and single categories through ItemFromXml and ItemToXml. The last test relies on the replaced
// global allocator to make each allocation of a write fail in turn.
std::set<std::string> Words(const CContentFilterManager& manager, int category) {
  std::vector<std::string> list;
  manager.GetCategory(category).words.GetAll(list);
  return {list.begin(), list.end()};
}

TEST(ContentFilterManager, FreshCategoriesHaveOptionTwelveAndNoWords) {
  CContentFilterManager manager;
  for (int category = 0; category < CContentFilterManager::kCategoryCount; ++category) {
    EXPECT_EQ(manager.GetCategory(category).m_byOption, 12);
    EXPECT_EQ(manager.GetCategory(category).words.Count(), 0u);
  }
  // A category without words is still written, with an empty CV; only an index outside the table
  // gives null.
  EXPECT_TRUE(SameXml(Parse(u"<CS CT=\"9\" CO=\"12\" CV=\"\"/>").get(), manager.ItemToXml(9).get()));
  EXPECT_EQ(manager.ItemToXml(10), nullptr);
  EXPECT_EQ(manager.ItemToXml(-1), nullptr);
}

TEST(ContentFilterManager, ReadsFixtureAndWritesEachCategoryBack) {
  const auto fixture = Parse(
      u"<CContentFilterManager>"
      u"<CS CT=\"3\" CO=\"5\" CV=\"赌博\"/>"
      u"<CS CT=\"7\" CO=\"268\" CV=\"a/b\"/>"
      u"<Other CT=\"1\" CO=\"1\" CV=\"z\"/>"
      u"</CContentFilterManager>");
  CContentFilterManager manager;
  manager.GetCategory(1).words.Add("stale");
  ASSERT_TRUE(manager.FromXml(fixture.get()));
  EXPECT_EQ(manager.GetCategory(3).m_byOption, 5);
  EXPECT_EQ(Words(manager, 3), std::set<std::string>{ToAnsi(u"赌博")});
  EXPECT_EQ(manager.GetCategory(7).m_byOption, 12);  // the low byte of 268
  EXPECT_EQ(Words(manager, 7), (std::set<std::string>{"a", "b"}));
  EXPECT_TRUE(Words(manager, 1).empty());  // FromXml clears first

  // The element can be compared directly because category 3 has one word and an option below 256,
  // so nothing is reordered or cut.
  EXPECT_TRUE(SameXml(fixture->Children()[0], manager.ItemToXml(3).get()));
  const auto seven = manager.ItemToXml(7);
  EXPECT_EQ(seven->GetAttribute(u"CO"), u"12");
  // Two words could come back in either order, so category 7 is read into a second manager and
  // compared as a set.
  CContentFilterManager copy;
  ASSERT_TRUE(copy.ItemFromXml(seven.get()));
  EXPECT_EQ(Words(copy, 7), (std::set<std::string>{"a", "b"}));
}

TEST(ContentFilterManager, CategoryOutsideTheTableIsSkipped) {
  CContentFilterManager manager;
  // The word shows whether a refused item was stored in category 0 or cleared it.
  manager.GetCategory(0).words.Add("keep");
  for (const char16_t* ct : {u"12", u"10", u"-1"}) {
    EXPECT_FALSE(manager.ItemFromXml(Parse(u"<CS CT=\"" + std::u16string(ct) + u"\" CO=\"1\" CV=\"x\"/>").get()));
  }
  EXPECT_FALSE(manager.ItemFromXml(Parse(u"<CT CT=\"0\" CO=\"1\" CV=\"x\"/>").get()));
  EXPECT_EQ(manager.GetCategory(0).m_byOption, 12);
  EXPECT_EQ(Words(manager, 0), std::set<std::string>{"keep"});

  EXPECT_FALSE(manager.FromXml(Parse(u"<CS CT=\"0\"/>").get()));
  EXPECT_EQ(Words(manager, 0), std::set<std::string>{"keep"});
}

TEST(ContentFilterManager, ItemIsWrittenWholeOrNotAtAll) {
  CContentFilterManager manager;
  manager.GetCategory(5).words.AddFromString("one/two/three");
  // Built while no allocation fails, as the measure for the later results.
  const auto complete = manager.ItemToXml(5);
  // Allocation 0 fails, then 1, and so on until a run needs no failing one. Each result must be
  // null or equal to the complete element.
  const long nulls = failalloc::CountNullResults(
      [&] { return manager.ItemToXml(5); },
      [&](const CXmlElement& written, long) { return static_cast<bool>(SameXml(complete.get(), &written)); });
  // At least one failure must have ended in null. A null without a failed allocation gives -1,
  // which fails here too.
  EXPECT_GT(nulls, 0);
}

}  // namespace
