// The command link's loss text says that changes sent just before may not have reached the server while no
// answer to a later request has come back.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

#include "common/Rule.h"
#include "link/MessageTypes.h"
#include "link/ReplyQueue.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/LinkIds.h"
#include "tests/support/LinkTestUtil.h"

namespace {

// Drives a command link over a fake transport, with its worker feeding a real reply queue. The
// handler counts the replies it is given, and the text of each status 0 is kept for the cases to
// compare.
class LinkLossTest : public testing::Test {
 protected:
  void SetUp() override {
    link.SetTransportFactory(net.Factory());
    link.SetLoginPacket(MakePacket(MSG_LOGIN, "login"));
    queue.SetHandler([this](const LinkReply&) { ++applied; });
    QObject::connect(&link, &CLinkSocket::statusReport, [this](int code, const QString& text) {
      if (code == 0) losses.push_back(text.toStdU16String());
    });
    link.Worker().Start(queue);
  }
  // The shutdown has to come here, while the queue still exists: it is declared after the link and
  // so is destroyed before it.
  void TearDown() override { link.Shutdown(); }

  // Each call makes a new connection and returns its wire. The login answer is waited for before
  // the state is set, so a case starts with no login reply outstanding.
  FakeWire& LoggedIn() {
    link.Reconnect();
    FakeWire& wire = net.Last();
    wire.Connect();
    Answer(wire, MSG_LOGIN_OK);
    link.SetState(CServerLink::kLoggedIn);
    return wire;
  }
  void Answer(FakeWire& wire, uint32_t type) {
    // The count is taken before the packet goes in, so the wait also ends when the reply is
    // handled at once.
    const size_t before = applied;
    wire.Receive(MakePacket(type, "answer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied > before; }, 5000));
  }
  void Send(uint32_t type) {
    std::string packet;
    link.Composer().ComposeCommand(type, 0, packet);
    link.SendString(std::move(packet));
  }
  // Sends group 3's switch mask, a change that gets no answer of its own.
  void SendEdit() {
    std::string packet;
    link.Composer().ComposeSimpleRule(0, CRule::kGroup, 3, 5, packet);
    link.SendString(std::move(packet));
  }

  // Declared before the link, so that it outlives the link that uses its factory.
  FakeNet net;
  CServerLink link;
  CReplyQueue queue;
  size_t applied = 0;
  std::vector<std::u16string> losses;
};

// An edit counts as received only when a request sent after it is answered, because the server
// reads requests in the order they were sent.
TEST_F(LinkLossTest, TheLossTextWarnsOfEditsThatNoLaterAnswerFollowed) {
  const std::u16string lost = LoadStr(CLinkSocket::StatusTextId(0));
  const std::u16string warned = lost + LoadStr(ids::IDS_UNANSWERED_EDITS);
  struct Case {
    const char* name;
    std::function<void(FakeWire&)> before;
    std::function<void(FakeWire&)> loss;
    std::u16string text;
  };
  const auto close = [](FakeWire& wire) { wire.PeerClose(); };
  const Case cases[] = {
      {"nothing edited", [](FakeWire&) {}, close, lost},
      {"an edit, then the server closes", [&](FakeWire&) { SendEdit(); }, close, warned},
      {"an edit, then a send fails",
       [&](FakeWire& wire) {
         SendEdit();
         // Set after the edit has left, so the loss comes from the next send and not from the edit
         // itself.
         wire.failWrites = true;
       },
       [&](FakeWire&) { Send(MSG_GET_GROUP_LIST); }, warned},
      {"an edit behind an unanswered poll",
       [&](FakeWire& wire) {
         // If this poll is request n, the edit is n + 1. The group list answers n, which says
         // nothing about the edit, so the warning stays.
         Send(MSG_GET_GROUP_LIST);
         SendEdit();
         Answer(wire, MSG_GROUP_LIST);
       },
       close, warned},
      {"an edit with a later poll answered",
       [&](FakeWire& wire) {
         // Here the edit is n and the poll n + 1, so the answer to the poll shows that the edit
         // was read.
         SendEdit();
         Send(MSG_GET_GROUP_LIST);
         Answer(wire, MSG_GROUP_LIST);
       },
       close, lost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWire& wire = LoggedIn();
    c.before(wire);
    // Drops what login and preparation may have reported, so that the first entry left belongs to
    // this loss.
    losses.clear();
    c.loss(wire);
    ASSERT_FALSE(losses.empty());
    EXPECT_EQ(losses.front(), c.text);
  }
}

}  // namespace
