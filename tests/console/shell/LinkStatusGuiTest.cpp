// What the frame's title and status line say when a link is lost in a way the user must know of: the live
// records' registration taken first by another program on the machine, and the command link lost right after
// an edit went out.
#include <QLabel>
#include <QStatusBar>

#include <memory>

#include "common/Rule.h"
#include "console/controls/ControlId.h"
#include "link/EventLink.h"
#include "res/ids/MainFrameIds.h"
#include "tests/support/FrameTestUtil.h"

namespace {

using Link = CSimServer::Link;

class LinkStatusTest : public FrameTest {
 protected:
  // The frame shows text in its title and its status line.
  static bool Shows(CMainFrame& frame, const QString& text) {
    if (frame.windowTitle() != frame.Caption() + "--" + text) return false;
    const auto* bar = FindById<QStatusBar>(&frame, ids::IDC_STATUS_BAR);
    if (!bar) return false;
    for (const QLabel* label : bar->findChildren<QLabel*>()) {
      if (label->text() == text) return true;
    }
    return false;
  }
  // The outcome of the event registrations that came from port, in order.
  std::vector<CSimServer::Outcome> Registrations(uint16_t port) const {
    std::vector<CSimServer::Outcome> outcomes;
    for (const CSimServer::LogEntry& entry : server->Server().RequestLog()) {
      if (entry.link == Link::kEvent && entry.peerPort == port) outcomes.push_back(entry.outcome);
    }
    return outcomes;
  }
};

TEST_F(LinkStatusTest, ALiveRecordRegistrationTakenFirstByAnotherProgramIsShown) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  CEventLink& events = *frame->MachineDocument()->GetEventLink();
  // The console's event link goes down; another program of this machine registers the admin's id meanwhile.
  events.Close();
  std::unique_ptr<TestClient> other;
  for (int attempt = 0; attempt < 100 && !other; ++attempt) {
    auto candidate = std::make_unique<TestClient>();
    ASSERT_TRUE(candidate->Connect(server->Server().EventPort()));
    std::string packet;
    candidate->composer.ComposeEventRegistration(0, packet);
    candidate->Send(packet);
    const uint16_t port = candidate->LocalPort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Registrations(port).empty(); }, 5000));
    // Refused while the stand-in has not yet seen the console's connection end.
    if (Registrations(port).front() == CSimServer::Outcome::kHandled) other = std::move(candidate);
  }
  ASSERT_TRUE(other);

  events.ConnectToServer();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Shows(*frame, Str(CLinkSocket::StatusTextId(5)) + Str(CEventLink::kClosedUnregisteredText)); },
      5000))
      << frame->windowTitle().toStdString();
  EXPECT_EQ(frame->GetServerLink()->GetState(), CServerLink::kLoggedIn);
}

TEST_F(LinkStatusTest, ALinkLostRightAfterAnEditSaysTheChangeMayNotHaveArrived) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  CServerLink& link = *frame->GetServerLink();
  std::string packet;
  ASSERT_NE(link.Composer().ComposeSimpleRule(0, CRule::kGroup, 0, 5, packet), 0u);
  link.SendString(std::move(packet));
  // Only the command link's loss is looked at.
  frame->MachineDocument()->GetEventLink()->Close();
  server.reset();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Shows(*frame, Str(CLinkSocket::StatusTextId(0)) + Str(CServerLink::kUnansweredEditsText)); }, 5000))
      << frame->windowTitle().toStdString();
}

}  // namespace
