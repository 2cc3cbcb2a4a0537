// The server stand-in against clients that flood it, stall, guess passwords or take another session's live
// records, over loopback. Time is a clock the test moves; the stand-in checks it when the test says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <QThread>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "common/AnsiCodec.h"
#include "sim/LogTransferProtocol.h"
#include "sim/LogTransferServer.h"
#include "sim/NoLinkOpen.h"
#include "sim/PasswordDigest.h"
#include "tests/support/SimTestClient.h"
#include "tests/support/TempFolder.h"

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
  // The client's answer does not come until the clock has moved on by ms.
  void ExpectHeldFor(TestClient& client, int64_t ms) {
    EXPECT_FALSE(client.Next(200));
    Advance(ms - 1);
    EXPECT_FALSE(client.Next(100));
    Advance(1);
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
  ExpectHeldFor(first, 1000);
  ASSERT_TRUE(first.Next());

  // A new connection from the same address waits too, now twice as long, even with the right password;
  // another address does not.
  TestClient second;
  ASSERT_TRUE(second.Connect(CommandPort()));
  second.SendLogin("admin", "");
  TestClient elsewhere;
  ASSERT_TRUE(elsewhere.Connect(CommandPort(), QHostAddress("127.0.0.2")));
  EXPECT_TRUE(elsewhere.Login("auditor", "auditpass"));
  ExpectHeldFor(second, 2000);
  const auto accepted = second.Next();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->type(), MSG_LOGIN_OK);

  // The success clears the address.
  first.Send(wrong);
  EXPECT_TRUE(first.Next());
}

// The log port against programs that do not read, guess, or only connect.
class SimHostileLogClientTest : public SimHostileClientTest {
 protected:
  void StartWithLogs() {
    m_options.logFolder = m_logs.Path();
    Start();
    ASSERT_NE(Server().LogPort(), 0);
  }
  static std::string Request(std::string_view user, std::string_view password, const std::string& day,
                             const char* subtype = "ALL") {
    FieldList fields;
    AddStringField("user", std::string(user), fields);
    AddStringField("digest", PasswordDigest(password), fields);
    AddStringField("sdate", day, fields);
    AddStringField("edate", day, fields);
    AddStringField("subtype", subtype, fields);
    CRequestComposer composer;
    std::string packet;
    composer.PackMessage(fields, packet, log_transfer::kRequest);
    return packet;
  }
  // A raw connection to the log port from address, with a small receive window.
  int Connect(const char* from = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int window = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Server().LogPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    m_fds.push_back(fd);
    return fd;
  }
  // Whether the server has closed the connection within the time (what it sent may still wait unread).
  static bool ClosedByServer(int fd, int timeoutMs = 5000) {
    pollfd closed{fd, POLLRDHUP, 0};
    return ::poll(&closed, 1, timeoutMs) == 1 && (closed.revents & (POLLERR | POLLHUP | POLLRDHUP));
  }
  void TearDown() override {
    for (int fd : m_fds) ::close(fd);
  }

  TempFolder m_logs;
  std::vector<int> m_fds;
};

TEST_F(SimHostileLogClientTest, ProgramsThatDoNotReadHoldLittleAndAreClosedAfterAMinute) {
  StartWithLogs();
  const std::string day = "20990101";
  std::filesystem::create_directories(std::filesystem::path(m_logs.Path()) / day / "web");
  {
    std::ofstream big(std::filesystem::path(m_logs.Path()) / day / "web" / "big.htm", std::ios::binary);
    const std::string block(1 << 20, 'w');
    for (int i = 0; i < 40; ++i) big << block;
  }
  constexpr int kPrograms = 12;
  const size_t before = HeapInUse();
  std::vector<int> programs;
  for (int i = 0; i < kPrograms; ++i) {
    programs.push_back(Connect());
    ASSERT_TRUE(SendOnDescriptor(programs.back(), Request("admin", "", day, "WEB")));
  }
  // Each has been answered: its first chunk has arrived.
  for (int fd : programs) {
    int waiting = 0;
    for (int i = 0; i < 2500 && waiting == 0; ++i) {
      QThread::msleep(2);
      ::ioctl(fd, FIONREAD, &waiting);
    }
    ASSERT_GT(waiting, 0);
  }
  QThread::msleep(200);
  // About a chunk each waits in the server, not a megabyte.
  EXPECT_LT(HeapInUse(), before + kPrograms * (256u << 10));
  // The console logs in meanwhile.
  EXPECT_TRUE(LoggedIn());

  // The server goes on filling the programs' receive buffers for a while (long under a sanitizer): the clock
  // starts once nothing more arrives.
  const auto arrived = [&] {
    int64_t total = 0;
    for (int fd : programs) {
      int waiting = 0;
      ::ioctl(fd, FIONREAD, &waiting);
      total += waiting;
    }
    return total;
  };
  for (int64_t last = -1, now = arrived(); now != last; now = arrived()) {
    last = now;
    QThread::msleep(500);
  }
  Advance(0);  // the server sees what each program has taken
  Advance(CLogTransferServer::kStallTimeoutMs - 1);
  for (int fd : programs) EXPECT_FALSE(ClosedByServer(fd, 0));
  Advance(1);
  for (int fd : programs) EXPECT_TRUE(ClosedByServer(fd));
}

TEST_F(SimHostileLogClientTest, GuessesOnTheLogPortCountWithTheCommandPortsLogins) {
  m_options.loginDelayMs = 1000;
  StartWithLogs();
  TestClient first;
  ASSERT_TRUE(first.Connect(Server().LogPort()));
  first.Send(Request("admin", "wrong", "20990101"));
  const auto refused = first.Next();
  ASSERT_TRUE(refused) << "the first failure is answered at once";
  EXPECT_EQ(refused->type(), log_transfer::kResult);
  EXPECT_EQ(*refused->Find("code"), "1");

  // A new log connection waits for the delay, even with the right password.
  TestClient second;
  ASSERT_TRUE(second.Connect(Server().LogPort()));
  second.Send(Request("admin", "wrong", "20990101"));
  ExpectHeldFor(second, 1000);
  ASSERT_TRUE(second.Next());

  // Two failures on the log port: the command port's next login waits twice the delay.
  TestClient console;
  ASSERT_TRUE(console.Connect(CommandPort()));
  console.SendLogin("admin", "");
  ExpectHeldFor(console, 2000);
  const auto accepted = console.Next();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->type(), MSG_LOGIN_OK);

  // The success cleared the address for the log port too.
  TestClient third;
  ASSERT_TRUE(third.Connect(Server().LogPort()));
  third.Send(Request("admin", "", "20990101"));
  const auto served = third.Until(log_transfer::kResult);
  ASSERT_FALSE(served.empty());
  EXPECT_EQ(*served.back().Find("code"), "0");
}

TEST_F(SimHostileLogClientTest, IdleConnectionsCostLittleAndOneAddressHasABound) {
  StartWithLogs();
  const size_t before = HeapInUse();
  // Ten addresses of the loopback net, each with as many idle connections as one address may hold.
  std::vector<std::string> addresses;
  for (int i = 2; i < 12; ++i) addresses.push_back("127.0.0." + std::to_string(i));
  for (const std::string& address : addresses) {
    for (size_t i = 0; i < CLogTransferServer::kMaxSessionsPerAddress; ++i) Connect(address.c_str());
  }
  // Accepted in order: once the last one is answered, every one before it is held.
  TestClient last;
  ASSERT_TRUE(last.Connect(Server().LogPort()));
  CRequestComposer composer;
  std::string other;
  composer.ComposeCommand(MSG_GET_GROUP_LIST, 0, other);
  last.Send(other);
  const auto refusal = last.Next();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal->Find("text"), ToAnsi(u"不是日志传输请求"));
  const size_t idle = addresses.size() * CLogTransferServer::kMaxSessionsPerAddress;
  EXPECT_LT(HeapInUse(), before + idle * (24u << 10));

  // One more from a full address is closed at once; another address is served.
  const int over = Connect(addresses[0].c_str());
  EXPECT_TRUE(ClosedByServer(over));
  const int other_address = Connect("127.0.0.20");
  ASSERT_TRUE(SendOnDescriptor(other_address, other));
  EXPECT_TRUE(ClosedByServer(other_address));  // after its refusal
  int waiting = 0;
  ::ioctl(other_address, FIONREAD, &waiting);
  EXPECT_GT(waiting, 0);
}

// The resident size of this process, which runs the stand-in, in bytes.
size_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// Whether holds becomes true within 30 s; the stand-in runs on a thread of its own.
bool Eventually(const std::function<bool()>& holds) {
  for (int i = 0; i < 3000; ++i) {
    if (holds()) return true;
    QThread::msleep(10);
  }
  return holds();
}

// A closed session's memory is freed, but the frees alone leave most of it with the process: held requests from
// as many connections as the stand-in allows on 63 addresses, once closed, leave the resident size near where
// it was.
TEST_F(SimHostileLogClientTest, TheMemoryOfClosedSessionsGoesBackToTheSystem) {
#ifdef LW_HEAP_FROM_SANITIZER
  GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in its quarantine";
#endif
  StartWithLogs();
  // All of a request's body but its last byte, which the stand-in holds until the request's time is up.
  std::string unfinished = Request("admin", "", "20990101");
  unfinished.resize(kPacketHeaderSize + log_transfer::kMaxRequestBytes - 1, '\0');
  WriteBodyLength(reinterpret_cast<uint8_t*>(unfinished.data()), log_transfer::kMaxRequestBytes);
  const size_t before = ResidentBytes();
  for (int address = 2; address < 65; ++address) {
    const std::string from = "127.0.0." + std::to_string(address);
    for (size_t i = 0; i < CLogTransferServer::kMaxSessionsPerAddress; ++i)
      ASSERT_TRUE(SendOnDescriptor(Connect(from.c_str()), unfinished));
  }
  // About 15 KB a session while the requests are held.
  const size_t growth = m_fds.size() * (8u << 10);
  ASSERT_TRUE(Eventually([&] { return ResidentBytes() > before + growth; }))
      << (static_cast<int64_t>(ResidentBytes()) - static_cast<int64_t>(before)) / 1024 << " KB more than before";
  for (int fd : m_fds) ::close(fd);
  m_fds.clear();
  EXPECT_TRUE(Eventually([&] { return ResidentBytes() < before + growth / 4; }))
      << (static_cast<int64_t>(ResidentBytes()) - static_cast<int64_t>(before)) / 1024 << " KB more than before";
}

struct LogRequestCase {
  const char* name;
  uint32_t announced;   // the body length in the request's header
  size_t sent;          // the body bytes sent of it
  int64_t waitMs;       // the time that passes then
  bool closed;          // closed by then; else the last byte is still taken and the request answered
  const char* refusal;  // the text of the result that comes before the close, or none looked for
};

void PrintTo(const LogRequestCase& c, std::ostream* out) { *out << c.name; }

class SimLogRequestTest : public SimHostileLogClientTest, public ::testing::WithParamInterface<LogRequestCase> {};

TEST_P(SimLogRequestTest, ALongRequestIsRefusedAtOnceAndASlowOneClosedAfterItsTime) {
  const LogRequestCase& c = GetParam();
  StartWithLogs();
  TestClient program;
  ASSERT_TRUE(program.Connect(Server().LogPort()));
  std::string bytes = Request("admin", "", "20990101");
  bytes.resize(kPacketHeaderSize + c.sent, '\0');
  WriteBodyLength(reinterpret_cast<uint8_t*>(bytes.data()), c.announced);
  program.SendAll(bytes);  // cut short when the server closes first
  // Accepted in order: once a later connection is answered, the program's has been accepted.
  TestClient later;
  ASSERT_TRUE(later.Connect(Server().LogPort()));
  later.Send(Request("admin", "", "bad day"));
  ASSERT_TRUE(later.Next());

  Advance(c.waitMs);
  if (c.refusal) {
    const auto result = program.Next();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->type(), log_transfer::kResult);
    EXPECT_EQ(*result->Find("text"), ToAnsi(FromUtf8(c.refusal)));
  }
  if (c.closed) {
    // What the server sent before the close is read first.
    while (program.Next(2000)) continue;
    EXPECT_FALSE(program.Connected());
    return;
  }
  EXPECT_TRUE(program.Connected());
  ASSERT_TRUE(program.SendAll(std::string(1, '\0')));
  const auto answer = program.Next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->type(), log_transfer::kResult);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SimLogRequestTest,
    ::testing::Values(
        LogRequestCase{"announcesMoreThanARequest", log_transfer::kMaxRequestBytes + 1, 0, 0, true, "请求过长"},
        LogRequestCase{"announcesAWholePacket", kMaxWireBodyLength, 60'000, 0, true, nullptr},
        LogRequestCase{"slowUpToTheBound_29s", log_transfer::kMaxRequestBytes, log_transfer::kMaxRequestBytes - 1,
                       CLogTransferServer::kRequestTimeoutMs - 1, false, nullptr},
        LogRequestCase{"slowUpToTheBound_30s", log_transfer::kMaxRequestBytes, log_transfer::kMaxRequestBytes - 1,
                       CLogTransferServer::kRequestTimeoutMs, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogPortFiles, NoLinkInTheLogFolderIsFollowed) {
  namespace fs = std::filesystem;
  TempFolder logs;
  TempFolder outside;
  const fs::path root = logs.Path();
  std::ofstream(fs::path(outside.Path()) / "passwd") << "secret";
  fs::create_directories(outside / "web");
  std::ofstream(fs::path(outside.Path()) / "web" / "page.htm") << "secret";
  fs::create_directories(root / "20990102" / "web");
  std::ofstream(root / "20990102" / "02.data") << "kept";
  fs::create_directory_symlink(outside.Path(), root / "20990101");                         // a day folder
  fs::create_directory_symlink(outside / "web", root / "20990102" / "mail");               // a folder in a day
  fs::create_symlink(fs::path(outside.Path()) / "passwd", root / "20990102" / "02.warn");  // a file
  ASSERT_EQ(mkfifo((root / "20990102" / "02.flux").c_str(), 0600), 0);                     // not a file
  EXPECT_EQ(CLogTransferServer::ListFiles(root, "20990101", "20990102", log_transfer::Subtype::kAll),
            std::vector<std::string>{"20990102/02.data"});

  // Opened name by name: a link that takes a listed name's place is not followed either.
  const CFd folder = OpenRoot(root);
  ASSERT_TRUE(folder);
  EXPECT_TRUE(OpenRegularFileBelow(folder, "20990102/02.data"));
  for (const char* path : {"20990101/passwd", "20990102/mail/page.htm", "20990102/02.warn", "20990102/02.flux",
                           "20990102/../20990102/02.data"}) {
    EXPECT_FALSE(OpenRegularFileBelow(folder, path)) << path;
  }
}

}  // namespace
