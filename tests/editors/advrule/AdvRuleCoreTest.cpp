// The advanced-rule editors' window-free core: what the part editors do to a rule's sets, which pages the
// sheet holds for which console user, the page's name and time checks, request 278 and the interval between
// two sends. The windows are tested in AdvPartDlgGuiTest.cpp and AdvRuleSheetGuiTest.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/AdvRule.h"
#include "common/AdvRuleManager.h"
#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "editors/advrule/core/AdvPartLists.h"
#include "editors/advrule/core/AdvRuleEdits.h"
#include "editors/advrule/core/AdvRulePages.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// The parse result is dereferenced unchecked, so pass only well-formed addresses.
uint32_t Ip(const char* dotted) { return *ParseIp(dotted); }

// Collects the keys, not the texts shown, because removal goes by the key.
std::vector<std::string> Keys(const PartSet& set) {
  std::vector<std::string> keys;
  for (const PartEntry& entry : PartEntries(set)) keys.push_back(entry.key);
  return keys;
}

// All cases point into one rule, each at a different set, so every case starts with its set empty
// and has to leave it empty.
TEST(AdvPartListsTest, EachKindListsAddsRefusesAndRemovesByItsEntry) {
  CAdvRule rule(nullptr);
  struct Case {
    const char* name;
    PartSet set;
    // Two numbers and a text: single addresses and ports use the first number, ranges use both as
    // start and end, and words use only the text.
    PartValue value;
    std::string entry;  // what the value is listed as
    PartValue taken;    // a second value: refused with the box, or skipped silently
    // The box that refuses the second value; 0 means it is skipped without one.
    uint32_t takenBox;
  };
  const Case cases[] = {
      {"address", &rule.m_ipRule.addresses, {Ip("10.0.0.7"), 0, u""}, "10.0.0.7", {Ip("10.0.0.7"), 0, u""}, 0},
      {"address range",
       &rule.m_ipRule.ranges,
       {Ip("10.0.0.1"), Ip("10.0.0.5"), u""},
       "10.0.0.1/10.0.0.5",
       {Ip("10.0.0.1"), Ip("10.0.0.9"), u""},
       152},
      {"port", &rule.m_tcpRule.ports, {8080, 0, u""}, "8080", {8080, 0, u""}, 0},
      {"port range", &rule.m_udpRule.ranges, {1000, 2000, u""}, "1000/2000", {1000, 3000, u""}, 155},
      {"word", &rule.m_fileUp.block, {0, 0, u"zip"}, "zip", {0, 0, u"zip"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PartAdd added = AddPartValue(c.set, c.value);
    EXPECT_EQ(added.box, 0u);
    // An entry comes back only when the set has changed, so there is one here and none for the
    // repeated value below.
    ASSERT_TRUE(added.entry);
    EXPECT_EQ(added.entry->key, c.entry);
    EXPECT_EQ(Keys(c.set), std::vector<std::string>{c.entry});
    const PartAdd again = AddPartValue(c.set, c.taken);
    EXPECT_EQ(again.box, c.takenBox);
    EXPECT_FALSE(again.entry);
    EXPECT_EQ(Keys(c.set), std::vector<std::string>{c.entry});  // a taken range start keeps its end
    EXPECT_TRUE(RemovePartEntry(c.set, c.entry));
    EXPECT_TRUE(IsPartSetEmpty(c.set));
  }
  // A range entry without two fields stays, and so does its range.
  rule.m_ipRule.ranges.Add(Ip("10.0.0.1"), Ip("10.0.0.5"));
  EXPECT_FALSE(RemovePartEntry(&rule.m_ipRule.ranges, "10.0.0.1"));
  EXPECT_EQ(rule.m_ipRule.ranges.Count(), 1u);
}

TEST(AdvPartListsTest, AWordIsRemovedByTheBytesItWasListedFrom) {
  CAdvRule rule(nullptr);
  // Bytes that are no text of the code page: their wide form does not turn back into them.
  const std::string odd = "ab\xFF";
  rule.m_fileDown.allow.Add(odd);
  const std::vector<PartEntry> entries = PartEntries(&rule.m_fileDown.allow);
  ASSERT_EQ(entries.size(), 1u);
  // Converting the shown text back gives other bytes, so a removal by text would miss the word;
  // the key keeps the original bytes.
  EXPECT_NE(ToAnsi(entries[0].text), odd);
  EXPECT_TRUE(RemovePartEntry(&rule.m_fileDown.allow, entries[0].key));
  EXPECT_EQ(rule.m_fileDown.allow.Count(), 0u);
}

TEST(AdvPartListsTest, RangeSetsHoldTwentyRanges) {
  CAdvRule rule(nullptr);
  // Starts 0, 10 and so on to 180: 19 ranges, which leaves room for exactly one more.
  for (int32_t i = 0; i < 19; ++i) rule.m_tcpRule.ranges.Add(i * 10, i * 10 + 5);
  EXPECT_EQ(CheckRangeRoom(&rule.m_tcpRule.ranges), 0u);
  rule.m_tcpRule.ranges.Add(500, 600);
  // The full set is reported before a value is offered, so a caller can ask this before opening
  // its value dialog.
  EXPECT_EQ(CheckRangeRoom(&rule.m_tcpRule.ranges), 151u);
  EXPECT_EQ(CheckRangeRoom(&rule.m_tcpRule.ports), 0u);  // lists of single values have no limit
}

TEST(AdvRulePagesTest, PagesFollowTheUsersGroupLimitAndRuleRight) {
  CMachineManager store;
  // Group 0 is not marked here and still gets its page below.
  for (int32_t g : {3, 5, 99}) store.GetGroupRule(g)->m_nUsed = 1;
  store.GetGroupRule(5)->SetName(std::string(60, 'x'));
  struct Case {
    int32_t group;
    int32_t rule;
    std::vector<std::pair<int32_t, int32_t>> pages;  // type, id
  };
  // Group -1 means no limit: the whole network's page (type 50) comes first, then the groups. A
  // user limited to group 3 gets that page alone, and without the rule right there are no pages.
  const Case cases[] = {
      {-1, 1, {{50, -1}, {20, 0}, {20, 3}, {20, 5}}},  // group 99 gets no page
      {3, 1, {{20, 3}}},
      {-1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    store.GetPurView()->m_nOPGid = c.group;
    store.GetPurView()->m_bSetRule = c.rule;
    std::vector<std::pair<int32_t, int32_t>> pages;
    for (const AdvRulePageKey& page : AdvRulePages(store)) pages.emplace_back(page.type, page.id);
    EXPECT_EQ(pages, c.pages);
  }
  // The last case left the rule right at 0, which gives no pages; it has to be set again before
  // pages are indexed.
  store.GetPurView()->m_nOPGid = -1;
  store.GetPurView()->m_bSetRule = 1;
  const std::vector<AdvRulePageKey> pages = AdvRulePages(store);
  EXPECT_EQ(pages[0].title, u"所有机器");
  // Page 3 is group 5, whose name of 60 letters is cut to 55.
  EXPECT_EQ(pages[3].title, std::u16string(55, u'x'));
  EXPECT_EQ(AdvRuleListOf(store, -1), store.GetGlobalRule()->GetAdvRules());
  // A group id out of range falls back to the list of group 0.
  EXPECT_EQ(AdvRuleListOf(store, 100), store.GetGroupRule(0)->GetAdvRules());
}

TEST(AdvRuleEditsTest, ANewNameIsRefusedWhenAnEntryBeginsWithIt) {
  const std::vector<std::u16string> names = {u"abc", u"工作时间"};
  struct Case {
    std::u16string name;
    bool taken;
  };
  // The new name is compared with the beginning of each entry, ignoring case: "ab" begins "abc"
  // and is taken, while "abcd" is longer than the entry and "b" occurs only inside it.
  const Case cases[] = {{u"ab", true},   {u"ABC", true}, {u"abc", true},    {u"abcd", false},
                        {u"工作", true}, {u"b", false},  {u"工作日", false}};
  for (const Case& c : cases) EXPECT_EQ(IsRuleNameTaken(names, c.name), c.taken) << ToUtf8(c.name);
}

// Only hours and minutes are passed. A period across midnight, such as 18:00 to 08:00, is refused
// as well.
TEST(AdvRuleEditsTest, TheEndMustFollowTheStartByMinutes) {
  EXPECT_FALSE(IsEndAfterStart(9, 0, 9, 0));  // 09:00:10 to 09:00:50: seconds do not count
  EXPECT_TRUE(IsEndAfterStart(9, 0, 9, 1));   // 09:00:59 to 09:01:00
  EXPECT_FALSE(IsEndAfterStart(18, 0, 8, 0));
}

TEST(AdvRuleEditsTest, SendsWaitAHundredMillisecondsAfterTheLast) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point now{};
  // The clock reads the local variable by reference, so adding to now moves the interval's time
  // without waiting.
  CSendInterval interval([&] { return now; });
  ASSERT_TRUE(interval.Due());  // never sent: due even at the clock's epoch
  // Asking Due() does not start the wait; only Sent() does, with the time that Due() gave. After
  // 99 ms a send is still held back, at 100 ms it is due.
  interval.Sent(*interval.Due());
  now += 99ms;
  EXPECT_FALSE(interval.Due());
  now += 1ms;
  ASSERT_TRUE(interval.Due());
  EXPECT_EQ(*interval.Due(), now);
}

TEST(AdvRuleEditsTest, TheRuleListGoesOutAsAnEditOfItsRuleSet) {
  CAdvRuleManager list(nullptr);
  auto rule = std::make_unique<CAdvRule>(nullptr);
  rule->m_strName = "night";
  list.Add(std::move(rule));
  CRequestComposer composer;
  // Marks an arrival before the list is composed, so that the edit recorded by composing counts as
  // the later of the two.
  const uint64_t before = composer.Edits().Arrive(0);
  std::string packet;
  ASSERT_EQ(ComposeRuleList(list, 20, 3, 7, composer, packet), 0u);
  const auto decoded = Decode(packet);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->header.m_dwType, static_cast<uint32_t>(MSG_ADVANCED_RULE));
  EXPECT_EQ(decoded->header.AccountWord(0), 7u);
  EXPECT_EQ(*FindField("rtype", decoded->fields), "20");
  EXPECT_EQ(*FindField("rid", decoded->fields), "3");
  EXPECT_EQ(FindField("xml", decoded->fields)->rfind("<CAdvRuleManager>", 0), 0u);
  // A rule list that arrived before the send cannot undo it.
  EXPECT_TRUE(composer.Edits().Predates(before, EditedPart::kRuleList, 3));
  // The edit is recorded for rule set 3 only, so a list for set 4 is not held back.
  EXPECT_FALSE(composer.Edits().Predates(before, EditedPart::kRuleList, 4));
}

TEST(AdvRuleEditsTest, AListTooLargeForAPacketIsRefusedWithBox319) {
  CAdvRuleManager list(nullptr);
  auto rule = std::make_unique<CAdvRule>(nullptr);
  // A fixed seed gives the same words on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter('a', 'z');
  // 20000 words of 10 letters are about 200,000 bytes before any markup.
  for (int word = 0; word < 20000; ++word) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += static_cast<char>(letter(random));
    rule->m_keyRule.allow.Add(text);
  }
  list.Add(std::move(rule));
  CRequestComposer composer;
  std::string packet;
  // The refusal comes back as the number of the box to show, where a composed list gives 0.
  EXPECT_EQ(ComposeRuleList(list, 50, -1, 7, composer, packet), 319u);
}

}  // namespace
