// The address editors' window-free core: never-blocked addresses sent one at a time before the copy changes,
// idle ranges keyed by their start, and the whole idle list as one direct pack.
#include "editors/addresses/core/AddressEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LockedSets.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "res/ids/SharedIds.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Exercises the calls beneath the address dialogs with a plain composer and a sender that decodes
// each packet into a list. Never-blocked calls change the set and send at once; idle calls change
// only the ranges, and SendIdleRanges sends them together. The tests compare both the container
// and the packets, so a change without a request, or the reverse, is caught.
uint32_t Ip(const char* dotted) { return *ParseIp(dotted); }

class AddressEditsTest : public ::testing::Test {
 protected:
  // A user id other than 0 shows which requests carry it: never-blocked ones have 7 in their first
  // account word, the idle list has 0.
  void SetUp() override { composer.SetSessionUserId(7); }
  PacketSender Sender() {
    // Each call must bring one whole packet, since the decoded result is dereferenced unchecked.
    return [this](std::string packet) { sent.push_back(*Decode(packet)); };
  }

  CRequestComposer composer;
  std::vector<DecodedPacket> sent;
};

TEST_F(AddressEditsTest, NeverBlockedAddressesGoOutOneAtATime) {
  CIPMangager set;
  EXPECT_TRUE(AddNeverBlocked(set, Ip("10.0.0.7"), composer, Sender()));
  // False means nothing was done; the count of two packets below confirms that no request went out
  // for it.
  EXPECT_FALSE(AddNeverBlocked(set, Ip("10.0.0.7"), composer, Sender()));  // held already: silent
  EXPECT_TRUE(set.Contains(Ip("10.0.0.7")));
  EXPECT_TRUE(RemoveNeverBlocked(set, Ip("10.0.0.7"), composer, Sender()));
  EXPECT_EQ(set.Count(), 0u);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_ADD_ALLOWED_IP));
  EXPECT_EQ(sent[1].header.m_dwType, static_cast<uint32_t>(MSG_REMOVE_ALLOWED_IP));
  for (const DecodedPacket& packet : sent) {
    EXPECT_EQ(packet.header.AccountWord(0), 7u);
    EXPECT_EQ(packet.fields, (FieldList{{"ip", "10.0.0.7"}}));
  }
}

TEST_F(AddressEditsTest, IdleRangesAreKeyedByTheirStartAndMayOverlap) {
  CIPSectManager ranges;
  EXPECT_EQ(AddIdleRange(ranges, Ip("10.0.0.1"), Ip("10.0.0.5")), 0u);
  // The result is 0 on success, otherwise the id of the message to show. The start alone decides,
  // so the different end does not help.
  EXPECT_EQ(AddIdleRange(ranges, Ip("10.0.0.1"), Ip("10.0.0.9")), static_cast<uint32_t>(ids::IDS_RANGE_START_TAKEN));
  EXPECT_EQ(AddIdleRange(ranges, Ip("10.0.0.2"), Ip("10.0.0.5")), 0u);
  std::vector<std::pair<uint32_t, uint32_t>> held;
  ranges.GetRanges(held);
  EXPECT_EQ(held.size(), 2u);
  EXPECT_TRUE(ranges.Contains(Ip("10.0.0.1")));

  RemoveIdleRange(ranges, "10.0.0.1/10.0.0.5");
  // Text whose start is no address removes nothing, even though its end matches the range still
  // held.
  RemoveIdleRange(ranges, "not an address/10.0.0.5");
  held.clear();
  ranges.GetRanges(held);
  EXPECT_EQ(held, (std::vector<std::pair<uint32_t, uint32_t>>{{Ip("10.0.0.2"), Ip("10.0.0.5")}}));
  EXPECT_TRUE(sent.empty());  // nothing goes out before OK
}

TEST_F(AddressEditsTest, TheWholeIdleListGoesOutAsOneDirectPack) {
  CIPSectManager ranges;
  ranges.Add(Ip("10.0.0.1"), Ip("10.0.0.5"));
  EXPECT_TRUE(SendIdleRanges(ranges, composer, Sender()));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_IDLE_RANGES));
  // Stays 0 although the session has user 7, which sets this pack apart from the never-blocked
  // requests.
  EXPECT_EQ(sent[0].header.AccountWord(0), 0u);
  EXPECT_EQ(sent[0].header.m_dwService, 0u);
  ASSERT_EQ(sent[0].fields.size(), 1u);
  EXPECT_EQ(sent[0].fields[0].key, "xml");
  const auto element = XmlParseBytes(sent[0].fields[0].value.data(), sent[0].fields[0].value.size());
  ASSERT_TRUE(element);
  EXPECT_TRUE(element->IsTag(u"CIPSectManager"));
  // One range gives plain start/end text, the same form RemoveIdleRange takes.
  EXPECT_EQ(element->GetAttribute(u"V"), u"10.0.0.1/10.0.0.5");
}

}  // namespace
