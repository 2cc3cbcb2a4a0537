/*
 * Builds a NetBIOS node status request, sends it over UDP and reads the host's MAC address and
 * machine name from the answer. QueryNbtStat drives one exchange: it opens and binds a socket,
 * sends what MakeNbtStatRequest built, then hands each datagram to ParseNbtStatAnswer until one
 * passes or the deadline comes. The transaction id and the queried peer tie an answer to its
 * request, so both go into the parser. Only the random generator outlives a call, and each thread
 * has its own.
 */
#include "console/machines/core/NbtQuery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

#include "common/Fd.h"

namespace {

// Offsets of the answer: the 12-byte header, the 34-byte answer name, type, class, TTL and data length, then
// the name count and the table of 18-byte entries (15 name bytes, a suffix byte, 16-bit flags).
constexpr size_t kAnswerTypeAt = 46;
// 12 + 34 + 2 + 2 + 4 + 2 = 56: the count is the first byte of the answer's data.
constexpr size_t kNameCountAt = 56;
constexpr size_t kNameTableAt = 57;
constexpr size_t kNameEntrySize = 18;
constexpr size_t kNameBytes = 15;
constexpr size_t kMacSize = 6;
constexpr uint16_t kTypeNbstat = 0x0021;
constexpr uint16_t kResponseBit = 0x8000;
constexpr uint16_t kGroupNameBit = 0x8000;
constexpr size_t kReceiveSize = 1024;

uint16_t BigEndian16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

void PutBigEndian16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

sockaddr_in SocketAddress(uint32_t addressNetworkOrder, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = addressNetworkOrder;
  address.sin_port = htons(port);
  return address;
}

// Tries ports upward, 5000 to 5099 by default. The sum is held in 32 bits, so a range running past
// 65535 ends the loop instead of wrapping to low ports. If no bind succeeds, the system picks a
// port at sendto.
void BindFirstFreePort(int fd, const NbtQueryOptions& options) {
  for (uint32_t i = 0; i < options.localPortCount; ++i) {
    const uint32_t port = options.firstLocalPort + i;
    if (port > 0xFFFF) break;
    const sockaddr_in local = SocketAddress(htonl(INADDR_ANY), static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) return;
  }
}

uint16_t NewTransactionId() {
  static thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<uint16_t>(std::uniform_int_distribution<uint32_t>(0, 0xFFFF)(generator));
}

}  // namespace

std::array<uint8_t, kNbtStatRequestSize> MakeNbtStatRequest(uint16_t transactionId) {
  std::array<uint8_t, kNbtStatRequestSize> request{};
  uint8_t* at = request.data();
  PutBigEndian16(at, transactionId);
  PutBigEndian16(at + 2, 0x0010);  // query, broadcast
  PutBigEndian16(at + 4, 1);       // one question; no answer, authority or additional records
  at += 12;
  // "*" padded with zero bytes, in first-level encoding: 'C' 'K' for '*', "AA" for each zero byte.
  *at++ = 0x20;
  *at++ = 'C';
  *at++ = 'K';
  // '*' is 0x2A, whose halves 2 and 10 added to 'A' give 'C' and 'K'. The 15 padding bytes give
  // these 30 characters, which completes the 32 that the length byte 0x20 announces.
  std::fill_n(at, 30, static_cast<uint8_t>('A'));
  at += 30;
  *at++ = 0;
  PutBigEndian16(at, kTypeNbstat);
  PutBigEndian16(at + 2, 0x0001);  // IN
  return request;
}

bool ParseNbtStatAnswer(const uint8_t* data, size_t size, const NbtPeer& sender, const NbtPeer& queried,
                        uint16_t transactionId, NbtNodeStatus& out) {
  if (sender.address != queried.address || sender.port != queried.port) return false;
  // Past this check every fixed offset up to the name count lies inside the datagram.
  if (data == nullptr || size <= kNameCountAt) return false;
  if (BigEndian16(data) != transactionId) return false;
  if ((BigEndian16(data + 2) & kResponseBit) == 0) return false;
  if (BigEndian16(data + kAnswerTypeAt) != kTypeNbstat) return false;
  const size_t count = data[kNameCountAt];
  // The MAC follows the last entry: with 2 names it starts at 57 + 36 = 93, so the datagram needs
  // at least 99 bytes. The check below also covers every entry the loop reads.
  const size_t macAt = kNameTableAt + kNameEntrySize * count;
  if (macAt + kMacSize > size) return false;

  std::string_view name;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = data + kNameTableAt + kNameEntrySize * i;
    const uint8_t suffix = entry[kNameBytes];
    const uint16_t flags = BigEndian16(entry + kNameBytes + 1);
    if ((suffix != 0x00 && suffix != 0x20) || (flags & kGroupNameBit) != 0) continue;
    const std::string_view text(reinterpret_cast<const char*>(entry), kNameBytes);
    // The length 2 is given because a plain literal would end at its zero byte. When neither byte
    // occurs, end is npos and all 15 bytes are kept.
    const size_t end = text.find_first_of(std::string_view(" \0", 2));
    name = text.substr(0, end);
  }
  // out is first written here, after the last check, so a rejected datagram leaves it as it was.
  std::copy_n(data + macAt, kMacSize, out.mac.begin());
  out.name = std::string(name);
  return true;
}

bool QueryNbtStat(uint32_t address, NbtNodeStatus& out, const NbtQueryOptions& options) {
  if (address == 0) return false;
  const CFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket) return false;
  BindFirstFreePort(socket.Get(), options);

  const uint16_t transactionId = NewTransactionId();
  const auto request = MakeNbtStatRequest(transactionId);
  const sockaddr_in target = SocketAddress(address, options.port);
  if (::sendto(socket.Get(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&target),
               sizeof target) != static_cast<ssize_t>(request.size())) {
    return false;
  }

  const NbtPeer queried{address, options.port};
  // Set once before the loop, so that stray datagrams and interrupted waits use up the time
  // instead of extending it.
  const auto deadline = std::chrono::steady_clock::now() + options.wait;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd readable{socket.Get(), POLLIN, 0};
    // A signal that interrupts the wait (a profiler's or a fuzzer's timer) costs nothing: wait on with what is left.
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;

    uint8_t buffer[kReceiveSize] = {};
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    // MSG_DONTWAIT keeps the call from blocking beyond the deadline when poll reported a datagram
    // that is gone by now; the loop then polls again.
    const ssize_t got =
        ::recvfrom(socket.Get(), buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) return false;
    const NbtPeer sender{from.sin_addr.s_addr, ntohs(from.sin_port)};
    if (ParseNbtStatAnswer(buffer, static_cast<size_t>(got), sender, queried, transactionId, out)) return true;
  }
}
