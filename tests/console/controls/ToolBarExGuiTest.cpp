// The tool bar: buttons with their commands and labels, and its one drop-down.
#include "console/controls/ToolBarEx.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include "console/controls/ControlId.h"
#include "res/ids/ControlsIds.h"

namespace {

// Builds one tool bar from parallel lists of icon, command and label string ids, then uses its
// buttons by index. A successful creation must come first, since the later steps rely on its three
// buttons.
TEST(ToolBarEx, ButtonsCarryCommandsLabelsAndOneDropDown) {
  QWidget frame;
  CToolBarEx bar(&frame);
  // Two icons against one command: lists of unequal length are refused with -1.
  EXPECT_EQ(bar.CreateWithIcons({1, 2}, {32962}, {117, 230}), -1);
  ASSERT_EQ(bar.CreateWithIcons({382, 383, 385}, {32962, 33317, 33194}, {117, 230, 999999}), 1);
  EXPECT_EQ(FindById<CToolBarEx>(&frame, ids::AFX_IDW_TOOLBAR), &bar);
  EXPECT_EQ(bar.iconSize(), QSize(16, 16));
  EXPECT_EQ(bar.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  ASSERT_EQ(bar.GetButtonCount(), 3);
  EXPECT_EQ(bar.GetButton(0)->text(), QString::fromUtf8("所有机器"));
  EXPECT_EQ(bar.GetButton(2)->text(), "");  // a string the table lacks
  EXPECT_EQ(GetControlId(bar.GetButton(1)), 33317);

  QSignalSpy commands(&bar, &CToolBarEx::CommandTriggered);
  // The signal carries the button's command id, 33317, not its index 1.
  bar.GetButton(1)->trigger();
  ASSERT_EQ(commands.size(), 1);
  EXPECT_EQ(commands[0][0].toInt(), 33317);

  QMenu menu;
  // Index and command must agree: button 2 carries 33194.
  EXPECT_FALSE(bar.SetButtonDropDown(2, 32962, &menu));  // not that button's command
  EXPECT_TRUE(bar.SetButtonDropDown(2, 33194, &menu));
  EXPECT_EQ(bar.GetButtonWidget(2)->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(bar.GetButtonWidget(2)->menu(), &menu);
  EXPECT_EQ(bar.GetButtonWidget(0)->menu(), nullptr);
  // Index 7 is past the three buttons, so even a valid command is refused.
  EXPECT_FALSE(bar.SetButtonDropDown(7, 33194, &menu));
}

}  // namespace
