// A logged-in command link over a fake transport, and the requests it has sent since the login, decoded.
#pragma once

#include <vector>

#include "link/PacketParser.h"
#include "link/ServerLink.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/link/PacketTestUtil.h"

// Every whole packet of a byte stream, in order.
inline std::vector<DecodedPacket> DecodeAll(const std::string& bytes) {
  CPacketParser parser;
  std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
  size_t remaining = 0;
  parser.Feed(buffer.data(), buffer.size(), remaining);
  std::vector<DecodedPacket> packets;
  DecodedPacket packet;
  while (const PacketHeader* header = parser.Pop(packet.fields)) {
    packet.header = *header;
    packets.push_back(packet);
    packet.fields.clear();
  }
  return packets;
}

class LinkCapture {
 public:
  LinkCapture() {
    link.SetTransportFactory(net.Factory());
    link.SetAddress("127.0.0.1");
    link.Reconnect();
    net.Last().Connect();  // sends the (empty) login
    link.SetState(CServerLink::kLoggedIn);
    net.Last().written.clear();
  }

  // Every packet written since the login.
  std::vector<DecodedPacket> Sent() const { return DecodeAll(net.wires.back()->written); }

  FakeNet net;
  CServerLink link;
};
