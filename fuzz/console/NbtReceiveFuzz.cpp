// The receive path of the NetBIOS node status query over loopback: datagrams of any shape answer the query, from
// the queried port or another one, with the query's transaction id or their own, followed by a valid answer.
// The query takes the first datagram that passes every check as its receive buffer holds it, and nothing else.
// Input: up to 16 datagrams, each a two-byte little-endian length, a byte of flags (1: carries the query's
// transaction id, 2: comes from another port) and its bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/machines/core/NbtQuery.h"

namespace {

constexpr size_t kMaxDatagrams = 16;
constexpr size_t kReceiveBuffer = 1024;  // what the query's buffer holds of a datagram

struct Datagram {
  uint8_t flags = 0;
  std::vector<uint8_t> bytes;
};

// A node status answer of PC01 with MAC 00:1A:2B:3C:4D:5E, transaction id 0.
std::vector<uint8_t> ValidAnswer() {
  std::string b;
  b += std::string("\x00\x00\x84\x00\x00\x00\x00\x01\x00\x00\x00\x00", 12);
  b += "\x20"
       "CKAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
  b += std::string("\x00\x00\x21\x00\x01\x00\x00\x00\x00\x00\x3B", 11);
  b += '\x01';
  b += std::string("PC01           \x00\x04\x00", 18);
  b += std::string("\x00\x1A\x2B\x3C\x4D\x5E", 6);
  b += std::string(34, '\0');
  return {b.begin(), b.end()};
}

int BoundSocket() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
  return fd;
}

uint16_t PortOf(int fd) {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
  return ntohs(local.sin_port);
}

// Answers each request with the datagrams of the current input, and works out what the query must take of them.
class Responder {
 public:
  Responder() : m_fd(BoundSocket()), m_other(BoundSocket()), m_thread([this] { Serve(); }) {}
  uint16_t Port() const { return PortOf(m_fd); }

  void SetDatagrams(std::vector<Datagram> datagrams) {
    std::lock_guard hold(m_mutex);
    m_datagrams = std::move(datagrams);
    m_done = false;
  }
  // Once every datagram of the answer has gone out: the status the query must have found.
  NbtNodeStatus Expected() {
    std::unique_lock hold(m_mutex);
    m_changed.wait(hold, [this] { return m_done; });
    return m_expected;
  }

 private:
  void Serve() {
    for (;;) {
      uint8_t request[kNbtStatRequestSize + 1];
      sockaddr_in from{};
      socklen_t fromSize = sizeof from;
      const ssize_t got = ::recvfrom(m_fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (got < 2) continue;
      std::lock_guard hold(m_mutex);
      const NbtPeer queried{htonl(INADDR_LOOPBACK), Port()};
      const NbtPeer otherPeer{htonl(INADDR_LOOPBACK), PortOf(m_other)};
      const uint16_t id = static_cast<uint16_t>(request[0] << 8 | request[1]);
      std::vector<Datagram> datagrams = m_datagrams;
      datagrams.push_back({1, ValidAnswer()});
      std::optional<NbtNodeStatus> expected;
      for (Datagram& d : datagrams) {
        if ((d.flags & 1) && d.bytes.size() >= 2) {
          d.bytes[0] = request[0];
          d.bytes[1] = request[1];
        }
        const int fd = (d.flags & 2) ? m_other : m_fd;
        NbtNodeStatus status;
        const size_t held = std::min(d.bytes.size(), kReceiveBuffer);
        if (!expected &&
            ParseNbtStatAnswer(d.bytes.data(), held, (d.flags & 2) ? otherPeer : queried, queried, id, status))
          expected = status;
        ::sendto(fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&from), fromSize);
      }
      m_expected = *expected;
      m_done = true;
      m_changed.notify_all();
    }
  }

  int m_fd;
  int m_other;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Datagram> m_datagrams;
  NbtNodeStatus m_expected;
  bool m_done = false;
  std::thread m_thread;  // runs until the program ends
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Responder* responder = new Responder;
  std::vector<Datagram> datagrams;
  while (size >= 3 && datagrams.size() < kMaxDatagrams) {
    const size_t length = std::min<size_t>(data[0] | size_t{data[1]} << 8, size - 3);
    datagrams.push_back({data[2], std::vector<uint8_t>(data + 3, data + 3 + length)});
    data += 3 + length;
    size -= 3 + length;
  }
  responder->SetDatagrams(std::move(datagrams));
  NbtQueryOptions options;
  options.port = responder->Port();
  options.wait = std::chrono::seconds(5);
  options.localPortCount = 0;
  NbtNodeStatus status;
  if (!QueryNbtStat(htonl(INADDR_LOOPBACK), status, options)) __builtin_trap();
  const NbtNodeStatus expected = responder->Expected();
  if (status.name != expected.name || status.mac != expected.mac) __builtin_trap();
  return 0;
}
