// The 窗口管理 menu: the layout of the child windows and the cascade.
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

// The machine window holds the left 300 pixels at full height, the alarm window the bottom 188
// pixels of the rest, and the other live windows the space above it. In a viewport of 900 by 600
// the alarm window would be at (300, 412), 600 by 188, and the others 600 by 412.
TEST_F(MainFrameTest, LayoutKeepsTheMachineWindowWidthAndTheAlarmWindowHeight) {
  auto frame = MakeFrame();
  CLiveWindows* live = frame->LiveWindows();
  ASSERT_NE(live, nullptr);
  QMdiSubWindow* alarm = live->FrameOf(&live->Alarms());
  for (QSize size : {QSize(1000, 700), QSize(1280, 900), QSize(700, 500)}) {
    SCOPED_TRACE(size.width());
    frame->resize(size);
    QCoreApplication::processEvents();
    // The expected rectangles come from the viewport, not from the size given to the frame, and
    // are read only after the resize events have been handled.
    const QRect r = frame->MdiArea()->viewport()->rect();
    EXPECT_EQ(frame->MachineFrame()->geometry(), QRect(0, 0, 300, r.height()));
    EXPECT_EQ(alarm->geometry(), QRect(300, r.height() - 188, r.width() - 300, 188));
    // These windows share one rectangle, so they lie on top of each other.
    for (CLogChildFrame* other : live->Frames()) {
      if (other != alarm) {
        EXPECT_EQ(other->geometry(), QRect(300, 0, r.width() - 300, r.height() - 188));
      }
    }
  }
  // Restoring brings moved and maximised windows back and activates the machine window.
  live->FrameOf(&live->Web())->showMaximized();
  frame->MachineFrame()->move(50, 60);
  EXPECT_TRUE(frame->OnCommand(ID_RESTORE_WINDOWS));
  EXPECT_FALSE(live->FrameOf(&live->Web())->isMaximized());
  EXPECT_EQ(frame->MachineFrame()->pos(), QPoint(0, 0));
  EXPECT_EQ(frame->MdiArea()->activeSubWindow(), frame->MachineFrame());

  // The window commands maximise and activate their window.
  const std::pair<int, QWidget*> windows[] = {{ID_WINDOW_FLUX, &live->Statistics()},
                                              {ID_WINDOW_ALARM, &live->Alarms()},
                                              {ID_WINDOW_WEB, &live->Web()},
                                              {ID_WINDOW_QQ, &live->QQ()},
                                              {ID_WINDOW_MACHINE, frame->MachineTreeView()}};
  for (const auto& [id, view] : windows) {
    EXPECT_TRUE(frame->OnCommand(id));
    QMdiSubWindow* active = frame->MdiArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    // The active subwindow is the frame around a view, so the view is compared through widget().
    EXPECT_EQ(active->widget(), view) << id;
    EXPECT_TRUE(active->isMaximized());
  }
}

TEST_F(MainFrameTest, CascadeStepsTheWindowsDownByOneCaptionWithTheActiveOneOnTop) {
  auto frame = MakeFrame();
  frame->resize(1024, 768);
  QCoreApplication::processEvents();
  QMdiArea* area = frame->MdiArea();
  CLiveWindows* live = frame->LiveWindows();
  live->FrameOf(&live->Web())->showMaximized();
  // Made active after the other window is maximised, so that the cascade has a known window to put
  // on top.
  area->setActiveSubWindow(frame->MachineFrame());
  EXPECT_TRUE(frame->OnCommand(ID_WINDOW_CASCADE));
  std::vector<QMdiSubWindow*> stack;
  // StackingOrder runs from the bottom window to the top one, so stack[0] is the lowest.
  for (QMdiSubWindow* window : area->subWindowList(QMdiArea::StackingOrder)) {
    if (window->isVisible()) stack.push_back(window);
  }
  ASSERT_GE(stack.size(), 9u);
  EXPECT_EQ(stack.back(), frame->MachineFrame());  // the active window, on top
  const QRect r = area->viewport()->rect();
  const int caption = stack[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, stack[0]);
  EXPECT_EQ(stack[0]->pos(), r.topLeft());
  for (size_t i = 0; i < stack.size(); ++i) {
    SCOPED_TRACE(stack[i]->windowTitle().toStdString());
    EXPECT_FALSE(stack[i]->isMaximized());
    EXPECT_EQ(stack[i]->size(), stack[0]->size());
    // With nine windows and a caption of 24 pixels the last one starts at least 192 pixels below
    // the first, and must still fit.
    EXPECT_TRUE(r.contains(stack[i]->geometry()));
    // Each caption shows above the window over it.
    if (i > 0) {
      EXPECT_GE(stack[i]->y() - stack[i - 1]->y(), caption);
    }
  }
  // Tiny windows would also pass the checks above, so the common size must exceed half the
  // viewport each way.
  EXPECT_GT(stack[0]->width(), r.width() / 2);
  EXPECT_GT(stack[0]->height(), r.height() / 2);
  (void)SaveScreenshot(*frame, "frame-cascade");
}

}  // namespace
