// The event link: one registration per connection with the user id, the fresh socket at every connect,
// routing of live records by kind whatever the reads hold, decoding off the UI thread with routing on it in
// arrival order, nothing framed lost when the link stops, and status 5 when the link is lost.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/PacketTestUtil.h"

namespace {

bool MakeEventRegistration(uint32_t id, std::string& out) {
  CRequestComposer composer;
  return composer.ComposeEventRegistration(id, out) != 0;
}

using Arrival = std::pair<uint32_t, std::string>;

struct RecordingSink : ILiveRecordSink {
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override {
    records.emplace_back(header.m_dwType, *FindField("n", fields));
    threads.insert(std::this_thread::get_id());
    if (all) all->push_back(records.back());
  }
  std::vector<Arrival> records;
  std::set<std::thread::id> threads;
  std::vector<Arrival>* all = nullptr;  // every sink's records in the order they came
};

// The decoding threads that this process has now, by the name they carry.
size_t DecodingThreads() {
  size_t count = 0;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile name("/proc/self/task/" + task + "/comm");
    if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == CEventDecoder::kThreadName) ++count;
  }
  return count;
}

// Waits, without turning the event loop, until the decoding threads number count; a new thread takes its
// name a moment after it starts.
bool DecodingThreadsBecome(size_t count) {
  for (int i = 0; i < 2000 && DecodingThreads() != count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return DecodingThreads() == count;
}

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
    const std::vector<Arrival> expected = {{kind, "together " + std::to_string(kind)},
                                           {kind, "split " + std::to_string(kind)}};
    EXPECT_EQ(sink.records, expected) << kind;
    EXPECT_EQ(sink.threads, std::set<std::thread::id>{std::this_thread::get_id()}) << kind;
  }
  EXPECT_TRUE(link.DecoderRunning());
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

TEST_F(EventLinkTest, AFastServerIsHeldBackOverTcpAndLosesNothing) {
  LoopbackPeer peer;
  link.SetPort(peer.Port());
  link.ConnectToServer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Connections() == 1; }));
  // Read as a server does, so that its close is an orderly one and not a reset that drops what is in flight.
  std::string registration;
  ASSERT_TRUE(MakeEventRegistration(0xFFFFFFFFu, registration));
  peer.ReadAtLeast(0, registration.size());
  // Far more than the link takes before it holds back: the rest waits in the sockets until it reads again.
  std::vector<Arrival> sent;
  std::string burst;
  for (uint64_t i = 0; i < 4 * CEventLink::kMaxRecordsInFlight; ++i) {
    burst += MakePacket(MSG_LOG_WEB, std::to_string(i));
    sent.emplace_back(MSG_LOG_WEB, std::to_string(i));
  }
  peer.Send(0, burst);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sinks[MSG_LOG_WEB].records.size() >= sent.size(); }, 20000));
  EXPECT_EQ(sinks[MSG_LOG_WEB].records, sent);
  peer.Socket(0).disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !statuses.empty(); }));
  EXPECT_EQ(statuses, std::vector<int>{5});
  EXPECT_FALSE(link.DecoderRunning());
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

// Over a fake transport, so that the reads fall exactly where a case puts them.
class EventLinkFake : public testing::Test {
 protected:
  void SetUp() override {
    link.SetTransportFactory(net.Factory());
    for (uint32_t kind : CEventLink::kRoutedKinds) {
      sinks[kind].all = &arrived;
      link.SetSink(kind, &sinks[kind]);
    }
    QObject::connect(&link, &CLinkSocket::statusReport, [this](int code, const QString&) {
      statuses.push_back(code);
      arrivedAtStatus = arrived.size();
    });
  }

  FakeWire& Connected() {
    link.ConnectToServer();
    FakeWire& wire = net.Last();
    wire.Connect();
    return wire;
  }

  // count records of the routed kinds in turn, numbered from first; with every seventh followed by a 4995
  // when withDropped.
  static std::vector<std::string> Records(int count, std::vector<Arrival>& routed, int first = 0,
                                          bool withDropped = false) {
    std::vector<std::string> packets;
    for (int i = first; i < first + count; ++i) {
      const uint32_t kind = CEventLink::kRoutedKinds[i % CEventLink::kRoutedKinds.size()];
      packets.push_back(MakePacket(kind, std::to_string(i)));
      routed.emplace_back(kind, std::to_string(i));
      if (withDropped && i % 7 == 6) packets.push_back(MakePacket(4995, "dropped " + std::to_string(i)));
    }
    return packets;
  }
  static std::string Joined(const std::vector<std::string>& packets) {
    std::string all;
    for (const std::string& packet : packets) all += packet;
    return all;
  }

  bool AllThreadsUi() const {
    for (const auto& [kind, sink] : sinks)
      if (!sink.threads.empty() && sink.threads != std::set<std::thread::id>{std::this_thread::get_id()}) return false;
    return true;
  }

  FakeNet net;
  CEventLink link;
  std::map<uint32_t, RecordingSink> sinks;
  std::vector<Arrival> arrived;
  std::vector<int> statuses;
  size_t arrivedAtStatus = 0;
};

TEST_F(EventLinkFake, RecordsDecodedOffTheUiThreadReachTheSinksOnItInArrivalOrder) {
  // Many batches' worth, so that order has to hold across the hand-over of one batch after another.
  struct Case {
    const char* name;
    size_t readChunk;
    bool recordPerReceive;
  };
  const Case cases[] = {
      {"all in one receive", SIZE_MAX, false},
      {"one receive per record", SIZE_MAX, true},
      {"seven-byte reads, records split over them", 7, false},
      {"one receive per record, each read cut inside its header", 45, true},
  };
  std::vector<Arrival> expected;
  const std::vector<std::string> packets = Records(5 * CEventDecoder::kMaxBatch, expected, 0, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arrived.clear();
    for (auto& [kind, sink] : sinks) sink.threads.clear();
    FakeWire& wire = Connected();
    wire.readChunk = c.readChunk;
    if (c.recordPerReceive) {
      for (const std::string& packet : packets) wire.Receive(packet);
    } else {
      wire.Receive(Joined(packets));
    }
    EXPECT_TRUE(link.DecoderRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() >= expected.size(); }));
    QTest::qWait(5);
    EXPECT_EQ(arrived, expected);
    EXPECT_TRUE(AllThreadsUi());
    EXPECT_EQ(link.RecordsInFlight(), 0u);
  }
}

TEST_F(EventLinkFake, AStopDuringABurstLosesNothingFramedAndLeavesNoThread) {
  struct Case {
    const char* name;
    std::function<void(CEventLink&, FakeWire&)> stop;
    bool everythingSent;  // or only what the link had framed
    std::vector<int> statuses;
  };
  const Case cases[] = {
      {"close", [](CEventLink& link, FakeWire&) { link.Close(); }, false, {}},
      {"connect again (a new login)", [](CEventLink& link, FakeWire&) { link.ConnectToServer(); }, false, {}},
      // What the link held back in the transport is read before the close is handled.
      {"the server closes the link", [](CEventLink&, FakeWire& wire) { wire.PeerClose(); }, true, {5}},
  };
  // More than the link takes before it holds the peer back.
  std::vector<Arrival> sent;
  const std::string burst = Joined(Records(CEventLink::kMaxRecordsInFlight + 1000, sent));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arrived.clear();
    statuses.clear();
    FakeWire& wire = Connected();
    const uint64_t framedBefore = link.Parser().QueuedTotal();
    wire.Receive(burst);
    EXPECT_FALSE(wire.incoming.empty());
    // The decoder is under way when the stop comes.
    ASSERT_TRUE(DecodingThreadsBecome(static_cast<size_t>(CEventDecoder::DefaultThreads())));
    const uint64_t framed = link.Parser().QueuedTotal() - framedBefore;
    c.stop(link, wire);
    const size_t expected = c.everythingSent ? sent.size() : framed;
    // All there when the stop returns, in order, with no gap.
    ASSERT_EQ(arrived.size(), expected);
    EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), sent.begin()));
    EXPECT_FALSE(link.DecoderRunning());
    EXPECT_EQ(link.RecordsInFlight(), 0u);
    EXPECT_EQ(DecodingThreads(), 0u);
    EXPECT_EQ(statuses, c.statuses);
    if (!c.statuses.empty()) {
      EXPECT_EQ(arrivedAtStatus, expected);
    }
    QTest::qWait(5);
    EXPECT_EQ(arrived.size(), expected);
  }
}

TEST_F(EventLinkFake, DestroyingTheLinkDuringABurstLeavesNoThread) {
  auto doomed = std::make_unique<CEventLink>();
  doomed->SetTransportFactory(net.Factory());
  RecordingSink sink;
  doomed->SetSink(MSG_LOG_WEB, &sink);
  doomed->ConnectToServer();
  net.Last().Connect();
  std::vector<Arrival> sent;
  net.Last().Receive(Joined(Records(1000, sent)));
  ASSERT_TRUE(DecodingThreadsBecome(static_cast<size_t>(CEventDecoder::DefaultThreads())));
  doomed.reset();
  EXPECT_EQ(DecodingThreads(), 0u);
  QTest::qWait(5);
  EXPECT_FALSE(net.Last().Alive());
}

TEST_F(EventLinkFake, APeerFasterThanTheSinksIsHeldBackAndLosesNothing) {
  FakeWire& wire = Connected();
  std::vector<Arrival> sent;
  wire.Receive(Joined(Records(2 * CEventLink::kMaxRecordsInFlight, sent)));
  // Nothing is routed before the event loop turns, so the link has stopped reading near its limit.
  EXPECT_FALSE(wire.incoming.empty());
  EXPECT_GE(link.RecordsInFlight(), CEventLink::kMaxRecordsInFlight);
  EXPECT_LT(link.RecordsInFlight(), CEventLink::kMaxRecordsInFlight + CLinkSocket::kReceiveBufferSize / 46);
  EXPECT_TRUE(arrived.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() >= sent.size(); }, 20000));
  EXPECT_EQ(arrived, sent);
  EXPECT_TRUE(wire.incoming.empty());
}

TEST_F(EventLinkFake, ASinkThatTurnsTheEventLoopGetsLaterRecordsOnlyAfterItReturns) {
  FakeWire& wire = Connected();
  std::vector<Arrival> sent;
  const std::vector<std::string> early = Records(3, sent);
  const std::vector<std::string> late = Records(300, sent, 3);
  int depth = 0;
  int deepest = 0;
  struct TurningSink : ILiveRecordSink {
    std::function<void()> onRecord;
    void OnLiveRecord(const PacketHeader&, const FieldList&) override { onRecord(); }
  } turning;
  bool turned = false;
  turning.onRecord = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    arrived.emplace_back(MSG_LOG_WEB, "turning");
    if (!turned) {
      turned = true;
      // As a message box would: more records come and are decoded while the loop turns.
      wire.Receive(Joined(late));
      QTest::qWait(50);
    }
    --depth;
  };
  ASSERT_EQ(sent.front().first, MSG_LOG_WEB);
  link.SetSink(MSG_LOG_WEB, &turning);
  wire.Receive(Joined(early));
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() >= sent.size(); }));
  EXPECT_EQ(deepest, 1);
  ASSERT_EQ(arrived.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i].first == MSG_LOG_WEB) sent[i].second = "turning";
  }
  EXPECT_EQ(arrived, sent);
}

}  // namespace
