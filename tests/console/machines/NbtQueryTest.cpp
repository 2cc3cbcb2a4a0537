// The NetBIOS node status query: the exact request, the reading of a captured-style answer, the damaged
// answers that are refused, and whole exchanges over loopback with a fake responder on an ephemeral port.
#include "console/machines/core/NbtQuery.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "FakeNbtResponder.h"

namespace {

// Checks the node status code from bytes up to sockets. The request builder is compared byte for
// byte, then the parser gets whole, rebuilt and damaged copies of one shared answer, each with the
// sender, the queried peer and the transaction id it has to match. The last tests run QueryNbtStat
// on loopback, where the fake responder's port goes in through Options and its function turns each
// request into a reply. Addresses are in network byte order, so the low byte of kHost is 192.
constexpr uint32_t kHost = 0x0701A8C0;  // 192.168.1.7
const NbtPeer kQueried{kHost, kNbtNamePort};

TEST(NbtStatRequest, IsTheFiftyByteWildcardQuery) {
  // The explicit lengths keep the zero bytes, which would otherwise end the literal. "\x20" stands
  // apart because a following C would be read as another hex digit. The sum is 12 + 1 + 32 + 5 =
  // 50.
  const std::string expected = std::string("\x00\x00\x00\x10\x00\x01\x00\x00\x00\x00\x00\x00", 12) +
                               "\x20"
                               "CKAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" +
                               std::string("\x00\x00\x21\x00\x01", 5);
  const auto request = MakeNbtStatRequest(0);
  ASSERT_EQ(expected.size(), 50u);
  EXPECT_EQ(NbtBytes(request.begin(), request.end()), NbtBytesOf(expected));

  // The id goes out high byte first and touches nothing beyond the first two bytes.
  const auto other = MakeNbtStatRequest(0xBEEF);
  EXPECT_EQ(other[0], 0xBE);
  EXPECT_EQ(other[1], 0xEF);
  EXPECT_TRUE(std::equal(other.begin() + 2, other.end(), request.begin() + 2));
}

TEST(NbtStatAnswer, GivesTheLastUniqueMachineNameAndTheUnitId) {
  NbtNodeStatus status;
  ASSERT_TRUE(ParseNbtStatAnswer(NbtFixture().data(), NbtFixture().size(), kQueried, kQueried, 0, status));
  EXPECT_EQ(status.name, "PC01");
  EXPECT_EQ(status.mac, (std::array<uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
}

TEST(NbtStatAnswer, NamesEndAtTheirFieldBlankOrZeroByte) {
  struct Case {
    const char* what;
    // 15 name characters, one suffix byte and two flag bytes. Suffixes 0x00 and 0x20 yield a name
    // here and 0x03 does not; the top bit of the flags (0x84) marks a group name, which is passed
    // over.
    std::string entry;  // 18 bytes
    std::string name;
  };
  const std::vector<Case> cases = {
      {"fills its field", std::string("ABCDEFGHIJKLMNO\x20\x04\x00", 18), "ABCDEFGHIJKLMNO"},
      {"zero-padded", std::string("PC\0\0\0\0\0\0\0\0\0\0\0\0\0\x00\x04\x00", 18), "PC"},
      {"only a group name", std::string("WORKGROUP      \x00\x84\x00", 18), ""},
      {"another suffix", std::string("PC01           \x03\x04\x00", 18), ""},
  };
  for (const Case& c : cases) {
    // Keeps the 56 bytes before the name count, then adds a count of one, the entry and a six-byte
    // unit id. An answer without a usable name still parses, leaving the name empty.
    NbtBytes answer(NbtFixture().begin(), NbtFixture().begin() + 56);
    answer.push_back(1);
    answer.insert(answer.end(), c.entry.begin(), c.entry.end());
    answer.insert(answer.end(), 6, 0x11);
    NbtNodeStatus status;
    ASSERT_TRUE(ParseNbtStatAnswer(answer.data(), answer.size(), kQueried, kQueried, 0, status)) << c.what;
    EXPECT_EQ(status.name, c.name) << c.what;
    EXPECT_EQ(status.mac[5], 0x11) << c.what;
  }
}

TEST(NbtStatAnswer, DamagedAnswersAreRefused) {
  struct Case {
    const char* what;
    std::function<void(NbtBytes&)> damage;
    NbtPeer sender = kQueried;
    uint16_t transactionId = 0;
  };
  // The count sits at byte 56 and the fixture has three entries, so the unit id ends at 57 + 54 +
  // 6 = 117; 116 bytes must fail and 117 must pass.
  const size_t macEnd = 57 + 3 * 18 + 6;
  const std::vector<Case> cases = {
      {"empty", [](NbtBytes& b) { b.clear(); }},
      {"no name count", [](NbtBytes& b) { b.resize(56); }},
      {"unit id cut short", [&](NbtBytes& b) { b.resize(macEnd - 1); }},
      {"count past the end",
       [](NbtBytes& b) {
         // Four entries end at 57 + 72 = 129 and the unit id would need 135 bytes; the datagram
         // stops at 134, one short.
         b[56] = 4;
         b.resize(57 + 4 * 18 + 5);
       }},
      {"count 255 in a short datagram", [](NbtBytes& b) { b[56] = 255; }},
      {"negative name query response", [](NbtBytes& b) { b[47] = 0x20; }},
      {"not a response", [](NbtBytes& b) { b[2] = 0x04; }},
      {"wrong transaction id", [](NbtBytes&) {}, kQueried, 0x1234},
      {"wrong sender address", [](NbtBytes&) {}, NbtPeer{kHost + 0x01000000, kNbtNamePort}},
      {"wrong sender port", [](NbtBytes&) {}, NbtPeer{kHost, 138}},
  };
  for (const Case& c : cases) {
    NbtBytes answer = NbtFixture();
    c.damage(answer);
    NbtNodeStatus status;
    // A refused answer must leave the caller's status untouched, so the name is preset and checked
    // afterwards.
    status.name = "kept";
    EXPECT_FALSE(ParseNbtStatAnswer(answer.data(), answer.size(), c.sender, kQueried, c.transactionId, status))
        << c.what;
    EXPECT_EQ(status.name, "kept") << c.what;
  }
  // The unit id may end the datagram exactly.
  NbtBytes exact(NbtFixture().begin(), NbtFixture().begin() + macEnd);
  NbtNodeStatus status;
  EXPECT_TRUE(ParseNbtStatAnswer(exact.data(), exact.size(), kQueried, kQueried, 0, status));
}

NbtQueryOptions Options(uint16_t port, int waitMs) {
  NbtQueryOptions options;
  options.port = port;
  options.wait = std::chrono::milliseconds(waitMs);
  return options;
}

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

TEST(NbtStatQuery, LoopbackResponderGivesNameAndMac) {
  FakeNbtResponder responder(NbtEcho);
  NbtNodeStatus status;
  ASSERT_TRUE(QueryNbtStat(kLoopback, status, Options(responder.Port(), 5000)));
  EXPECT_EQ(status.name, "PC01");
  EXPECT_EQ(status.mac[1], 0x1A);
  const auto expected = MakeNbtStatRequest(0);
  ASSERT_EQ(responder.Request().size(), kNbtStatRequestSize);
  // The comparison skips the two id bytes, since the query picks an id the test does not know.
  EXPECT_TRUE(std::equal(expected.begin() + 2, expected.end(), responder.Request().begin() + 2));
}

TEST(NbtStatQuery, ForeignOrStaleAnswersAreNotTaken) {
  {
    FakeNbtResponder staleId([](const NbtBytes& request) {
      NbtBytes answer = NbtEcho(request);
      // Flipping one bit makes the id differ from the request's, whatever id the query chose.
      answer[1] ^= 0x01;
      return answer;
    });
    NbtNodeStatus status;
    EXPECT_FALSE(QueryNbtStat(kLoopback, status, Options(staleId.Port(), 300)));
  }
  {
    FakeNbtResponder otherPort(NbtEcho, true);
    NbtNodeStatus status;
    EXPECT_FALSE(QueryNbtStat(kLoopback, status, Options(otherPort.Port(), 300)));
  }
}

TEST(NbtStatQuery, SignalsDuringTheWaitDoNotEndIt) {
  // A handler without SA_RESTART, as a fuzzer's or profiler's timer has: every signal interrupts the wait.
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  struct sigaction previous {};
  // The handler has to be in place before the alarms thread starts, because SIGALRM by default
  // ends the process.
  ASSERT_EQ(sigaction(SIGALRM, &quiet, &previous), 0);
  FakeNbtResponder late([](const NbtBytes& request) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return NbtEcho(request);
  });
  std::atomic<bool> done{false};
  const pthread_t querying = pthread_self();
  std::thread alarms([&] {
    while (!done) {
      // Aimed at the querying thread so that its own wait is interrupted, about 15 times in the
      // 300 ms before the reply.
      pthread_kill(querying, SIGALRM);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  NbtNodeStatus status;
  const bool answered = QueryNbtStat(kLoopback, status, Options(late.Port(), 5000));
  // The result is checked only after the join: a failed ASSERT returns at once, and destroying a
  // joinable thread terminates the program. Joining before the old handler returns also ensures no
  // further alarm is sent under it.
  done = true;
  alarms.join();
  sigaction(SIGALRM, &previous, nullptr);
  ASSERT_TRUE(answered);
  EXPECT_EQ(status.name, "PC01");
}

TEST(NbtStatQuery, AddressZeroIsNotAsked) {
  NbtNodeStatus status;
  EXPECT_FALSE(QueryNbtStat(0, status));
}

}  // namespace
