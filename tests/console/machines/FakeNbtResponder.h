// Test helpers of the NetBIOS node status query: a captured-style answer and a responder on 127.0.0.1 that
// answers one request from an ephemeral port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using NbtBytes = std::vector<uint8_t>;

inline NbtBytes NbtBytesOf(std::string_view text) { return NbtBytes(text.begin(), text.end()); }

// A node status answer of a host named PC01 in workgroup WORKGROUP, transaction id 0.
inline const NbtBytes& NbtFixture() {
  static const NbtBytes bytes = [] {
    std::string b;
    b += std::string("\x00\x00\x84\x00\x00\x00\x00\x01\x00\x00\x00\x00", 12);  // response, one answer
    b += "\x20"
         "CKAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    b += std::string("\x00\x00\x21\x00\x01\x00\x00\x00\x00\x00\x65", 11);  // NBSTAT, IN, TTL 0, 101 bytes
    b += '\x03';                                                           // three names
    b += std::string("PC01           \x00\x04\x00", 18);                   // unique, suffix 0x00
    b += std::string("WORKGROUP      \x00\x84\x00", 18);                   // group, suffix 0x00
    b += std::string("PC01           \x20\x04\x00", 18);                   // unique, suffix 0x20
    b += std::string("\x00\x1A\x2B\x3C\x4D\x5E", 6);                       // unit id
    b += std::string(40, '\0');                                            // the rest of the statistics
    return NbtBytesOf(b);
  }();
  return bytes;
}

// A responder on 127.0.0.1 that answers the first request it receives with what answer makes of it, sent
// from its own socket or from a second one.
class FakeNbtResponder {
 public:
  using Answer = std::function<NbtBytes(const NbtBytes& request)>;

  FakeNbtResponder(Answer answer, bool fromOtherSocket = false)
      : m_fd(Bound()), m_other(fromOtherSocket ? Bound() : -1), m_answer(std::move(answer)) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size);
    m_port = ntohs(local.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~FakeNbtResponder() {
    Finish();
    close(m_fd);
    if (m_other >= 0) close(m_other);
  }
  uint16_t Port() const { return m_port; }
  // The request received; waits until the responder has answered (or given up after 5 seconds).
  const NbtBytes& Request() {
    Finish();
    return m_request;
  }

 private:
  static int Bound() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    return fd;
  }
  void Finish() {
    if (m_thread.joinable()) m_thread.join();
  }
  void Serve() {
    pollfd readable{m_fd, POLLIN, 0};
    if (poll(&readable, 1, 5000) <= 0) return;
    uint8_t buffer[512];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t got = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (got <= 0) return;
    m_request.assign(buffer, buffer + got);
    const NbtBytes reply = m_answer(m_request);
    sendto(m_other >= 0 ? m_other : m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
  }

  int m_fd;
  int m_other;
  uint16_t m_port = 0;
  Answer m_answer;
  NbtBytes m_request;
  std::thread m_thread;
};

// The fixture answering the request's transaction id.
inline NbtBytes NbtEcho(const NbtBytes& request) {
  NbtBytes answer = NbtFixture();
  answer[0] = request.at(0);
  answer[1] = request.at(1);
  return answer;
}
