// A logged-in command link over a fake transport, and the requests it has sent since the login, decoded; and a
// reader of what a fake wire has taken step by step.
#pragma once

#include <vector>

#include "link/ServerLink.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/PacketTestUtil.h"

// The packets that a wire has taken since the last call.
class SentSince {
 public:
  std::vector<DecodedPacket> operator()(const FakeWire& wire) {
    std::vector<DecodedPacket> packets = DecodeAll(wire.written.substr(m_read));
    m_read = wire.written.size();
    return packets;
  }

 private:
  size_t m_read = 0;
};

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
