// The reply queue: replies wait while a modal window is open and are applied one at a time, in order,
// never inside a nested event loop of the reply being applied.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <thread>

#include "link/ReplyQueue.h"
#include "tests/support/LinkTestUtil.h"

namespace {

LinkReply Reply(uint32_t type) {
  LinkReply reply;
  reply.header.m_dwType = type;
  return reply;
}

class ReplyQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    queue.SetModalCheck([this] { return modalOpen; });
    queue.SetHandler([this](const LinkReply& reply) {
      ++depth;
      maxDepth = std::max(maxDepth, depth);
      applied.push_back(reply.header.m_dwType);
      if (onApply) onApply(reply.header.m_dwType);
      --depth;
    });
  }

  CReplyQueue queue;
  bool modalOpen = false;
  std::function<void(uint32_t)> onApply;
  std::vector<uint32_t> applied;
  int depth = 0;
  int maxDepth = 0;
};

TEST_F(ReplyQueueTest, RepliesWaitWhileAModalWindowIsOpen) {
  modalOpen = true;
  std::thread([&] {
    for (uint32_t type : {37u, 39u, 41u}) queue.Post(Reply(type));
  }).join();
  QTest::qWait(3 * CReplyQueue::kModalRecheckMs);
  EXPECT_TRUE(applied.empty());
  EXPECT_EQ(queue.Waiting(), 3u);
  modalOpen = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return applied.size() == 3; }));
  EXPECT_EQ(applied, (std::vector<uint32_t>{37, 39, 41}));
}

TEST_F(ReplyQueueTest, ModalWindowOpenedByAReplyHoldsTheRest) {
  onApply = [this](uint32_t type) {
    if (type == 4) modalOpen = true;  // e.g. a box shown without a nested loop of its own
  };
  for (uint32_t type : {4u, 20u, 24u}) queue.Post(Reply(type));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.empty(); }));
  QTest::qWait(3 * CReplyQueue::kModalRecheckMs);
  EXPECT_EQ(applied, std::vector<uint32_t>{4});
  modalOpen = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return applied.size() == 3; }));
  EXPECT_EQ(applied, (std::vector<uint32_t>{4, 20, 24}));
}

TEST_F(ReplyQueueTest, NestedEventLoopInsideAReplyGetsNoSecondReply) {
  onApply = [this](uint32_t type) {
    if (type != 1) return;
    // More replies arrive while this one shows a box that spins its own loop.
    queue.Post(Reply(2));
    queue.Post(Reply(3));
    QEventLoop nested;
    QTimer::singleShot(30, &nested, &QEventLoop::quit);
    nested.exec();
    EXPECT_EQ(applied, std::vector<uint32_t>{1});
  };
  queue.Post(Reply(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return applied.size() == 3; }));
  EXPECT_EQ(applied, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(maxDepth, 1);
}

TEST_F(ReplyQueueTest, ClearDropsWaitingReplies) {
  modalOpen = true;
  queue.Post(Reply(1));
  queue.Clear();
  modalOpen = false;
  queue.Post(Reply(2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.empty(); }));
  QTest::qWait(2 * CReplyQueue::kModalRecheckMs);
  EXPECT_EQ(applied, std::vector<uint32_t>{2});
}

}  // namespace
