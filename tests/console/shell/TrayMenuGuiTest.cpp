// The tray and its menu: closing the frame hides it to the tray and keeps the links until exit; without a
// notification area closing ends the program.
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

TEST_F(MainFrameTest, ClosingHidesToTheTrayAndKeepsTheLinksUntilExit) {
  StartServer();
  std::vector<QString> balloons;
  auto frame = LoggedIn(u"admin", u"", std::make_unique<FakeTray>(&balloons));
  ASSERT_TRUE(frame);
  ASSERT_TRUE(frame->Tray()->IsEnabled());
  EXPECT_EQ(frame->Tray()->GetTooltipText(), Str(217));
  frame->close();
  EXPECT_TRUE(frame->isHidden());
  EXPECT_FALSE(frame->IsExiting());
  CServerLink* link = frame->GetServerLink();
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->Worker().IsRunning());
  EXPECT_EQ(link->GetState(), CServerLink::kLoggedIn);
  EXPECT_TRUE(frame->OnCommand(ID_TRAY_SHOW));
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_TRUE(frame->OnCommand(ID_APP_EXIT));  // 隐藏(&X)
  EXPECT_TRUE(frame->isHidden());
  EXPECT_TRUE(frame->OnCommand(ID_TRAY_HIDE));
  EXPECT_TRUE(link->Worker().IsRunning());

  // Exit: the worker has stopped before the socket closed; the close follows once the loop turns.
  bool ended = false;
  bool released = false;
  frame->SetExitHooks({[&] { released = true; }, [&] { ended = true; }});
  EXPECT_TRUE(frame->OnCommand(ID_TRAY_EXIT));
  EXPECT_TRUE(frame->IsExiting());
  EXPECT_FALSE(frame->RestartRequested());
  EXPECT_TRUE(released);
  EXPECT_FALSE(link->Worker().IsRunning());
  EXPECT_EQ(link->GetState(), CServerLink::kDisconnected);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
  EXPECT_EQ(frame->GetServerLink(), nullptr);  // the documents are closed
  EXPECT_EQ(frame->GetMachineManager(), nullptr);
}

TEST_F(MainFrameTest, WithoutATrayClosingTheWindowEndsTheProgram) {
  auto frame = MakeFrame();
  ASSERT_FALSE(frame->Tray()->IsEnabled());  // the offscreen platform has no notification area
  bool ended = false;
  frame->SetExitHooks({{}, [&] { ended = true; }});
  frame->close();
  EXPECT_TRUE(frame->isHidden());
  EXPECT_TRUE(frame->IsExiting());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
}

}  // namespace
