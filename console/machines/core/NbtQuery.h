// The NetBIOS node status query (RFC 1002 NODE STATUS REQUEST and RESPONSE) that asks a LAN host for its
// machine name and MAC address over UDP, and the checked reader of the answer.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kNbtStatRequestSize = 50;
inline constexpr uint16_t kNbtNamePort = 137;

// Where a datagram came from, or where the query went: address in network byte order, port in host order.
struct NbtPeer {
  uint32_t address = 0;
  uint16_t port = 0;
};

struct NbtNodeStatus {
  std::array<uint8_t, 6> mac{};
  std::string name;  // ANSI; empty when the table holds no unique machine name
};

struct NbtQueryOptions {
  uint16_t port = kNbtNamePort;
  std::chrono::milliseconds wait{100};
  // The local port is the first of this range that binds; the socket goes unbound when none does.
  uint16_t firstLocalPort = 5000;
  uint16_t localPortCount = 100;
};

// The 50-byte request for the wildcard name "*" with type NBSTAT, class IN and the broadcast bit set.
std::array<uint8_t, kNbtStatRequestSize> MakeNbtStatRequest(uint16_t transactionId);

// Reads one answer datagram. False, out unchanged, unless it comes from the queried peer, carries the
// transaction id, is a response of type NBSTAT and holds the whole name table and the unit id (the MAC) that
// its name count promises. The name is the last unique entry with suffix 0x00 or 0x20, cut before its first
// blank or zero byte.
bool ParseNbtStatAnswer(const uint8_t* data, size_t size, const NbtPeer& sender, const NbtPeer& queried,
                        uint16_t transactionId, NbtNodeStatus& out);

// Sends the request to address (network byte order) and waits at most options.wait for a valid answer;
// datagrams that fail the checks are dropped. False for address 0, a socket error or no valid answer.
bool QueryNbtStat(uint32_t address, NbtNodeStatus& out, const NbtQueryOptions& options = {});
