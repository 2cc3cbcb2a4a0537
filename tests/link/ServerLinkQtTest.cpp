// The command link and its worker: the pending queue and its order, framing of received replies, hand-off of
// replies to the reply queue, sends from other threads, and connect, login and close over loopback.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <random>

#include "link/MessageTypes.h"
#include "link/ReplyQueue.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Runs the link against fake wires, so a test decides when a connect succeeds, how many bytes a
// write takes and what arrives. The link writes to the newest wire of `net`, received bytes are
// framed by its parser, and the worker, once a test starts it, passes replies to `queue`, whose
// handler fills `handled`. Replies reach the handler only while the test thread runs its event
// loop, hence the qWaitFor calls.
class ServerLinkFake : public testing::Test {
 protected:
  // The factory, address and login must be in place before Reconnect. The handler dereferences the
  // "n" field without a check, so each reply a test lets through needs that field.
  void SetUp() override {
    link.SetTransportFactory(net.Factory());
    link.SetAddress("server.example");
    link.SetLoginPacket(login);
    queue.SetHandler([this](const LinkReply& reply) { handled.push_back(*FindField("n", reply.fields)); });
    QObject::connect(&link, &CLinkSocket::statusReport, [this](int code, const QString&) { statuses.push_back(code); });
  }

  // A link that has connected and sent its login.
  FakeWire& Connected() {
    // Reconnect creates the wire, so net.Last() is valid only after it. The login goes out during
    // Connect, which is why tests compare `written` with `login` plus their own packets.
    link.Reconnect();
    FakeWire& wire = net.Last();
    wire.Connect();
    return wire;
  }

  const std::string login = MakePacket(MSG_LOGIN, "login");
  // Declared before `link` and so destroyed after it, because the queue handler and the status
  // lambda write into these vectors.
  std::vector<std::string> handled;
  std::vector<int> statuses;
  FakeNet net;
  // Before the link: the link's worker posts into the queue until the link has stopped it.
  CReplyQueue queue;
  CServerLink link;
};

// The packet is sent from inside the `connected` signal, the earliest moment a listener could
// send. It must still follow the login, so the login has to be on its way before the signal is
// emitted.
TEST_F(ServerLinkFake, ConnectSendsTheLoginFirstToTheStoredAddressAndPort) {
  link.SetPort(9100);
  const std::string early = MakePacket(38, "sent on connected");
  QObject::connect(&link, &CServerLink::connected, [&] { link.SendString(early); });
  FakeWire& wire = Connected();
  EXPECT_EQ(wire.host, "server.example");
  EXPECT_EQ(wire.port, 9100);
  EXPECT_EQ(link.GetState(), CServerLink::kConnected);
  EXPECT_EQ(wire.written, login + early);
  EXPECT_EQ(statuses, std::vector<int>{2});
}

// The states are forced through SetState with no wire at all, which shows that the answer depends
// on the state value alone.
TEST_F(ServerLinkFake, OnlyAStatePastConnectedCountsAsLoggedIn) {
  // 3 is never set by the link itself, but a state of 3 or more counts as logged in.
  const std::pair<uint32_t, bool> cases[] = {
      {CServerLink::kDisconnected, false}, {CServerLink::kConnected, false}, {3, true}, {CServerLink::kLoggedIn, true}};
  for (const auto& [state, loggedIn] : cases) {
    link.SetState(state);
    EXPECT_EQ(link.IsLoggedIn(), loggedIn) << state;
  }
}

// Packets share one byte stream, so nothing may be written between the two parts of a half-sent
// packet.
TEST_F(ServerLinkFake, PartlySentPacketKeepsItsPlaceAheadOfLaterOnes) {
  FakeWire& wire = Connected();
  const std::string a = MakePacket(21, std::string(300, 'a'));
  const std::string b = MakePacket(34, "b");
  const std::string c = MakePacket(18, "c");
  wire.room = 10;
  link.SendString(a);
  EXPECT_EQ(wire.written, login + a.substr(0, 10));
  // Later packets queue behind the rest of a, even when the socket could take them.
  link.SendString(b);
  // Exactly enough room for b. A link that let b pass would write it whole in the middle of a; the
  // expected result is that many more bytes of a.
  wire.room = b.size();
  link.SendString(c);
  EXPECT_EQ(wire.written, login + a.substr(0, 10 + b.size()));
  // No further SendString follows: the writable notifications alone must drain the remaining bytes
  // of a, then b, then c.
  wire.Writable(5);
  wire.Writable();
  EXPECT_EQ(wire.written, login + a + b + c);
}

// Covers both phases before a connection, with no wire yet and with a wire still connecting.
// Neither packet is kept for later: after Connect only the login is written. An empty string adds
// nothing either.
TEST_F(ServerLinkFake, SendWhileDisconnectedIsDropped) {
  link.SendString(MakePacket(38, "early"));
  link.Reconnect();
  FakeWire& wire = net.Last();
  link.SendString(MakePacket(38, "while connecting"));
  EXPECT_TRUE(wire.written.empty());
  wire.Connect();
  EXPECT_EQ(wire.written, login);
  link.SendString(std::string());
  EXPECT_EQ(wire.written, login);
}

TEST_F(ServerLinkFake, HardSendErrorReconnectsWithoutTheOldBytes) {
  FakeWire& first = Connected();
  // With no room the first packet stays pending, so the failure that follows has both a waiting
  // and a new packet to discard.
  first.room = 0;
  link.SendString(MakePacket(38, "waiting"));
  first.failWrites = true;
  link.SendString(MakePacket(38, "fails"));
  EXPECT_EQ(link.GetState(), CServerLink::kDisconnected);
  EXPECT_EQ(statuses.back(), 0);
  // No event loop runs between the failing send and this line, so the link has opened the second
  // wire within SendString itself.
  ASSERT_EQ(net.wires.size(), 2u);
  EXPECT_TRUE(first.closed);
  net.Last().Connect();
  // The new connection starts with the login alone; neither "waiting" nor "fails" is carried over.
  EXPECT_EQ(net.Last().written, login);
}

// Five wires in all: the first attempt and four retries. Each Refuse makes the link open the next
// wire at once, except the fifth, which ends in connectGivenUp. Status 0 is reported once for the
// series, not once per attempt.
TEST_F(ServerLinkFake, RetriesFourTimesThenGivesUpOnce) {
  QSignalSpy givenUp(&link, &CServerLink::connectGivenUp);
  link.Reconnect();
  for (int attempt = 1; attempt <= 5; ++attempt) {
    ASSERT_EQ(net.wires.size(), static_cast<size_t>(attempt));
    net.Last().Refuse();
  }
  EXPECT_EQ(net.wires.size(), 5u);
  EXPECT_EQ(givenUp.count(), 1);
  EXPECT_EQ(statuses, std::vector<int>{0});
  // Having given up, a later connect that fails gives up after its first attempt.
  link.Reconnect();
  net.Last().Refuse();
  // Only one wire more than before: giving up does not restore the retries.
  EXPECT_EQ(net.wires.size(), 6u);
  EXPECT_EQ(givenUp.count(), 2);
}

TEST_F(ServerLinkFake, ReplySplitOverTwoReceivesIsHandledWithTheSecondPart) {
  FakeWire& wire = Connected();
  ASSERT_TRUE(link.Worker().Start(queue));
  // The worker makes one pass when it starts. Waiting for it first means that a later rise in the
  // count can only come from received data.
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Worker().PassCount() == 1; }));
  const std::string reply = MakePacket(MSG_GROUP_RULES_END, "split");
  // The cut at 30 bytes falls inside the header, whose flags run up to offset 34. Such a fragment
  // must neither wake the worker nor be handled.
  wire.Receive(reply.substr(0, 30));
  QTest::qWait(10);
  EXPECT_EQ(link.Worker().PassCount(), 1u);
  EXPECT_TRUE(handled.empty());
  wire.Receive(reply.substr(30));
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 1; }));
  EXPECT_EQ(handled[0], "split");
}

// The worker is woken per receive, not per reply: the count goes from 1 for the start to 2, and
// that single pass takes all three replies in order.
TEST_F(ServerLinkFake, ThreeRepliesInOneReceiveWakeTheWorkerOnce) {
  FakeWire& wire = Connected();
  ASSERT_TRUE(link.Worker().Start(queue));
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Worker().PassCount() == 1; }));
  wire.Receive(MakePacket(37, "1") + MakePacket(37, "2") + MakePacket(39, "3"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 3 && link.Worker().PassCount() == 2; }));
  // Leaves time for a surplus pass to show up before the count is checked again.
  QTest::qWait(10);
  EXPECT_EQ(link.Worker().PassCount(), 2u);
  EXPECT_EQ(handled, (std::vector<std::string>{"1", "2", "3"}));
}

// Stopping the worker does not stop reception. The parser goes on framing and holds the reply, and
// a new Start picks it up without any further data arriving.
TEST_F(ServerLinkFake, RepliesQueuedWhileStoppedAreHandledAfterTheStart) {
  FakeWire& wire = Connected();
  wire.Receive(MakePacket(3, "before"));
  ASSERT_TRUE(link.Worker().Start(queue));
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 1; }));
  link.Worker().Stop();
  EXPECT_FALSE(link.Worker().IsRunning());
  wire.Receive(MakePacket(3, "stopped"));
  QTest::qWait(5);
  EXPECT_EQ(handled.size(), 1u);
  EXPECT_EQ(link.Parser().HasMessages(), 1u);
  ASSERT_TRUE(link.Worker().Start(queue));
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 2; }));
  EXPECT_EQ(handled[1], "stopped");
}

// The receive notification on the UI thread only frames: the reply waits in the parser as it came off the
// wire, and decoding is left to the worker's pop.
TEST_F(ServerLinkFake, ReceiveQueuesRepliesUndecodedForTheWorker) {
  FakeWire& wire = Connected();
  const std::string reply = MakePacket(MSG_GROUP_RULES_END, "undecoded");
  wire.Receive(reply + reply);
  std::string queued;
  // The test takes the first copy itself while no worker is running, so only the second is left
  // and exactly one reply is handled after the start.
  ASSERT_TRUE(link.Parser().PopWire(queued));
  EXPECT_EQ(queued, reply);
  ASSERT_TRUE(link.Worker().Start(queue));
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 1; }));
  EXPECT_EQ(handled[0], "undecoded");
}

// A body that LZARI cannot shrink, sized so that the packet is nearly the longest a receiver accepts.
std::string LongestPacket() {
  // The fixed seed repeats the generator's sequence, but the distribution's mapping may differ
  // between standard libraries, so the size is searched for below rather than fixed.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(1, 255);
  CRequestComposer composer;
  size_t size = 65000;
  for (int round = 0; round < 10; ++round) {
    std::string text(size, 'x');
    for (char& c : text) c = static_cast<char>(byte(random));
    FieldList fields;
    AddStringField("n", text, fields);
    std::string packet;
    const size_t length = composer.PackMessage(fields, packet, 41);
    // A return of 0 means that no packet was made. It is counted as 256 bytes over the limit, so
    // the next round tries a shorter text.
    const size_t wire = length == 0 ? kMaxWireBodyLength + 256 : length - kPacketHeaderSize;
    if (wire <= kMaxWireBodyLength && wire > kMaxWireBodyLength - 64) return packet;
    // Scales the text in proportion, aiming 32 bytes below the limit, the middle of the 64-byte
    // window accepted above. A body 10% too long cuts the text by roughly a tenth.
    size = size * (kMaxWireBodyLength - 32) / wire;
  }
  // Empty when ten rounds did not reach the window; the caller's length check then fails.
  return {};
}

TEST_F(ServerLinkFake, StreamKeepsItsFramingAcrossLongestPackets) {
  const std::string longest = LongestPacket();
  ASSERT_GT(longest.size(), 65535u) << "the packet must not fit the old 65,535-byte buffer";
  FakeWire& wire = Connected();
  ASSERT_TRUE(link.Worker().Start(queue));
  // Two longest packets back to back, with short ones around them: a framing error in one would
  // spoil those after it, and "tail" would not arrive intact.
  const std::string stream = MakePacket(37, "head") + longest + longest + MakePacket(39, "tail");
  // Reads of odd sizes, so that no packet starts at the start of the buffer.
  wire.readChunk = 7001;
  for (size_t at = 0; at < stream.size(); at += 9973) wire.Receive(stream.substr(at, 9973));
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 4; }));
  const auto decoded = Decode(longest);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(handled[0], "head");
  // LongestPacket returns only the packet, so the expected text is recovered by decoding that same
  // packet.
  EXPECT_EQ(handled[1], *FindField("n", decoded->fields));
  EXPECT_EQ(handled[2], handled[1]);
  EXPECT_EQ(handled[3], "tail");
}

// Sending or reconnecting from another thread only hands the work over. The thread has been joined
// and still nothing is written until the UI thread runs its event loop, and all writes and new
// wires must belong to that thread.
TEST_F(ServerLinkFake, SenderOnAnotherThreadHandsPacketAndReconnectToTheUiThread) {
  FakeWire& first = Connected();
  const std::string packet = MakePacket(48, "from worker");
  std::thread([&] { link.SendString(packet); }).join();
  EXPECT_EQ(first.written, login);  // still waiting for the UI thread
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.written == login + packet; }));
  for (std::thread::id id : first.writeThreads) EXPECT_EQ(id, std::this_thread::get_id());

  first.failWrites = true;
  std::thread([&] { link.SendString(packet); }).join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return net.wires.size() == 2; }));
  EXPECT_EQ(net.Last().createdOn, std::this_thread::get_id());
  EXPECT_EQ(statuses.back(), 0);

  std::thread([&] { link.Reconnect(); }).join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return net.wires.size() == 3; }));
  EXPECT_EQ(net.Last().createdOn, std::this_thread::get_id());
}

// No event loop runs after Shutdown, so the worker must have stopped and the wire must be closed
// by the time the call returns.
TEST_F(ServerLinkFake, ShutdownStopsTheWorkerAndClosesTheSocket) {
  FakeWire& wire = Connected();
  ASSERT_TRUE(link.Worker().Start(queue));
  link.Shutdown();
  EXPECT_FALSE(link.Worker().IsRunning());
  EXPECT_TRUE(wire.closed);
  EXPECT_EQ(link.GetState(), CServerLink::kDisconnected);
}

// The ids do not follow the codes in order: 3 gives 218 and 4 gives 217. An unknown code such as 9
// gets the same text as code 1.
TEST(StatusTexts, CodesMapToTheirEntries) {
  const std::pair<int, uint32_t> cases[] = {{0, 140}, {1, 215}, {2, 216}, {3, 218}, {4, 217}, {5, 406}, {9, 215}};
  for (const auto& [code, id] : cases) {
    EXPECT_EQ(CLinkSocket::StatusTextId(code), id) << code;
    EXPECT_FALSE(LoadStr(id).empty()) << id;
  }
  CServerLink link;
  QSignalSpy spy(&link, &CLinkSocket::statusReport);
  link.ReportLinkStatus(0);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][1].toString(), QString::fromUtf8("和服务器的连接断开,请重新连接到服务器!"));
}

// Over loopback with the TCP transport.
class ServerLinkLoopback : public testing::Test {
 protected:
  // No transport factory is set here, so a test gets the link's own transport unless it installs
  // another. The port is left to each test.
  void SetUp() override {
    link.SetAddress("127.0.0.1");
    link.SetLoginPacket(login);
    QObject::connect(&link, &CLinkSocket::statusReport, [this](int code, const QString&) { statuses.push_back(code); });
  }
  const std::string login = MakePacket(MSG_LOGIN, "login");
  CServerLink link;
  std::vector<int> statuses;
};

TEST_F(ServerLinkLoopback, RefusedConnectMakesFiveAttemptsAndGivesUpOnce) {
  int attempts = 0;
  link.SetTransportFactory(CountingTcpFactory(attempts));
  link.SetPort(RefusingPort());
  QSignalSpy givenUp(&link, &CServerLink::connectGivenUp);
  link.Reconnect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return givenUp.count() == 1; }));
  // Gives a sixth attempt or a second signal time to appear before the exact counts are checked.
  QTest::qWait(20);
  EXPECT_EQ(attempts, 5);
  EXPECT_EQ(givenUp.count(), 1);
  EXPECT_EQ(statuses, std::vector<int>{0});
  EXPECT_EQ(link.GetState(), CServerLink::kDisconnected);
}

// The login packet is set once in SetUp and must be sent again on the second connection. The
// status list shows 2 for the connect and 0 for the close by the server.
TEST_F(ServerLinkLoopback, LoginOnEveryConnectAndStatusZeroWhenTheServerCloses) {
  LoopbackPeer peer;
  link.SetPort(peer.Port());
  QSignalSpy connected(&link, &CServerLink::connected);
  link.Reconnect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Connections() == 1; }));
  EXPECT_EQ(peer.ReadAtLeast(0, login.size()), login);
  EXPECT_EQ(connected.count(), 1);
  EXPECT_EQ(link.GetState(), CServerLink::kConnected);

  peer.Socket(0).disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.GetState() == CServerLink::kDisconnected; }));
  EXPECT_EQ(statuses, (std::vector<int>{2, 0}));

  link.Reconnect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Connections() == 2; }));
  EXPECT_EQ(peer.ReadAtLeast(1, login.size()), login);
  EXPECT_EQ(connected.count(), 2);
}

TEST_F(ServerLinkLoopback, RepliesReachTheQueueInOrder) {
  LoopbackPeer peer;
  link.SetPort(peer.Port());
  CReplyQueue queue;
  std::vector<uint32_t> types;
  queue.SetHandler([&](const LinkReply& reply) { types.push_back(reply.header.m_dwType); });
  link.Reconnect();
  ASSERT_TRUE(link.Worker().Start(queue));
  // The queue dies before the fixture's link: the worker stops first, whatever the test's end.
  struct StopWorker {
    CServerLink& link;
    // `stop` is declared after `queue` and so destroyed before it. A failed ASSERT returns from
    // the test at once, which would skip a Stop call placed at the end.
    ~StopWorker() { link.Worker().Stop(); }
  } stop{link};
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Connections() == 1; }));
  // Two replies in one send and a third in another. TCP keeps no message boundaries, so the order
  // and number of replies must not depend on how the bytes are grouped on arrival.
  peer.Send(0, MakePacket(3, "a") + MakePacket(5046, "b"));
  peer.Send(0, MakePacket(5053, "c"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return types.size() == 3; }));
  EXPECT_EQ(types, (std::vector<uint32_t>{3, 5046, 5053}));
}

}  // namespace
