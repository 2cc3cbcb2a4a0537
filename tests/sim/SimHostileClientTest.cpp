// The server stand-in against clients that flood it, stall, guess passwords or take another session's live
// records, over loopback. Time is a clock the test moves; the stand-in checks it when the test says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QThread>

#include <atomic>
#include <thread>

#include "tests/support/SimTestClient.h"

#if defined(__SANITIZE_ADDRESS__)
#define LW_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LW_HEAP_FROM_SANITIZER 1
#endif
#endif
#ifdef LW_HEAP_FROM_SANITIZER
// From the sanitizer's allocator interface, whose header not every compiler ships.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using Link = CSimServer::Link;
using Outcome = CSimServer::Outcome;

namespace {

// Bytes the heap holds for the process; the sanitizer's count under ASan, whose quarantine keeps freed blocks.
size_t HeapInUse() {
#ifdef LW_HEAP_FROM_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

std::string Repeated(const std::string& packet, size_t times) {
  std::string bytes;
  bytes.reserve(packet.size() * times);
  for (size_t i = 0; i < times; ++i) bytes += packet;
  return bytes;
}

std::string LoginPacket(std::string_view name, std::string_view password) {
  CPurViewManager rights;
  rights.SetUserName(name);
  rights.SetPassword(PasswordDigest(password));
  CRequestComposer composer;
  std::string packet;
  composer.ComposeLogin(*rights.ToXml(), "COMPANY.SIEVEMARK.6.6", packet);
  return packet;
}

class SimHostileClientTest : public ::testing::Test {
 protected:
  // A server on the test's clock; options may be changed before Start.
  void Start(int generatedMachines = -1) {
    m_options.clock = [this] { return m_now.load(); };
    m_server = StartServer(m_options, generatedMachines);
    ASSERT_TRUE(m_server);
  }
  CSimServer& Server() { return m_server->Server(); }
  quint16 CommandPort() { return Server().CommandPort(); }
  // Moves the clock on and lets the server look at it.
  void Advance(int64_t ms) {
    m_now += ms;
    Server().CheckTimeouts();
  }
  size_t Handled(uint16_t peerPort) { return Server().RequestTypes(peerPort, Link::kCommand).size(); }
  // Waits until the server has taken count requests from a client port.
  bool WaitHandled(uint16_t peerPort, size_t count) {
    for (int i = 0; i < 5000 && Handled(peerPort) < count; ++i) QThread::msleep(2);
    return Handled(peerPort) >= count;
  }
  std::unique_ptr<TestClient> LoggedIn(std::string_view name = "admin", std::string_view password = "") {
    auto client = std::make_unique<TestClient>();
    if (!client->Connect(CommandPort()) || !client->Login(name, password)) return nullptr;
    return client;
  }
  static std::string Poll(TestClient& client, uint32_t type = MSG_GET_ONLINE_LIST) {
    std::string packet;
    client.composer.ComposeCommand(type, static_cast<uint32_t>(client.userId), packet);
    return packet;
  }

  CSimServer::Options m_options = TestServerOptions();
  std::atomic<int64_t> m_now{1'000'000};
  std::unique_ptr<CSimServerThread> m_server;
};

TEST_F(SimHostileClientTest, AFloodOfPollsHoldsUpNeitherItsOwnRepliesNorAnotherLogin) {
  Start();
  auto flooder = LoggedIn();
  ASSERT_TRUE(flooder);
  const uint16_t floodPort = flooder->LocalPort();
  const std::string flood = Repeated(Poll(*flooder), 100'000);
  std::thread writer([&, descriptor = flooder->Descriptor()] { SendOnDescriptor(descriptor, flood); });
  // The flood's replies go out while it is still being read.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(flooder->Next()) << i;

  TestClient other;
  ASSERT_TRUE(other.Connect(CommandPort()));
  const size_t before = Handled(floodPort);
  EXPECT_TRUE(other.Login("auditor", "auditpass"));
  const auto log = Server().RequestLog();
  const auto login = std::find_if(log.begin(), log.end(), [&](const CSimServer::LogEntry& entry) {
    return entry.peerPort == other.LocalPort() && entry.type == MSG_LOGIN;
  });
  ASSERT_NE(login, log.end());
  const auto floodBefore = static_cast<size_t>(std::count_if(
      log.begin(), login, [&](const CSimServer::LogEntry& entry) { return entry.peerPort == floodPort; }));
  // Between the login's arrival and its answer the flood got a few shares at most.
  EXPECT_LT(floodBefore - before, 500u);
  EXPECT_LT(floodBefore, 100'000u);

  ::shutdown(static_cast<int>(flooder->Descriptor()), SHUT_RDWR);
  writer.join();
}

TEST_F(SimHostileClientTest, AClientThatDoesNotTakeItsRepliesIsClosedAndTheOthersAreServed) {
  m_options.maxUnsentBytes = 256 << 10;
  Start();
  auto reader = LoggedIn("auditor", "auditpass");
  ASSERT_TRUE(reader);
  // A client with a small receive window logs in, polls again and again and reads nothing, until the server
  // resets the connection.
  const int hog = ::socket(AF_INET, SOCK_STREAM, 0);
  const int window = 4096;
  ::setsockopt(hog, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(CommandPort());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(hog, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  CRequestComposer composer;
  std::string request;
  composer.ComposeCommand(MSG_GET_ONLINE_LIST, 0, request);
  std::thread writer([&] { SendOnDescriptor(hog, LoginPacket("admin", "") + Repeated(request, 100'000)); });
  pollfd reset{hog, 0, 0};
  EXPECT_EQ(::poll(&reset, 1, 60'000), 1) << "the server went on answering a client that reads nothing";
  EXPECT_TRUE(reset.revents & (POLLERR | POLLHUP));
  writer.join();
  ::close(hog);

  reader->Command(MSG_GET_GROUP_LIST);
  EXPECT_TRUE(reader->Next());
}

TEST_F(SimHostileClientTest, TwoMillionUnauthenticatedPacketsLeaveTheMemoryFlat) {
  Start();
  TestClient client;
  ASSERT_TRUE(client.Connect(CommandPort()));
  const std::string refused = Repeated(Poll(client, MSG_GET_SETTINGS), 100'000);
  // The login behind a batch is answered once every packet before it has been taken.
  const std::string marker = LoginPacket("admin", "wrong");
  auto send = [&](int batches) {
    for (int i = 0; i < batches; ++i) ASSERT_TRUE(client.SendAll(refused));
    ASSERT_TRUE(client.SendAll(marker));
    const auto answer = client.Next(120'000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type(), MSG_LOGIN_REFUSED);
  };
  send(3);  // the request log fills up to its bound
  const size_t before = HeapInUse();
  send(17);
  EXPECT_LT(HeapInUse(), before + (1 << 20));
  EXPECT_EQ(Server().RequestLog().size(), m_options.requestLogLimit);
}

struct TimeoutCase {
  const char* name;
  bool logIn;
  bool halfPacket;  // a header that announces 65,536 bytes and a part of them
  int64_t waitMs;
  bool closed;
};

void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << c.name; }

class SimTimeoutTest : public SimHostileClientTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(SimTimeoutTest, StalledPacketsAndConnectionsThatDoNotLogInAreClosed) {
  const TimeoutCase& c = GetParam();
  Start();
  TestClient client;
  ASSERT_TRUE(client.Connect(CommandPort()));
  if (c.logIn) {
    ASSERT_TRUE(client.Login("admin", ""));
  }
  // A whole request first: once it is answered (or logged), the server holds the bytes sent with it.
  std::string bytes = Poll(client, c.logIn ? MSG_GET_GROUP_LIST : MSG_GET_SETTINGS);
  std::string half = Poll(client, MSG_GET_GROUP_LIST);
  half.resize(kPacketHeaderSize + 65'536);
  WriteBodyLength(reinterpret_cast<uint8_t*>(half.data()), 65'536);
  const std::string rest = half.substr(kPacketHeaderSize + 1000);
  if (c.halfPacket) bytes += half.substr(0, kPacketHeaderSize + 1000);
  ASSERT_TRUE(client.SendAll(bytes));
  if (c.logIn)
    ASSERT_TRUE(client.Next());
  else
    ASSERT_TRUE(WaitHandled(client.LocalPort(), 1));

  Advance(c.waitMs);
  if (c.closed) {
    EXPECT_FALSE(client.Next(1000));
    EXPECT_FALSE(client.Connected());
    return;
  }
  // Still served: the rest of the packet is answered (its body does not decode, which a poll does not mind),
  // or the login goes through.
  if (c.halfPacket) {
    ASSERT_TRUE(client.SendAll(rest));
    const auto reply = client.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type(), MSG_GROUP_LIST);
  } else if (!c.logIn) {
    EXPECT_TRUE(client.Login("admin", ""));
  } else {
    client.Command(MSG_GET_GROUP_LIST);
    EXPECT_TRUE(client.Next());
  }
}

INSTANTIATE_TEST_SUITE_P(Times, SimTimeoutTest,
                         ::testing::Values(TimeoutCase{"silent_59s", false, false, 59'000, false},
                                           TimeoutCase{"silent_60s", false, false, 60'000, true},
                                           TimeoutCase{"loggedInIdleForAnHour", true, false, 3'600'000, false},
                                           TimeoutCase{"halfPacket_29s", true, true, 29'000, false},
                                           TimeoutCase{"halfPacket_30s", true, true, 30'000, true},
                                           TimeoutCase{"halfPacketBeforeLogin_30s", false, true, 30'000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FifthRefusalCase {
  const char* name;
  bool atOnce;
  size_t trailing;  // further logins sent behind the five
};

void PrintTo(const FifthRefusalCase& c, std::ostream* out) { *out << c.name; }

class SimFifthRefusalTest : public SimHostileClientTest, public ::testing::WithParamInterface<FifthRefusalCase> {};

TEST_P(SimFifthRefusalTest, TheFifthRefusalArrivesBeforeTheClose) {
  const FifthRefusalCase& c = GetParam();
  Start();
  TestClient client;
  ASSERT_TRUE(client.Connect(CommandPort()));
  const std::string wrong = LoginPacket("admin", "wrong");
  // What follows the five may be cut short by the close.
  if (c.atOnce) client.SendAll(Repeated(wrong, 5 + c.trailing));
  for (int i = 0; i < 5; ++i) {
    if (!c.atOnce) client.Send(wrong);
    const auto reply = client.Next();
    ASSERT_TRUE(reply) << i;
    EXPECT_EQ(reply->type(), MSG_LOGIN_REFUSED);
  }
  EXPECT_FALSE(client.Next(1000));
  EXPECT_FALSE(client.Connected());
}

INSTANTIATE_TEST_SUITE_P(Sends, SimFifthRefusalTest,
                         ::testing::Values(FifthRefusalCase{"oneAtATime", false, 0},
                                           FifthRefusalCase{"fiveAtOnce", true, 0},
                                           FifthRefusalCase{"followedByMore", true, 20'000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimHostileClientTest, FailedLoginsFromOneAddressDelayItsNextAnswers) {
  m_options.loginDelayMs = 1000;
  Start();
  TestClient first;
  ASSERT_TRUE(first.Connect(CommandPort()));
  const std::string wrong = LoginPacket("admin", "wrong");
  first.Send(wrong);
  ASSERT_TRUE(first.Next()) << "the first failure is answered at once";
  first.Send(wrong);
  EXPECT_FALSE(first.Next(200));
  Advance(999);
  EXPECT_FALSE(first.Next(100));
  Advance(1);
  ASSERT_TRUE(first.Next());

  // A new connection from the same address waits too, now twice as long, even with the right password;
  // another address does not.
  TestClient second;
  ASSERT_TRUE(second.Connect(CommandPort()));
  second.SendLogin("admin", "");
  TestClient elsewhere;
  ASSERT_TRUE(elsewhere.Connect(CommandPort(), QHostAddress("127.0.0.2")));
  EXPECT_TRUE(elsewhere.Login("auditor", "auditpass"));
  EXPECT_FALSE(second.Next(200));
  Advance(1999);
  EXPECT_FALSE(second.Next(100));
  Advance(1);
  const auto accepted = second.Next();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->type(), MSG_LOGIN_OK);

  // The success clears the address.
  first.Send(wrong);
  EXPECT_TRUE(first.Next());
}

}  // namespace
