// The machine tree's polls: the periods of timers 100 and 101 and the requests of one expiry.
#include <gtest/gtest.h>

#include <limits>

#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Checks the two static functions behind the polls: OnlinePeriod turns a machine count into a
// timer period, and OnTimer turns one expiry into an optional new period and a packet to send. The
// packets are decoded with the parser, so the tests see what a receiver would.
TEST(PollTimers, OnlinePeriodGrowsWithTheMachinesAndStaysAPeriod) {
  EXPECT_EQ(CPollTimers::OnlinePeriod(0), 15000);
  EXPECT_EQ(CPollTimers::OnlinePeriod(1), 15000);
  EXPECT_EQ(CPollTimers::OnlinePeriod(40), 600000);
  // 143,165 × 15,000 is the last product that fits an int. One machine more gives 2,147,490,000,
  // so the period is capped instead of turning negative.
  EXPECT_EQ(CPollTimers::OnlinePeriod(143165), 2147475000);
  EXPECT_EQ(CPollTimers::OnlinePeriod(143166), std::numeric_limits<int>::max());
  EXPECT_EQ(CPollTimers::OnlinePeriod(std::numeric_limits<size_t>::max()), std::numeric_limits<int>::max());
}

TEST(PollTimers, EachExpiryPollsOnlyWhenLoggedIn) {
  CRequestComposer composer;
  struct Case {
    uint32_t timer;
    bool loggedIn;
    // With three machines timer 100 gets 3 × 15,000 even when logged out, while timer 101 gets a
    // period only when logged in.
    std::optional<int> period;
    uint32_t request;  // 0: none
  };
  const Case cases[] = {
      {100, false, 45000, 0},        {100, true, 45000, MSG_GET_ONLINE_LIST},
      {101, false, std::nullopt, 0}, {101, true, 60000, MSG_GET_GROUP_LIST},
      {102, true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const CPollTimers::Tick tick = CPollTimers::OnTimer(c.timer, 3, c.loggedIn, 9, composer);
    EXPECT_EQ(tick.period, c.period) << c.timer << " " << c.loggedIn;
    if (c.request == 0) {
      EXPECT_TRUE(tick.request.empty()) << c.timer << " " << c.loggedIn;
      continue;
    }
    const auto decoded = Decode(tick.request);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->header.m_dwType, c.request);
    EXPECT_EQ(decoded->header.m_dwService, 1u);
    EXPECT_EQ(decoded->header.AccountWord(0), 9u);
    EXPECT_TRUE(decoded->fields.empty());
  }
}

}  // namespace
