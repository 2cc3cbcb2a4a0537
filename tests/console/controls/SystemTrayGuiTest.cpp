// The tray icon: no notification area, and tip and balloon texts cut to their room.
#include "console/controls/SystemTray.h"

#include <gtest/gtest.h>

#include <QPixmap>

namespace {

QIcon SomeIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  return QIcon(pixmap);
}

// A tray on a platform that has a notification area; balloons are recorded instead of shown.
class FakeTray : public CSystemTray {
 public:
  struct Balloon {
    QString title, body;
    int ms;
  };
  std::vector<Balloon> balloons;

 protected:
  bool IsTrayAvailable() const override { return true; }
  void ShowPlatformBalloon(const QString& title, const QString& body, int ms) override {
    balloons.push_back({title, body, ms});
  }
};

TEST(SystemTray, WithoutNotificationAreaNothingIsShownAndCallsReportFailure) {
  // The offscreen platform has no notification area.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  CSystemTray tray;
  EXPECT_FALSE(tray.SetTooltipText("before"));
  EXPECT_FALSE(tray.ShowBalloon("before"));
  EXPECT_FALSE(tray.Create("tip", SomeIcon(), 128));
  EXPECT_FALSE(tray.IsEnabled());
  EXPECT_FALSE(tray.SetTooltipText("after"));
  EXPECT_FALSE(tray.ShowBalloon("after"));
  EXPECT_EQ(tray.GetTooltipText(), "");
}

TEST(SystemTray, TipAndBalloonTextsAreCutToTheirRoom) {
  FakeTray tray;
  EXPECT_FALSE(tray.ShowBalloon("too early"));
  EXPECT_TRUE(tray.balloons.empty());
  ASSERT_TRUE(tray.Create(QString(200, u'T'), SomeIcon(), 128));
  EXPECT_EQ(tray.GetTooltipText().size(), CSystemTray::kTipChars);
  EXPECT_TRUE(tray.SetTooltipText("short"));
  EXPECT_EQ(tray.GetTooltipText(), "short");

  struct Case {
    int length;
    int title;
    int body;
  };
  for (const Case& c : {Case{10, 10, 10}, Case{100, 63, 100}, Case{300, 63, 255}}) {
    tray.balloons.clear();
    QString text;
    for (int i = 0; i < c.length; ++i) text += QChar(u'a' + i % 26);
    ASSERT_TRUE(tray.ShowBalloon(text));
    ASSERT_EQ(tray.balloons.size(), 1u);
    EXPECT_EQ(tray.balloons[0].title, text.left(c.title));
    EXPECT_EQ(tray.balloons[0].body, text.left(c.body));
    EXPECT_EQ(tray.balloons[0].ms, 10000);
  }
}

}  // namespace
