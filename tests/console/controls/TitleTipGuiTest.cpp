// The title tip over a cut label: when it shows, what hides it, and how long texts wrap.
#include "console/controls/TitleTip.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <QWidget>

namespace {

// Drives a tip that shows a label's whole text when the label is too narrow for it. The fixture
// shows, activates and focuses a host widget before each test, because Show refuses while no
// widget has the focus; the last test proves that without the fixture. The others pass Show a
// label rectangle and read back visibility, text or geometry.
class TitleTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.resize(300, 200);
    host.setFocusPolicy(Qt::StrongFocus);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    host.setFocus();
  }
  // The tip pads its text with one space on each side, so label widths must be measured with the
  // same padding.
  int Width(const QString& text) const { return QFontMetrics(host.font()).horizontalAdvance(" " + text + " "); }

  QWidget host;
  CTitleTip tip{&host};
};

TEST_F(TitleTipTest, OnlyACutLabelShowsTheTip) {
  const QString text = "192.168.0.1[机器名 somewhat-long-name]";
  struct Case {
    int labelWidth;
    bool shown;
  };
  // Width 0 gets no tip although nothing fits in it; width 1 does.
  for (const Case& c : {Case{Width(text) + 10, false}, Case{Width(text) / 2, true}, Case{1, true}, Case{0, false}}) {
    EXPECT_EQ(tip.Show(QRect(10, 10, c.labelWidth, 18), text), c.shown) << c.labelWidth;
    EXPECT_EQ(tip.IsVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(tip.GetText(), " " + text + " ");
      EXPECT_GE(tip.GetDisplayRect().width(), Width(text));
    }
    tip.Hide();
  }
}

TEST_F(TitleTipTest, MovingOffTheLabelOrPressingAKeyHidesIt) {
  // One pixel wide: only x = 10 with y from 10 to 27 is on the label.
  const QRect label(10, 10, 1, 18);
  ASSERT_TRUE(tip.Show(label, "a tip text"));
  EXPECT_FALSE(tip.Show(label, "again"));  // already shown
  QTest::mouseMove(&host, QPoint(10, 12));
  EXPECT_TRUE(tip.IsVisible());
  QTest::mouseMove(&host, QPoint(200, 150));
  EXPECT_FALSE(tip.IsVisible());

  ASSERT_TRUE(tip.Show(label, "a tip text"));
  QTest::keyClick(&host, Qt::Key_A);
  EXPECT_FALSE(tip.IsVisible());

  ASSERT_TRUE(tip.Show(label, "a tip text"));
  QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(10, 12));
  EXPECT_FALSE(tip.IsVisible());
}

TEST_F(TitleTipTest, ManyCharactersWrapWithinTheLimitAndStayOnScreen) {
  const QString text(400, u'x');
  // 400 characters at a limit of 20 average widths need several lines, hence the height check
  // below.
  ASSERT_TRUE(tip.Show(QRect(10, 10, 1, 18), QString("word ").repeated(80), 0, 20));
  const QRect shown = tip.GetDisplayRect();
  EXPECT_LE(shown.width(), QFontMetrics(host.font()).averageCharWidth() * 20 + 3);
  EXPECT_GT(shown.height(), QFontMetrics(host.font()).height());
  tip.Hide();
  ASSERT_TRUE(tip.Show(QRect(10, 10, 1, 18), text));
  EXPECT_LE(tip.GetDisplayRect().right(), host.screen()->availableGeometry().right() - 8 + 3);
}

TEST(TitleTip, NoFocusShowsNothing) {
  QWidget host;
  CTitleTip tip(&host);
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  EXPECT_FALSE(tip.Show(QRect(0, 0, 1, 10), "text"));
}

}  // namespace
