// What the frame's title and status line say when a link is lost in a way the user must know of: the live
// records' registration taken first by another program on the machine, which stays through the command link's
// later statuses until a registration goes out again, and the command link lost right after an edit went out.
#include <QDialog>
#include <QLabel>
#include <QStatusBar>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Rule.h"
#include "console/controls/ControlId.h"
#include "link/EventLink.h"
#include "res/ids/LinkIds.h"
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
  // The outcome of the event registrations (that came from port), in order.
  std::vector<CSimServer::Outcome> Registrations(std::optional<uint16_t> port = std::nullopt) const {
    std::vector<CSimServer::Outcome> outcomes;
    for (const CSimServer::LogEntry& entry : server->Server().RequestLog()) {
      if (entry.link == Link::kEvent && (!port || entry.peerPort == *port)) outcomes.push_back(entry.outcome);
    }
    return outcomes;
  }
  // The event link's loss when its registration was refused.
  static QString Refused() { return Str(CLinkSocket::StatusTextId(5)) + Str(ids::IDS_CLOSED_UNREGISTERED); }

  static constexpr const char* kSeparator = "; ";
};

TEST_F(LinkStatusTest, ALiveRecordRegistrationTakenFirstByAnotherProgramIsShown) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shows(*frame, Refused() + kSeparator + Str(ids::IDS_LINK_WORKING)); }, 5000))
      << frame->windowTitle().toStdString();
  EXPECT_EQ(frame->GetServerLink()->GetState(), CServerLink::kLoggedIn);
}

TEST_F(LinkStatusTest, ARefusedRegistrationStaysThroughTheLoadChainUntilANewLoginRegisters) {
  StartServer();
  StoreLogin(u"admin", u"");
  std::vector<QString> balloons;
  auto frame = MakeFrame(std::make_unique<FakeTray>(&balloons));
  // Replies wait while a modal window is open: the console's session stays at its login meanwhile.
  QDialog hold;
  hold.setModal(true);
  hold.show();
  ASSERT_TRUE(frame->StartMachineDocument([](QWidget*) { return true; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Count(MSG_LOGIN) == 1; }, 5000));
  // Another program of this machine registers the admin's id first, and takes the console's session.
  TestClient other;
  ASSERT_TRUE(other.Connect(server->Server().EventPort()));
  std::string packet;
  other.composer.ComposeEventRegistration(0, packet);
  other.Send(packet);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Registrations(other.LocalPort()).empty(); }, 5000));
  ASSERT_EQ(Registrations(other.LocalPort()).front(), CSimServer::Outcome::kHandled);
  hold.close();

  // The whole load chain runs on; its statuses join the refusal and do not wipe it.
  const QString refusedAndWorking = Refused() + kSeparator + Str(ids::IDS_LINK_WORKING);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Count(MSG_LIBRARIES_LOADED) == 1 && Shows(*frame, refusedAndWorking); }, 10000))
      << frame->windowTitle().toStdString();
  ASSERT_TRUE(SyncWithServer(*frame));
  EXPECT_TRUE(Shows(*frame, refusedAndWorking)) << frame->windowTitle().toStdString();
  EXPECT_EQ(frame->Tray()->GetTooltipText(), refusedAndWorking);

  // A new login is a new session, which the console's registration takes.
  ASSERT_TRUE(frame->OnCommand(ids::ID_MENU_CONNECT));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::vector<CSimServer::Outcome> outcomes = Registrations();
        return outcomes.size() == 3 && outcomes.back() == CSimServer::Outcome::kHandled;
      },
      10000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Count(MSG_LIBRARIES_LOADED) == 2 && Shows(*frame, Str(ids::IDS_LINK_WORKING)); }, 10000))
      << frame->windowTitle().toStdString();
  EXPECT_EQ(frame->Tray()->GetTooltipText(), Str(ids::IDS_LINK_WORKING));
}

TEST_F(LinkStatusTest, ALinkLostRightAfterAnEditSaysTheChangeMayNotHaveArrived) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  CServerLink& link = *frame->GetServerLink();
  std::string packet;
  ASSERT_NE(link.Composer().ComposeSimpleRule(0, CRule::kGroup, 0, 5, packet), 0u);
  link.SendString(std::move(packet));
  // Only the command link's loss is looked at.
  frame->MachineDocument()->GetEventLink()->Close();
  server.reset();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Shows(*frame, Str(CLinkSocket::StatusTextId(0)) + Str(ids::IDS_UNANSWERED_EDITS)); }, 5000))
      << frame->windowTitle().toStdString();
}

}  // namespace
