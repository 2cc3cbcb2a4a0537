// The event link's registration has no answer: when the server closes the link before it has sent anything,
// the registration may have been refused, and the text of status 5 says so.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "res/StringTable.h"
#include "tests/support/LinkTestUtil.h"

namespace {

TEST(EventRegistrationTest, ACloseBeforeAnyRecordIsARefusedRegistration) {
  struct Case {
    const char* name;
    bool connects;  // and registers
    std::function<void(FakeWire&)> run;
    bool warned;  // the text says the registration may have been refused
  };
  const Case cases[] = {
      {"closed right after the registration", true, [](FakeWire& wire) { wire.PeerClose(); }, true},
      {"closed after a record", true,
       [](FakeWire& wire) {
         wire.Receive(MakePacket(MSG_LOG_WEB, "one"));
         wire.PeerClose();
       },
       false},
      {"a failed connect", false, [](FakeWire& wire) { wire.Refuse(); }, false},
  };
  FakeNet net;
  CEventLink link;
  link.SetTransportFactory(net.Factory());
  std::vector<std::pair<int, std::u16string>> statuses;
  QObject::connect(&link, &CLinkSocket::statusReport,
                   [&](int code, const QString& text) { statuses.emplace_back(code, text.toStdU16String()); });
  const std::u16string lost = LoadStr(CLinkSocket::StatusTextId(5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    statuses.clear();
    link.ConnectToServer();
    FakeWire& wire = net.Last();
    if (c.connects) {
      wire.Connect();
      EXPECT_FALSE(wire.written.empty());  // the registration
    }
    c.run(wire);
    const std::u16string text = c.warned ? lost + LoadStr(CEventLink::kClosedUnregisteredText) : lost;
    EXPECT_EQ(statuses, (std::vector<std::pair<int, std::u16string>>{{5, text}}));
  }
}

}  // namespace
