// The event link's registration has no answer: when the server closes the link before it has sent anything,
// the registration may have been refused, and the text of status 5 says so. A registration that went out says
// that the link works again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "res/StringTable.h"
#include "res/ids/LinkIds.h"
#include "tests/support/LinkTestUtil.h"

namespace {

TEST(EventRegistrationTest, ACloseBeforeAnyRecordIsARefusedRegistration) {
  struct Case {
    const char* name;
    std::function<void(FakeWire&)> run;
    bool registers;  // the registration went out
    bool warned;     // the text says the registration may have been refused
  };
  const Case cases[] = {
      {"closed right after the registration",
       [](FakeWire& wire) {
         wire.Connect();
         wire.PeerClose();
       },
       true, true},
      {"closed after a record",
       [](FakeWire& wire) {
         wire.Connect();
         wire.Receive(MakePacket(MSG_LOG_WEB, "one"));
         wire.PeerClose();
       },
       true, false},
      {"a failed connect", [](FakeWire& wire) { wire.Refuse(); }, false, false},
      {"a registration whose send fails",
       [](FakeWire& wire) {
         wire.failWrites = true;
         wire.Connect();
       },
       false, false},
  };
  FakeNet net;
  CEventLink link;
  link.SetTransportFactory(net.Factory());
  std::vector<std::pair<int, std::u16string>> statuses;
  QObject::connect(&link, &CLinkSocket::statusReport,
                   [&](int code, const QString& text) { statuses.emplace_back(code, text.toStdU16String()); });
  int registrations = 0;
  QObject::connect(&link, &CEventLink::registered, [&] { ++registrations; });
  const std::u16string lost = LoadStr(CLinkSocket::StatusTextId(5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    statuses.clear();
    registrations = 0;
    link.ConnectToServer();
    FakeWire& wire = net.Last();
    c.run(wire);
    EXPECT_EQ(!wire.written.empty(), c.registers);
    EXPECT_EQ(registrations, c.registers ? 1 : 0);
    const std::u16string text = c.warned ? lost + LoadStr(ids::IDS_CLOSED_UNREGISTERED) : lost;
    EXPECT_EQ(statuses, (std::vector<std::pair<int, std::u16string>>{{5, text}}));
  }
}

}  // namespace
