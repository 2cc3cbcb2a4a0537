// The window tabs over the MDI area: a tab per shown window, selection, titles, icons, layout and dragging.
#include <gtest/gtest.h>
#include <QDir>
#include <QDragMoveEvent>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <vector>

#include "console/controls/ControlId.h"
#include "console/controls/MdiBackgroundWnd.h"
#include "console/controls/MdiChildFrame.h"
#include "console/controls/MdiTabCtrl.h"
#include "res/ids/MdiIds.h"

namespace {

// Sets up a main frame with three MDI child windows and checks the window tabs that
// CMdiBackgroundWnd lays over them. Attach() puts the background in the frame's central place with
// the MDI area inside it and creates the tab bar. Tests change a window, call Update() or wait for
// the timer, then read the tabs; clicks and drags go the other way, from a tab to its window.
// TitledFrame supplies the titles a test wants shown, and Paint() draws the background into an
// image whose pixels can be compared.
class TitledFrame : public CMdiChildFrame {
 public:
  QString GetTabText() const override { return tabText; }
  QString GetDocumentTitle() const override { return documentTitle; }
  // Public so that a test can change them between updates; while one is empty, the next source of
  // a title is used.
  QString tabText;
  QString documentTitle;
};

class MdiTabTest : public ::testing::Test {
 protected:
  // The order matters: the MDI area is the central widget and holds its windows before Attach(),
  // which then makes a tab for each, and the tab bar is fetched after that.
  void SetUp() override {
    frame.resize(900, 640);
    area = new QMdiArea;
    frame.setCentralWidget(area);
    for (const char* title : {"web", "chat", "mail"}) {
      auto* window = new TitledFrame;
      window->setWindowTitle(QString::fromLatin1(title));
      window->resize(300, 200);
      area->addSubWindow(window);
      window->show();
      windows.push_back(window);
    }
    background = new CMdiBackgroundWnd(&frame);
    ASSERT_TRUE(background->Attach(&frame));
    tabs = background->GetTabCtrl();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }

  QStringList Tabs() const {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    return texts;
  }
  int TabOf(const QMdiSubWindow* window) const { return tabs->FindTab(window); }

  QMainWindow frame;
  QMdiArea* area = nullptr;
  CMdiBackgroundWnd* background = nullptr;
  // Good only until Detach(), after which GetTabCtrl() returns null; a new Attach() means fetching
  // it again.
  CMdiTabCtrl* tabs = nullptr;
  std::vector<TitledFrame*> windows;
};

TEST_F(MdiTabTest, AttachTakesTheAreasPlaceOnce) {
  EXPECT_EQ(frame.centralWidget(), background);
  EXPECT_EQ(area->parentWidget(), background);
  EXPECT_EQ(FindById<CMdiTabCtrl>(&frame, ids::IDC_MDI_TABCTRL), tabs);
  EXPECT_EQ(tabs->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(Tabs(), (QStringList{"web", "chat", "mail"}));
  EXPECT_FALSE(background->Attach(&frame));

  QMainWindow plain;
  CMdiTabClientWnd other;
  EXPECT_FALSE(other.Attach(&plain));  // not an MDI frame
  EXPECT_FALSE(other.Detach());

  EXPECT_TRUE(background->Detach());
  EXPECT_EQ(frame.centralWidget(), area);
  EXPECT_EQ(background->GetTabCtrl(), nullptr);
  EXPECT_FALSE(background->Detach());
  ASSERT_TRUE(background->Attach(&frame));
  EXPECT_EQ(background->GetTabCtrl()->count(), 3);
}

TEST_F(MdiTabTest, HiddenWindowLosesItsTabAndGetsOneAtTheEndWhenShown) {
  // Goes null if close() deletes the window, which is how the check below tells hiding from
  // deleting.
  QPointer<TitledFrame> chat = windows[1];
  chat->close();  // a frame's close only hides it
  ASSERT_FALSE(chat.isNull());
  EXPECT_TRUE(chat->isHidden());
  tabs->Update(true);
  EXPECT_EQ(Tabs(), (QStringList{"web", "mail"}));
  EXPECT_EQ(TabOf(chat), -1);

  chat->show();
  tabs->Update(false);  // without new windows allowed nothing comes back
  EXPECT_EQ(Tabs(), (QStringList{"web", "mail"}));
  tabs->Update(true);
  EXPECT_EQ(Tabs(), (QStringList{"web", "mail", "chat"}));
  EXPECT_EQ(tabs->GetTabWindow(2), chat);

  // The timer does the same on its own within about half a second.
  windows[0]->hide();
  // No Update() is called here, so only the timer can change the tabs; the macro keeps the event
  // loop running for up to two seconds.
  QTRY_COMPARE_WITH_TIMEOUT(Tabs(), (QStringList{"mail", "chat"}), 2000);
  windows[0]->show();
  QTRY_COMPARE_WITH_TIMEOUT(Tabs(), (QStringList{"mail", "chat", "web"}), 2000);

  // Hiding the main frame keeps the tabs: only a window's own hidden state counts.
  frame.hide();
  // isHidden() stays false for a window whose parent alone is hidden, while isVisible() turns
  // false.
  tabs->Update(true);
  EXPECT_EQ(tabs->count(), 3);
}

TEST_F(MdiTabTest, SelectionFollowsActivationAndActivatesWindows) {
  area->setActiveSubWindow(windows[2]);
  QCoreApplication::processEvents();
  EXPECT_EQ(tabs->currentIndex(), TabOf(windows[2]));

  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TabOf(windows[0])).center());
  EXPECT_EQ(area->activeSubWindow(), windows[0]);
  EXPECT_EQ(tabs->currentIndex(), TabOf(windows[0]));

  // A window hidden since the last update is shown again by its tab.
  windows[1]->hide();
  // No Update() was called since the hide, so the tab is still there to click.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TabOf(windows[1])).center());
  EXPECT_FALSE(windows[1]->isHidden());
  EXPECT_EQ(area->activeSubWindow(), windows[1]);
}

TEST_F(MdiTabTest, DoubleClickMaximisesOrRestores) {
  const QPoint mail = tabs->tabRect(TabOf(windows[2])).center();
  // The first click makes the window active; each double click after it switches between maximised
  // and normal.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, mail);
  ASSERT_EQ(area->activeSubWindow(), windows[2]);
  QTest::mouseDClick(tabs, Qt::LeftButton, {}, mail);
  EXPECT_TRUE(windows[2]->isMaximized());
  QTest::mouseDClick(tabs, Qt::LeftButton, {}, mail);
  EXPECT_FALSE(windows[2]->isMaximized());

  QTest::mouseDClick(tabs, Qt::LeftButton, {}, mail);
  EXPECT_TRUE(windows[2]->isMaximized());
}

// Each source outranks the one after it: tab text, document title, window title. So "today's web"
// replaces "web", "web (3)" replaces that, and with both cleared the new window title "web log"
// shows.
TEST_F(MdiTabTest, TitlesComeFromTheWindowThenItsDocumentThenItsText) {
  TitledFrame* web = windows[0];
  web->documentTitle = "today's web";
  tabs->Update(true);
  EXPECT_EQ(tabs->tabText(0), "today's web");
  web->tabText = "web (3)";
  tabs->Update(true);
  EXPECT_EQ(tabs->tabText(0), "web (3)");
  web->tabText.clear();
  web->documentTitle.clear();
  web->setWindowTitle("web log");
  tabs->Update(true);
  EXPECT_EQ(tabs->tabText(0), "web log");
  QString className;
  EXPECT_EQ(tabs->FindTab(web, &className), 0);
  EXPECT_FALSE(className.isEmpty());
}

TEST_F(MdiTabTest, WindowsWithTheSameIconShareOneEntry) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  const QIcon shared(pixmap);
  // QIcon keeps its own copy of the pixmap, so repainting it blue leaves the first icon red.
  pixmap.fill(Qt::blue);
  const QIcon other(pixmap);
  // Dropping all tabs first makes each window get a new tab, and with it an image entry for the
  // icon set below.
  for (TitledFrame* window : windows) window->hide();
  tabs->Update(true);
  ASSERT_EQ(tabs->count(), 0);
  windows[0]->setWindowIcon(shared);
  windows[1]->setWindowIcon(shared);
  windows[2]->setWindowIcon(other);
  for (TitledFrame* window : windows) window->show();
  tabs->Update(true);
  EXPECT_EQ(tabs->GetTabImage(0), tabs->GetTabImage(1));
  EXPECT_NE(tabs->GetTabImage(0), tabs->GetTabImage(2));
  EXPECT_EQ(tabs->GetIconCount(), 2);
}

TEST_F(MdiTabTest, LayoutKeepsTheMarginAndEmptiesTinyClients) {
  const int strip = tabs->sizeHint().height();
  // With a 5-pixel margin on each side a 400 by 300 rectangle leaves 390 by 290; the tab strip
  // takes its height off the top and the MDI client gets the rest. The call also moves both
  // widgets.
  const QRect client = background->CalcWindowRect(QRect(0, 0, 400, 300));
  EXPECT_EQ(tabs->geometry(), QRect(5, 5, 390, strip));
  EXPECT_EQ(client, QRect(5, 5 + strip, 390, 290 - strip));
  EXPECT_EQ(area->geometry(), client);

  // Ten pixels are used up by the two margins, so nothing is left in the width here, or in the
  // height below once the strip is taken off as well.
  EXPECT_TRUE(background->CalcWindowRect(QRect(0, 0, 10, 300)).isEmpty());
  EXPECT_TRUE(background->CalcWindowRect(QRect(0, 0, 400, strip + 10)).isEmpty());

  // A hidden MDI client hides the tab bar, and the client gets the whole rectangle.
  area->hide();
  EXPECT_TRUE(tabs->isHidden());
  EXPECT_EQ(background->CalcWindowRect(QRect(0, 0, 400, 300)), QRect(0, 0, 400, 300));
  area->show();
  EXPECT_FALSE(tabs->isHidden());
}

TEST_F(MdiTabTest, DraggingOverATabActivatesItsWindowAndRefusesTheDrop) {
  QMimeData data;
  data.setText("dragged");
  const QPoint chat = tabs->tabRect(TabOf(windows[1])).center();
  QDragEnterEvent enter(chat, Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(tabs, &enter);
  QDragMoveEvent move(chat, Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(tabs, &move);
  EXPECT_FALSE(move.isAccepted());
  EXPECT_EQ(area->activeSubWindow(), windows[1]);
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(tabs, &leave);
}

TEST_F(MdiTabTest, DestroyedWindowsLoseTheirTabsAndTheCleanUpReleasesEverything) {
  delete windows[1];
  EXPECT_EQ(Tabs(), (QStringList{"web", "mail"}));
  // Given a window, it drops that window's tab only; without one, as below, it clears tabs and
  // icons and stops the timer.
  background->MdiDestroy(windows[2]);
  EXPECT_EQ(Tabs(), (QStringList{"web"}));
  EXPECT_TRUE(tabs->IsTimerActive());

  background->MdiDestroy();
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_EQ(tabs->GetIconCount(), 0);
  EXPECT_FALSE(tabs->IsTimerActive());
}

// The green fill shows through wherever OnPaint() leaves a pixel alone, so a gap can't pass for
// the background colour.
QImage Paint(const CMdiBackgroundWnd& background, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::green);
  QPainter painter(&image);
  background.OnPaint(painter, image.rect());
  return image;
}

TEST_F(MdiTabTest, BackgroundIsPaintedAsTheModeSays) {
  CMdiBackgroundWnd& wnd = *background;
  EXPECT_EQ(wnd.GetCaption(), QString::fromUtf8("Lanwarden专家的选择!"));
  EXPECT_TRUE(wnd.GetCaptionFont().bold());
  // 18 points in pixels, rounded by adding half of 72: at 96 dpi, (1728 + 36) / 72 gives 24.
  EXPECT_EQ(wnd.GetCaptionFont().pixelSize(), (18 * wnd.logicalDpiY() + 36) / 72);
  EXPECT_TRUE(wnd.GetBitmap().isNull());  // reset by the constructor
  EXPECT_FALSE(wnd.SetBitmap(9999));

  // Without a bitmap: the background colour and the caption in the bottom-right corner.
  wnd.SetBackColor(QColor(10, 20, 30));
  const QSize size(800, 600);
  QImage plain = Paint(wnd, size);
  EXPECT_EQ(plain.pixelColor(0, 0), QColor(10, 20, 30));
  const QRect caption = wnd.CaptionRect(QRect(QPoint(0, 0), size));
  EXPECT_EQ(caption.right(), size.width() - 1);
  EXPECT_EQ(caption.bottom(), size.height() - 1);
  // Counting pixels that differ from the background shows that the caption was drawn without
  // depending on the font's exact shapes.
  int inked = 0;
  for (int y = caption.top(); y <= caption.bottom(); ++y) {
    for (int x = caption.left(); x <= caption.right(); ++x) inked += plain.pixelColor(x, y) != QColor(10, 20, 30);
  }
  EXPECT_GT(inked, 50);

  ASSERT_TRUE(wnd.LoadBitmaps());
  const QImage bitmap = wnd.GetBitmap().toImage();
  ASSERT_FALSE(bitmap.isNull());
  EXPECT_FALSE(wnd.GetAltBitmap().isNull());
  const int bw = bitmap.width();
  const int bh = bitmap.height();

  wnd.SetBitmapMode(CMdiBackgroundWnd::kStretch);
  QImage stretched = Paint(wnd, size);
  // A stretched bitmap has its corners in the corners of the image, whatever its own size.
  EXPECT_EQ(stretched.pixel(0, 0), bitmap.pixel(0, 0));
  EXPECT_EQ(stretched.pixel(size.width() - 1, 0), bitmap.pixel(bw - 1, 0));
  EXPECT_EQ(stretched.pixel(0, size.height() - 1), bitmap.pixel(0, bh - 1));

  wnd.SetBitmapMode(CMdiBackgroundWnd::kCentre);
  QImage centred = Paint(wnd, size);
  EXPECT_EQ(centred.pixelColor(0, 0), QColor(10, 20, 30));
  // Three pixels into the centred bitmap. The corner check before it holds only while the bitmap
  // doesn't fill the image.
  EXPECT_EQ(centred.pixel((size.width() - bw) / 2 + 3, (size.height() - bh) / 2 + 3), bitmap.pixel(3, 3));

  wnd.SetBitmapMode(CMdiBackgroundWnd::kTile);
  QImage tiled = Paint(wnd, size);
  EXPECT_EQ(tiled.pixel(bw + 3, 3), bitmap.pixel(3, 3));
  EXPECT_EQ(tiled.pixel(3, bh + 3), bitmap.pixel(3, 3));

  // The MDI client itself is painted this way.
  wnd.SetBitmapMode(CMdiBackgroundWnd::kStretch);
  // Moves the windows clear of the top-left corner, whose pixel is then the background's.
  for (TitledFrame* window : windows) window->move(200, 150);
  const QImage client = area->viewport()->grab().toImage();
  EXPECT_EQ(client.pixel(0, 0), bitmap.pixel(0, 0));

  windows[1]->hide();
  tabs->Update(true);
  const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  // Sets the two remaining windows apart for a picture that is saved to look at, not checked.
  windows[0]->move(20, 20);
  windows[2]->move(360, 60);
  frame.grab().save(shots + QStringLiteral("/mdi_tabs.png"));
}

}  // namespace
