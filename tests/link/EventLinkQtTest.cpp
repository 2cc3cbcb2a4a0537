// The event link: one registration per connection with the user id, the fresh socket at every connect,
// routing of live records by kind whatever the reads hold, and status 5 when the link is lost.
#include <gtest/gtest.h>

#include <map>

#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/PacketTestUtil.h"

namespace {

bool MakeEventRegistration(uint32_t id, std::string& out) {
  CRequestComposer composer;
  return composer.ComposeEventRegistration(id, out) != 0;
}

struct RecordingSink : ILiveRecordSink {
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override {
    records.emplace_back(header.m_dwType, *FindField("n", fields));
  }
  std::vector<std::pair<uint32_t, std::string>> records;
};

class EventLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    link.SetAddress("127.0.0.1");
    for (uint32_t kind : CEventLink::kRoutedKinds) EXPECT_TRUE(link.SetSink(kind, &sinks[kind]));
    QObject::connect(&link, &CLinkSocket::statusReport, [this](int code, const QString&) { statuses.push_back(code); });
  }

  CEventLink link;
  std::map<uint32_t, RecordingSink> sinks;
  std::vector<int> statuses;
};

TEST_F(EventLinkTest, OnlyRoutedKindsTakeASink) {
  RecordingSink other;
  EXPECT_FALSE(link.SetSink(4995, &other));
  EXPECT_FALSE(link.SetSink(MSG_LOGIN_OK, &other));
}

TEST_F(EventLinkTest, RegistersOncePerConnectWithTheUserId) {
  LoopbackPeer first;
  link.SetPort(first.Port());
  link.SetUserId(77);
  link.ConnectToServer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.Connections() == 1; }));
  std::string registration;
  ASSERT_TRUE(MakeEventRegistration(77, registration));
  first.ReadAtLeast(0, registration.size());
  QTest::qWait(10);
  std::string got = first.ReadAtLeast(0, 0, 0);
  const auto decoded = Decode(got);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->header.m_dwType, MSG_EVENT_REGISTER);
  EXPECT_EQ(decoded->header.AccountWord(0), 77u);
  EXPECT_EQ(got.size(), registration.size());

  // A new login: the link moves to the current address on a fresh socket and leaves the old server.
  LoopbackPeer second;
  link.SetPort(second.Port());
  link.SetUserId(78);
  link.ConnectToServer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.Connections() == 1; }));
  got = second.ReadAtLeast(0, registration.size());
  const auto again = Decode(got);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->header.AccountWord(0), 78u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.Socket(0).state() == QAbstractSocket::UnconnectedState; }));
  QTest::qWait(10);
  EXPECT_EQ(first.ReadAtLeast(0, 0, 0).size(), registration.size());
  EXPECT_EQ(first.Connections(), 1u);
  EXPECT_TRUE(statuses.empty());
}

TEST_F(EventLinkTest, RegistrationBeforeSetUserIdCarriesMinusOne) {
  LoopbackPeer peer;
  link.SetPort(peer.Port());
  link.ConnectToServer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Connections() == 1; }));
  const auto decoded = Decode(peer.ReadAtLeast(0, kPacketHeaderSize));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->header.AccountWord(0), 0xFFFFFFFFu);
}

TEST_F(EventLinkTest, RecordsReachTheSinkOfTheirKindHoweverTheReadsFall) {
  LoopbackPeer peer;
  link.SetPort(peer.Port());
  link.ConnectToServer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Connections() == 1; }));

  // Every kind in one write, with a dropped 4995 and an unknown kind among them.
  std::string together;
  for (uint32_t kind : CEventLink::kRoutedKinds) {
    together += MakePacket(kind, "together " + std::to_string(kind));
    if (kind == 4994) together += MakePacket(4995, "dropped") + MakePacket(12345, "unknown");
  }
  peer.Send(0, together);
  // Then one record of each kind split in the middle of its header, each half its own write.
  for (uint32_t kind : CEventLink::kRoutedKinds) {
    const std::string record = MakePacket(kind, "split " + std::to_string(kind));
    peer.Send(0, record.substr(0, 20));
    QTest::qWait(2);
    peer.Send(0, record.substr(20));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto& [kind, sink] : sinks)
      if (sink.records.size() < 2) return false;
    return true;
  }));
  QTest::qWait(10);
  for (auto& [kind, sink] : sinks) {
    const std::vector<std::pair<uint32_t, std::string>> expected = {{kind, "together " + std::to_string(kind)},
                                                                    {kind, "split " + std::to_string(kind)}};
    EXPECT_EQ(sink.records, expected) << kind;
  }
}

TEST_F(EventLinkTest, ServerClosingTheLinkReportsStatusFive) {
  LoopbackPeer peer;
  link.SetPort(peer.Port());
  link.ConnectToServer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Connections() == 1; }));
  peer.Send(0, MakePacket(MSG_LOG_ALARM, "last words"));
  peer.Socket(0).disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !statuses.empty(); }));
  EXPECT_EQ(statuses, std::vector<int>{5});
  EXPECT_EQ(sinks[MSG_LOG_ALARM].records.size(), 1u);
}

TEST_F(EventLinkTest, FailedConnectReportsStatusFiveWithoutRetrying) {
  int attempts = 0;
  link.SetTransportFactory(CountingTcpFactory(attempts));
  link.SetPort(RefusingPort());
  link.ConnectToServer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !statuses.empty(); }));
  QTest::qWait(20);
  EXPECT_EQ(statuses, std::vector<int>{5});
  EXPECT_EQ(attempts, 1);
}

TEST_F(EventLinkTest, RegistrationWaitsInTheQueueWhenTheSocketIsFull) {
  FakeNet net;
  link.SetTransportFactory(net.Factory());
  link.SetUserId(5);
  link.ConnectToServer();
  FakeWire& wire = net.Last();
  wire.room = 12;
  wire.Connect();
  EXPECT_EQ(wire.written.size(), 12u);
  wire.Writable();
  const auto decoded = Decode(wire.written);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->header.AccountWord(0), 5u);
  // Closing before a new connect: the old socket gets no second registration.
  link.ConnectToServer();
  EXPECT_TRUE(wire.closed);
  EXPECT_EQ(net.wires.size(), 2u);
}

}  // namespace
