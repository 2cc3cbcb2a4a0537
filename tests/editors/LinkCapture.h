// A logged-in command link over a fake transport, and the requests it has sent since the login, decoded.
#pragma once

#include <vector>

#include "link/PacketParser.h"
#include "link/ServerLink.h"
#include "tests/link/LinkTestUtil.h"

struct SentRequest {
  PacketHeader header;
  FieldList fields;
  const std::string* Field(std::string_view key) const { return FindField(key, fields); }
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

  // Every whole packet written since the login or the last Clear, in order.
  std::vector<SentRequest> Sent() {
    std::vector<SentRequest> out;
    CPacketParser parser;
    std::vector<uint8_t> bytes(net.Last().written.begin(), net.Last().written.end());
    size_t remaining = 0;
    parser.Feed(bytes.data(), bytes.size(), remaining);
    SentRequest request;
    while (const PacketHeader* header = parser.Pop(request.fields)) {
      request.header = *header;
      out.push_back(request);
    }
    return out;
  }
  void Clear() { net.Last().written.clear(); }

  FakeNet net;
  CServerLink link;
};
