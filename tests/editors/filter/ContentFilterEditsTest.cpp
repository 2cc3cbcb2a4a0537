// The content-filter editor's window-free core: the category and caption of a filter kind, the action bits of
// the option byte, and OK's copy of the shown category into the checked groups with one request 139 each.
#include "editors/filter/core/ContentFilterEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/MachineManager.h"
#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

TEST(ContentFilterKindTest, KindsPickTheirCategoryAndCaption) {
  struct Case {
    int32_t kind;
    int32_t category;
    uint32_t caption;
  };
  // Kinds 0 to 9 have a category of their own, and others use category 0. A caption does not
  // identify its category: kind 9 edits category 9 but shares caption 271 with category 0.
  const Case cases[] = {{0, 0, 271}, {1, 1, 356}, {4, 4, 359},  {5, 5, 273},
                        {8, 8, 276}, {9, 9, 271}, {12, 0, 271}, {-1, 0, 271}};
  for (const Case& c : cases) {
    EXPECT_EQ(FilterCategoryOf(c.kind), c.category) << c.kind;
    EXPECT_EQ(FilterCaptionId(c.kind), c.caption) << c.kind;
  }
}

TEST(ContentFilterActionsTest, OnlyBitsZeroAndThreeFollowTheBoxes) {
  struct Case {
    uint8_t option;
    bool alarm;
    bool block;
    uint8_t result;
  };
  // Block is bit 0 and alarm is bit 3. Starting from 12, binary 1100, block only clears bit 3 and
  // sets bit 0, which gives 0101, or 5. From 0xFF, clearing both leaves 0xF6.
  const Case cases[] = {
      {12, false, true, 5},        // block only
      {12, true, false, 12},       // alarm only
      {12, true, true, 13},        //
      {12, false, false, 4},       // neither: both cleared
      {0xF6, false, true, 0xF7},   // bits 1, 2, 4-7 survive
      {0xFF, false, false, 0xF6},  //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyFilterActions(c.option, c.alarm, c.block), c.result) << int(c.option) << c.alarm << c.block;
  }
}

class ContentFilterEditsTest : public ::testing::Test {
 protected:
  // The helper takes the group first, while GetFilterCategory takes the kind first; both are
  // int32_t, so a swap would compile. The reference is to the manager's own category.
  CContentFilterManager::Category& Category(int32_t group, int32_t kind) {
    return *GetFilterCategory(manager, kind, group);
  }
  std::vector<std::string> Words(int32_t group, int32_t kind) {
    std::vector<std::string> words;
    Category(group, kind).words.GetAll(words);
    // The words come from a set without a fixed order, so they are sorted before a comparison.
    std::sort(words.begin(), words.end());
    return words;
  }
  PacketSender Sender() {
    return [this](std::string packet) { sent.push_back(*Decode(packet)); };
  }

  CMachineManager manager;
  CRequestComposer composer;
  std::vector<DecodedPacket> sent;
};

TEST_F(ContentFilterEditsTest, TheShownCategoryIsCopiedIntoEveryOtherCheckedGroupAndEachIsSent) {
  // This id must turn up in the header of each request, unlike the bandwidth requests, whose
  // header words stay 0.
  composer.SetSessionUserId(7);
  Category(3, 6).m_byOption = 9;
  Category(3, 6).words.AddFromString("abc/def");
  Category(5, 6).words.AddFromString("old");
  // A neighbouring category of the target group, there to show that the copy stays within kind 6.
  Category(5, 5).words.AddFromString("other kind");
  // Group 3 is the source and also one of the targets: it needs no copy but still gets its
  // request, hence 2. In group 5 the word "old" disappears, because the copy replaces the words
  // and does not merge them.
  EXPECT_EQ(SetGroupContentFilters(manager, composer, Sender(), 6, 3, {3, 5}), 2u);
  EXPECT_EQ(Words(5, 6), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(Category(5, 6).m_byOption, 9);
  EXPECT_EQ(Words(5, 5), std::vector<std::string>{"other kind"});
  ASSERT_EQ(sent.size(), 2u);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].header.m_dwType, static_cast<uint32_t>(MSG_SET_CONTENT_FILTER));
    EXPECT_EQ(sent[i].header.AccountWord(0), 7u);
    ASSERT_EQ(sent[i].fields.size(), 2u);
    EXPECT_EQ(sent[i].fields[0], (Field{"gid", i == 0 ? "3" : "5"}));
    const auto element = XmlParseBytes(sent[i].fields[1].value.data(), sent[i].fields[1].value.size());
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->IsTag(u"CS"));
    EXPECT_EQ(element->GetAttribute(u"CT"), u"6");
    EXPECT_EQ(element->GetAttribute(u"CO"), u"9");
  }
  // Kind 12 edits category 0.
  EXPECT_EQ(&Category(5, 12), &Category(5, 0));
  // Comparing addresses proves that both calls reach one and the same category, which equal
  // contents would not.
  EXPECT_EQ(&Category(120, 0), &Category(0, 0));  // a group above 99 is group 0
}

}  // namespace
