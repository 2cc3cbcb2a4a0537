// The word library editors' window-free core: which library a kind edits, the limits of the keyword and site
// libraries, and the requests that go out before the console's copy changes.
#include "editors/libraries/core/LibraryEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/WordLibraries.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "res/StringTable.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Calls the add, remove and lookup functions directly, with a plain set of libraries, a composer
// and a sender that stores decoded packets in place of a link. An entry passes through the kind's
// lookup, the duplicate and limit checks, the request and then the library; the tests compare the
// returned result, the library and the packets. The composer gets its user id first, because the
// packet header carries it.
class LibraryEditsTest : public ::testing::Test {
 protected:
  void SetUp() override { composer.SetSessionUserId(7); }

  static void Fill(CWordLibraries& into, int32_t kind, size_t count) {
    for (size_t n = 0; n < count; ++n) into.ForLibType(kind)->Add("entry" + std::to_string(n));
  }
  // The returned sender keeps a pointer to the fixture and appends to sent, so it may be used only
  // while the fixture lives.
  PacketSender Sender() {
    return [this](std::string packet) { sent.push_back(*Decode(packet)); };
  }

  CWordLibraries libraries;
  CRequestComposer composer;
  std::vector<DecodedPacket> sent;
};

TEST_F(LibraryEditsTest, LimitsOfTheKeywordAndSiteLibraries) {
  struct Case {
    const char* name;
    int32_t kind;
    size_t held;
    const char* entry;
    LibraryAdd result;
  };
  // The two limits count differently: keywords stop once 50 are held, sites once 201 are, so 200
  // sites still take one more. The word entry3 is among entry0 to entry49, so with 50 held it
  // gives kIgnored, not kFull.
  const Case cases[] = {
      {"49 keywords take one more", 10, 49, "casino", LibraryAdd::kAdded},
      {"50 keywords refuse with box 180", 10, 50, "casino", LibraryAdd::kFull},
      {"a keyword held already is ignored before the limit", 10, 50, "entry3", LibraryAdd::kIgnored},
      {"200 sites take one more", 1, 200, "example.com", LibraryAdd::kAdded},
      {"201 sites ignore the next without a box", 1, 201, "example.com", LibraryAdd::kIgnored},
      {"a site held already", 9, 3, "entry1", LibraryAdd::kIgnored},
      {"no library of kind 11", 11, 0, "example.com", LibraryAdd::kIgnored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWordLibraries held;
    sent.clear();
    // Kind 11 has no library for Fill to write to; its count of 0 skips the call.
    if (c.held) Fill(held, c.kind, c.held);
    // The number of entries is passed in by the caller and here equals what Fill stored.
    EXPECT_EQ(AddLibraryEntry(held, c.kind, c.entry, c.held, composer, Sender()), c.result);
    const bool added = c.result == LibraryAdd::kAdded;
    ASSERT_EQ(sent.size(), added ? 1u : 0u);
    // Null for kind 11, where there is no count to compare.
    if (const CStringLib* set = held.ForLibType(c.kind)) {
      EXPECT_EQ(set->Count(), c.held + (added ? 1 : 0));
    }
    if (!added) continue;
    EXPECT_TRUE(held.ForLibType(c.kind)->Contains(c.entry));
    EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_ADD_LIBRARY_WORD));
    EXPECT_EQ(sent[0].header.AccountWord(0), 7u);
    EXPECT_EQ(sent[0].fields, (FieldList{{"libtype", std::to_string(c.kind)}, {"kvalue", c.entry}}));
  }
}

TEST_F(LibraryEditsTest, EachKindEditsItsOwnSetUnderItsOwnButtonAndTitle) {
  // Both arrays are indexed by kind - 1, and the sets do not follow the kinds: kind 5 edits set 8
  // under button 1154, kind 10 edits set 17 under button 1290.
  const int sets[] = {0, 1, 2, 3, 8, 7, 6, 4, 5, 17};
  const int buttons[] = {1112, 1053, 1110, 1272, 1154, 1277, 1278, 1279, 1153, 1290};
  ASSERT_EQ(LibraryKinds().size(), 10u);
  for (int32_t kind = 1; kind <= 10; ++kind) {
    SCOPED_TRACE(kind);
    const LibraryKind* library = FindLibraryKind(kind);
    ASSERT_NE(library, nullptr);
    // The table must stay sorted by kind without gaps, so that kind k stands at index k - 1.
    EXPECT_EQ(&LibraryKinds()[kind - 1], library);
    EXPECT_EQ(library->buttonId, buttons[kind - 1]);
    // Each kind adds a different word, w1 to w10, so finding w5 in set 8 shows that kind 5 wrote
    // it there.
    const std::string word = "w" + std::to_string(kind);
    EXPECT_EQ(AddLibraryEntry(libraries, kind, word, 0, composer, Sender()), LibraryAdd::kAdded);
    EXPECT_TRUE(libraries.Get(sets[kind - 1]).Contains(word));
  }
  EXPECT_EQ(LoadStr(FindLibraryKind(5)->titleId), u"影视娱乐网址库管理");
  EXPECT_EQ(LoadStr(FindLibraryKind(5)->buttonTextId), u"影视娱乐网址库管理");
  EXPECT_EQ(LoadStr(FindLibraryKind(6)->titleId), u"游戏库网址管理");
  // 0 and 11 lie just outside the valid kinds and give null.
  EXPECT_EQ(FindLibraryKind(0), nullptr);
  EXPECT_EQ(FindLibraryKind(11), nullptr);
}

TEST_F(LibraryEditsTest, DeletionSendsTheEntrysBytesThenRemovesIt) {
  const std::string word = ToAnsi(u"赌博");
  libraries.ForLibType(10)->Add(word);
  EXPECT_TRUE(RemoveLibraryEntry(libraries, 10, word, composer, Sender()));
  EXPECT_FALSE(libraries.ForLibType(10)->Contains(word));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_REMOVE_LIBRARY_WORD));
  EXPECT_EQ(sent[0].fields, (FieldList{{"libtype", "10"}, {"kvalue", word}}));
  // Kind 12 has no library: the call returns false and sends nothing, so the one packet counted
  // below is still that of the first removal.
  EXPECT_FALSE(RemoveLibraryEntry(libraries, 12, word, composer, Sender()));
  EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
