// The bandwidth slots of a rule set: their defaults, their text form and the types the table holds.
#include "common/BandWidthManager.h"

#include <gtest/gtest.h>

#include <string>

#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Parse;

// Checks CBandWidthManager by feeding its slots from text and XML and reading them back as nine
// numbers joined by slashes. Format is the common probe: it expects FormatType to succeed and
// starts from an empty string, so its result has no leading separator. Each test builds its own
// manager, so a slot that nothing has set must still show the default text.
std::string Format(CBandWidthManager& manager, int type) {
  std::string text;
  EXPECT_TRUE(manager.FormatType(type, text));
  return text;
}

TEST(BandWidthManager, FreshSlotsFormatTheDefaults) {
  CBandWidthManager manager;
  for (int type = 0; type < CBandWidthManager::kTypeCount; ++type) {
    EXPECT_EQ(Format(manager, type), "0/1/2000/4000/0/300/100/300/8") << type;
  }
  EXPECT_EQ(manager.GetCounter(3, 2).m_nCount, 0);

  // FormatType appends, with a separator, to text that is not empty.
  std::string text = "x";
  // Type 15 is the last one the table takes, so this covers its upper edge as well.
  ASSERT_TRUE(manager.FormatType(15, text));
  EXPECT_EQ(text, "x/0/1/2000/4000/0/300/100/300/8");
}

TEST(BandWidthManager, FormatTypeRefusesTypesOutsideTheTable) {
  CBandWidthManager manager;
  // 16 is the first type past the end. The text is filled beforehand so that a refused call which
  // clears or appends would show.
  for (int type : {16, -1, 1000}) {
    std::string text = "kept";
    EXPECT_FALSE(manager.FormatType(type, text)) << type;
    EXPECT_EQ(text, "kept");
  }
}

TEST(BandWidthManager, ParseTypeNeedsNineFields) {
  struct Case {
    const char* text;
    bool read;
    const char* formatted;
  };
  // A refused text must leave the slot whole: the eight-field case still formats the defaults, not
  // its first eight numbers. In the low-byte case 264 is 256 + 8, so 8 remains.
  const Case cases[] = {
      {"1/2/3/4/5/6/7/8/9", true, "1/2/3/4/5/6/7/8/9"},
      {"1/1/0/0/0/0/0/0/9/", true, "1/1/0/0/0/0/0/0/9"},      // trailing separator: empty tenth field
      {"/1/2/3/4/5/6/7/8/9", true, "1/2/3/4/5/6/7/8/9"},      // one leading separator is skipped
      {"1/2/3/4/5/6/7/8/264", true, "1/2/3/4/5/6/7/8/8"},     // the action keeps its low byte
      {"x/-2/3/4/5/6/7/8/9/10", true, "0/-2/3/4/5/6/7/8/9"},  // further fields ignored
      {"1/2/3/4/5/6/7/8", false, "0/1/2000/4000/0/300/100/300/8"},
      {"", false, "0/1/2000/4000/0/300/100/300/8"},
  };
  for (const Case& c : cases) {
    CBandWidthManager manager;
    EXPECT_EQ(manager.ParseType(4, c.text), c.read) << c.text;
    EXPECT_EQ(Format(manager, 4), c.formatted) << c.text;
  }
}

TEST(BandWidthManager, ReadsFsEntriesAndSkipsTypesOutsideTheTable) {
  const auto fixture = Parse(
      u"<CBandWidthManager>"
      u"<FS FT=\"2\" FV=\"1/5/100/200/1/60/10/20/1\"/>"
      u"<FS FT=\"15\" FV=\"1/1/1/1/1/1/1/1/9\"/>"
      u"<FS FT=\"16\" FV=\"9/9/9/9/9/9/9/9/9\"/>"
      u"<FS FT=\"-1\" FV=\"9/9/9/9/9/9/9/9/9\"/>"
      u"<FS FT=\"3\" FV=\"9/9/9\"/>"
      u"<Other FT=\"0\" FV=\"9/9/9/9/9/9/9/9/9\"/>"
      u"</CBandWidthManager>");
  CBandWidthManager manager;
  // The result is true although several entries are unusable: a bad entry is skipped and does not
  // fail the document.
  ASSERT_TRUE(manager.FromXml(fixture.get()));
  EXPECT_EQ(Format(manager, 2), "1/5/100/200/1/60/10/20/1");
  EXPECT_EQ(Format(manager, 15), "1/1/1/1/1/1/1/1/9");
  EXPECT_EQ(Format(manager, 0), "0/1/2000/4000/0/300/100/300/8");  // never overwritten by a bad type
  EXPECT_EQ(Format(manager, 3), "0/1/2000/4000/0/300/100/300/8");
  // In 1/5/100/200/1/60/10/20/1 this is the fourth field, and the action is the ninth.
  EXPECT_EQ(manager.GetSlot(2).m_nDownKBytes, 200);
  EXPECT_EQ(manager.GetSlot(2).m_byAction, 1);

  // The manager is not reset first; another tag changes nothing.
  ASSERT_TRUE(manager.FromXml(Parse(u"<cbandwidthmanager/>").get()));
  EXPECT_EQ(Format(manager, 2), "1/5/100/200/1/60/10/20/1");
  // An FS element is accepted as a child only, not as the root.
  EXPECT_FALSE(manager.FromXml(Parse(u"<FS FT=\"2\" FV=\"0/0/0/0/0/0/0/0/0\"/>").get()));
  EXPECT_EQ(Format(manager, 2), "1/5/100/200/1/60/10/20/1");
}

TEST(BandWidthManager, FormatRestartsTheTypesCountersAndZeroClearsEverything) {
  CBandWidthManager manager;
  Format(manager, 7);
  EXPECT_EQ(manager.GetCounter(7, 0).m_nCount, 0);
  // Zero leaves nine zeroes in each slot, which differs from the defaults of a fresh manager.
  manager.Zero();
  for (int type = 0; type < CBandWidthManager::kTypeCount; ++type) {
    EXPECT_EQ(Format(manager, type), "0/0/0/0/0/0/0/0/0");
  }
  manager.ResetCounters();
  EXPECT_EQ(manager.GetCounter(7, 0).m_dwStartTick, 0u);
}

}  // namespace
