// The main frame: the rights gates of the administration commands against the stand-in's console users,
// what its creation builds, the title and tray tip, the layout, hiding and showing, the service commands, the
// rights view, the language switch, the external programs, the window commands and the editors' dialogs opened
// over the frame with their presets.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <fstream>
#include <functional>
#include <map>

#include "common/MachineManager.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ConsoleIcons.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/SystemTray.h"
#include "console/controls/ToolBarEx.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/live/LogChildFrame.h"
#include "console/live/NbtInfoView.h"
#include "console/live/NoteMessageView.h"
#include "console/machines/MachineChildFrm.h"
#include "console/machines/MachineTreeCommands.h"
#include "console/machines/MachineTreeView.h"
#include "console/machines/SendMessageDlg.h"
#include "console/session/ExternalProgram.h"
#include "editors/Register.h"
#include "editors/kit/RuleTreeDlg.h"
#include "editors/simplerule/core/SimpleRuleBits.h"
#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "link/ReplyQueue.h"
#include "logs/Register.h"
#include "logs/models/FluxModel.h"
#include "logs/query/LogQueryBaseDlg.h"
#include "logs/viewers/FluxLogDlg.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/SwitchMaskIds.h"
#include "res/ids/TreeCommandIds.h"
#include "sim/DayFiles.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FrameTestUtil.h"
#include "tests/support/Screenshot.h"

namespace {

using namespace ids;

// A tray on a platform that has a notification area; balloons are recorded.
class FakeTray : public CSystemTray {
 public:
  std::vector<QString>* balloons;
  explicit FakeTray(std::vector<QString>* log) : balloons(log) {}

 protected:
  bool IsTrayAvailable() const override { return true; }
  void ShowPlatformBalloon(const QString&, const QString& body, int) override { balloons->push_back(body); }
};

class MainFrameTest : public FrameTest {
 protected:
  static QAction* MenuAction(CMainFrame& frame, int id) {
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>()) {
      for (QAction* action : menu->actions()) {
        if (GetControlId(action) == id) return action;
      }
    }
    return nullptr;
  }
  static QAction* BarAction(CToolBarEx* bar, int id) {
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      if (GetControlId(bar->GetButton(i)) == id) return bar->GetButton(i);
    }
    return nullptr;
  }
};

// The administration commands, what each sends once its gate passes and the question it asks first.
struct GatedCommand {
  int id;
  uint32_t question;  // 0: none
  uint32_t request;   // 0: a dialog of another part opens, nothing is sent by the frame
};
constexpr GatedCommand kGated[] = {
    {ID_STOP_SERVICE, IDS_STOP_SERVICE_QUESTION, MSG_STOP_SERVICE},
    {ID_RESTART_SERVER, IDS_RESTART_SERVER_QUESTION, MSG_RESTART_SERVER},
    {ID_FACTORY_RULES, IDS_FACTORY_RULES_QUESTION, MSG_RESTORE_FACTORY_RULES},
    {ID_PORT_DEFINE, 0, MSG_SET_SETTINGS},
    {ID_NETWORK_SETTINGS, 0, MSG_SET_SETTINGS},
    {ID_ACCOUNT_MANAGER, 0, MSG_SET_SETTINGS},
    {ID_SYSTEM_SETTINGS, 0, MSG_SET_SETTINGS},
    {ID_EXPORT_SETTINGS, 0, MSG_EXPORT_SETTINGS},
    {ID_IMPORT_SETTINGS, 0, MSG_IMPORT_SETTINGS},
    {ID_GLOBAL_RULE, 0, 0},
    {ID_NO_BLOCK_ADDRESSES, 0, 0},
    {ID_IDLE_ADDRESSES, 0, 0},
    {ID_LIBRARY_MANAGER, 0, 0},
};

TEST_F(MainFrameTest, RightsGatesOfTheAdministrationCommandsForEachKindOfUser) {
  StartServer();
  struct User {
    const char16_t* name;
    const char16_t* password;
    bool waitLoggedIn;
    uint32_t gateBox;  // 0: the gate passes
  };
  const User users[] = {
      {u"admin", u"", true, 0},
      {u"manager1", u"group1pass", true, IDS_GATE_NO_RIGHT},  // group limit 1, with the rule right
      {u"auditor", u"auditpass", true, IDS_GATE_NO_RIGHT},    // all groups, no rule right
      {u"admin", u"", false, IDS_GATE_NOT_LOGGED_IN},         // the login has not been answered yet
  };
  const std::initializer_list<uint32_t> known = {IDS_GATE_NO_RIGHT,           IDS_GATE_NOT_LOGGED_IN,
                                                 IDS_ONLY_ADMIN_USERS,        IDS_STOP_SERVICE_QUESTION,
                                                 IDS_RESTART_SERVER_QUESTION, IDS_FACTORY_RULES_QUESTION};
  for (const User& user : users) {
    SCOPED_TRACE(QString::fromStdU16String(user.name).toStdString() + (user.waitLoggedIn ? "" : " not logged in"));
    server->Server().ClearRequestLog();
    auto frame = user.waitLoggedIn ? LoggedIn(user.name, user.password) : Started(user.name, user.password);
    std::vector<int> opened;
    for (const GatedCommand& command : kGated) {
      const int id = command.id;
      frame->SetDialogOpener(
          id, [&opened, id](const ConsoleContext&, const CMainFrame::DialogArgs&) { opened.push_back(id); });
      frame->SetAdminDialog(id, [&opened, id](const ConsoleContext&) {
        opened.push_back(id);
        return true;
      });
    }
    frame->SetAdminDialog(ID_USER_MANAGER, [&opened](const ConsoleContext&) {
      opened.push_back(ID_USER_MANAGER);
      return true;
    });
    frame->SetServerFolderPicker([&opened](const ConsoleContext&) -> std::optional<std::u16string> {
      opened.push_back(-1);
      return u"D:\\";
    });

    std::vector<uint32_t> expectedRequests;
    for (const GatedCommand& command : kGated) {
      SCOPED_TRACE(command.id);
      boxes.texts.clear();
      opened.clear();
      EXPECT_TRUE(frame->OnCommand(command.id));
      if (user.gateBox != 0) {
        EXPECT_EQ(boxes.Ids(known), std::vector<uint32_t>{user.gateBox});
        EXPECT_TRUE(opened.empty());
        continue;
      }
      EXPECT_EQ(boxes.Ids(known), command.question ? std::vector<uint32_t>{command.question} : std::vector<uint32_t>{});
      const bool pickerCommand = command.id == ID_EXPORT_SETTINGS || command.id == ID_IMPORT_SETTINGS;
      EXPECT_EQ(opened, command.question ? std::vector<int>{} : std::vector<int>{pickerCommand ? -1 : command.id});
      if (command.request) expectedRequests.push_back(command.request);
    }
    // The console users: the gate's box is followed by the administrator-only box.
    boxes.texts.clear();
    opened.clear();
    if (user.gateBox != 0) {
      EXPECT_TRUE(frame->OnCommand(ID_USER_MANAGER));
      EXPECT_EQ(boxes.Ids(known), (std::vector<uint32_t>{user.gateBox, IDS_ONLY_ADMIN_USERS}));
      EXPECT_TRUE(opened.empty());
    }

    if (!user.waitLoggedIn) {
      ASSERT_TRUE(WaitLoggedIn(*frame));
    }
    ASSERT_TRUE(SyncWithServer(*frame));
    std::vector<uint32_t> administrative;
    for (uint32_t type : CommandRequests()) {
      if (type == MSG_SET_SETTINGS || (type >= MSG_EXPORT_SETTINGS && type <= MSG_RESTORE_FACTORY_RULES))
        administrative.push_back(type);
    }
    EXPECT_EQ(administrative, expectedRequests);

    if (user.gateBox == 0) {
      // Saving the users sends them and logs in again a second later.
      const size_t saved = Count(MSG_SET_SETTINGS);
      int logins = 0;
      frame->MachineTreeView()->SetLoginDialog([&logins](QWidget*) {
        ++logins;
        return false;
      });
      EXPECT_TRUE(frame->OnCommand(ID_USER_MANAGER));
      EXPECT_TRUE(boxes.texts.empty());
      EXPECT_EQ(opened, std::vector<int>{ID_USER_MANAGER});
      EXPECT_TRUE(QTest::qWaitFor([&] { return Count(MSG_SET_SETTINGS) == saved + 1; }, 5000));
      EXPECT_EQ(logins, 0);
      EXPECT_TRUE(QTest::qWaitFor([&] { return logins == 1; }, 5000));
    }
  }
}

TEST_F(MainFrameTest, CreationBuildsMenusBarsStatusAndWritesTheEdition) {
  auto frame = MakeFrame();
  EXPECT_EQ(frame->windowTitle(), Str(IDS_CAPTION));
  EXPECT_EQ(GetControlId(frame.get()), IDR_MAINFRAME);

  QFile ini(QString::fromStdString(folder / "program/ZARUREZOVOVU.INI"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(ini.readAll()).split('\n', Qt::SkipEmptyParts),
            (QStringList{"[General]", "VERSION=000000268435558"}));

  const QStringList popups = {"系统设置", "日志管理",   "规则设置", "内容过滤",
                              "带宽流量", "语言(Lang)", "窗口管理", "帮助(&H)"};
  ASSERT_EQ(frame->menuBar()->actions().size(), popups.size());
  for (int i = 0; i < popups.size(); ++i) EXPECT_EQ(frame->MenuPopup(i)->title(), popups[i]);
  EXPECT_EQ(MenuAction(*frame, ID_STOP_SERVICE)->text(), "停止后台服务");
  EXPECT_EQ(MenuAction(*frame, ID_FLUX_YAHOO)->text(), "Yahoo通带宽流量管理");
  EXPECT_EQ(MenuAction(*frame, ID_APP_EXIT)->text(), "隐藏(&X)");
  QStringList tray;
  for (QAction* action : frame->TrayMenu()->actions()) {
    if (!action->isSeparator()) tray << action->text();
  }
  EXPECT_EQ(tray, (QStringList{"显示控制界面", "隐藏控制界面", "开始(连接到服务器)", "关于系统", "退出"}));

  EXPECT_EQ(frame->QueryBar()->GetButtonCount(), 9);
  EXPECT_EQ(frame->RuleBar()->GetButtonCount(), 10);
  EXPECT_EQ(frame->FilterBar()->GetButtonCount(), 10);
  EXPECT_EQ(frame->QueryBar()->GetButton(0)->text(), Str(381));
  EXPECT_EQ(frame->FilterBar()->GetButton(2)->text(), Str(407));
  EXPECT_EQ(frame->RuleBar()->GetButtonWidget(6)->menu(), frame->MenuPopup(4));

  QStatusBar* status = FindById<QStatusBar>(frame.get(), IDC_STATUS_BAR);
  ASSERT_NE(status, nullptr);
  for (int pane : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
    EXPECT_NE(FindById<QLabel>(status, pane), nullptr);

  // The dialogs open on the frame's context, which comes with the machine document.
  StartServer();
  StoreLogin(u"admin", u"");
  ASSERT_TRUE(frame->StartMachineDocument([](QWidget*) { return false; }));

  // Commands whose dialogs are not registered stay in the menus and on the bars, disabled.
  struct Case {
    int id;
    CMainFrame::DialogArgs expected;
    CToolBarEx* bar;
  };
  const Case cases[] = {
      {ID_LOG_QUERY, {-1, CMainFrame::kNoAddress, -1}, frame->QueryBar()},
      {ID_ADVANCED_RULE, {-1, CMainFrame::kNoAddress, -1}, frame->RuleBar()},
      {ID_FILTER_SEND_MAIL, {-1, CMainFrame::kNoAddress, 7}, frame->FilterBar()},
      {ID_FILTER_ICQ, {-1, CMainFrame::kNoAddress, 3}, frame->FilterBar()},
      {ID_FLUX_TOTAL, {-1, CMainFrame::kNoAddress, 0}, frame->RuleBar()},
      {ID_FLUX_YAHOO, {-1, CMainFrame::kNoAddress, 13}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QAction* menu = MenuAction(*frame, c.id);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isEnabled());
    if (c.bar) {
      EXPECT_FALSE(BarAction(c.bar, c.id)->isEnabled());
    }
    EXPECT_FALSE(frame->OnCommand(c.id));
    std::vector<CMainFrame::DialogArgs> calls;
    frame->SetDialogOpener(
        c.id, [&calls](const ConsoleContext&, const CMainFrame::DialogArgs& args) { calls.push_back(args); });
    EXPECT_TRUE(menu->isEnabled());
    if (c.bar) {
      EXPECT_TRUE(BarAction(c.bar, c.id)->isEnabled());
    }
    menu->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].group, c.expected.group);
    EXPECT_EQ(calls[0].address, c.expected.address);
    EXPECT_EQ(calls[0].kind, c.expected.kind);
  }
  for (int id : {ID_RIGHTS_VIEW, ID_SYSTEM_SETTINGS, ID_USER_MANAGER, ID_EXPORT_SETTINGS, ID_WARN_QUERY}) {
    EXPECT_FALSE(MenuAction(*frame, id)->isEnabled()) << id;
  }
  EXPECT_TRUE(MenuAction(*frame, ID_MENU_CONNECT)->isEnabled());

  // The tree commands open the same dialogs with their presets.
  std::vector<CMainFrame::DialogArgs> rules;
  frame->SetDialogOpener(
      ID_IP_RULE, [&rules](const ConsoleContext&, const CMainFrame::DialogArgs& args) { rules.push_back(args); });
  EXPECT_TRUE(frame->OpenSingleMachineRule(3, 0x0100A8C0));
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].group, 3);
  EXPECT_EQ(rules[0].address, 0x0100A8C0u);
  EXPECT_FALSE(frame->OpenGroupRule(2));  // not registered
}

// Every button, menu entry, tree image, child window, the frame and the tray show an icon of the console's theme.
TEST_F(MainFrameTest, BarsMenusTreesTrayAndWindowsShowTheThemesIcons) {
  std::vector<QString> balloons;
  auto frame = MakeFrame(std::make_unique<FakeTray>(&balloons));
  EXPECT_EQ(QIcon::themeName(), QString::fromLatin1(kConsoleIconTheme));
  for (CToolBarEx* bar : {frame->QueryBar(), frame->RuleBar(), frame->FilterBar()}) {
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      EXPECT_FALSE(bar->GetButton(i)->icon().isNull()) << bar->GetButton(i)->text().toStdString();
    }
  }
  std::vector<QMenu*> menus = {frame->TrayMenu()};
  for (int i = 0; frame->MenuPopup(i); ++i) menus.push_back(frame->MenuPopup(i));
  for (QMenu* menu : menus) {
    for (QAction* action : menu->actions()) {
      // The stop-service entry shows its check mark instead.
      if (action->isSeparator() || GetControlId(action) == ID_STOP_SERVICE) continue;
      EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
  }
  EXPECT_FALSE(frame->windowIcon().isNull());
  EXPECT_EQ(frame->windowIcon().name(), ConsoleIconName(IDR_MAINFRAME));
  ASSERT_TRUE(frame->Tray()->IsEnabled());
  for (QMdiSubWindow* window : frame->MdiArea()->subWindowList()) {
    EXPECT_FALSE(window->windowIcon().isNull()) << window->windowTitle().toStdString();
    EXPECT_FALSE(window->windowIcon().name().isEmpty()) << window->windowTitle().toStdString();
  }
  // The machine tree's root, group, online and offline images; a live view's machine and group images.
  for (int image = 0; image < 4; ++image) EXPECT_FALSE(frame->MachineTreeView()->Tree().GetImage(image).isNull());
  const CColumnTreeCtrl& web = frame->LiveWindows()->Web().Tree();
  EXPECT_FALSE(web.GetImage(0).isNull());
  EXPECT_FALSE(web.GetImage(1).isNull());
  EXPECT_FALSE(web.topLevelItem(0)->icon(0).isNull());
  frame->resize(1280, 800);
  EXPECT_FALSE(SaveScreenshot(*frame, "mainframe_icons").isEmpty());
}

TEST_F(MainFrameTest, EachLoginSetsTheConsoleOnServerFlagAndTheServersIdentity) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->ConsoleOnServer(), 1);  // 127.0.0.1
  EXPECT_EQ(settings->ServerName, u"127.0.0.1");
}

TEST_F(MainFrameTest, StatusTextsMakeTheTitleAndTheTrayTip) {
  std::vector<QString> balloons;
  auto frame = MakeFrame(std::make_unique<FakeTray>(&balloons));
  ASSERT_TRUE(frame->Tray()->IsEnabled());
  EXPECT_EQ(frame->Tray()->GetTooltipText(), Str(IDS_CAPTION));
  for (uint32_t id : {215u, 217u, 140u}) {
    frame->OnStatusText(Str(id));
    EXPECT_EQ(frame->windowTitle(), Str(IDS_CAPTION) + "--" + Str(id));
    EXPECT_EQ(frame->Tray()->GetTooltipText(), Str(id));
    EXPECT_EQ(balloons.back(), Str(id));
  }
}

TEST_F(MainFrameTest, LayoutKeepsTheMachineWindowWidthAndTheAlarmWindowHeight) {
  auto frame = MakeFrame();
  CLiveWindows* live = frame->LiveWindows();
  ASSERT_NE(live, nullptr);
  QMdiSubWindow* alarm = live->FrameOf(&live->Alarms());
  for (QSize size : {QSize(1000, 700), QSize(1280, 900), QSize(700, 500)}) {
    SCOPED_TRACE(size.width());
    frame->resize(size);
    QCoreApplication::processEvents();
    const QRect r = frame->MdiArea()->viewport()->rect();
    EXPECT_EQ(frame->MachineFrame()->geometry(), QRect(0, 0, 300, r.height()));
    EXPECT_EQ(alarm->geometry(), QRect(300, r.height() - 188, r.width() - 300, 188));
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
  area->setActiveSubWindow(frame->MachineFrame());
  EXPECT_TRUE(frame->OnCommand(ID_WINDOW_CASCADE));
  std::vector<QMdiSubWindow*> stack;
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
    EXPECT_TRUE(r.contains(stack[i]->geometry()));
    // Each caption shows above the window over it.
    if (i > 0) EXPECT_GE(stack[i]->y() - stack[i - 1]->y(), caption);
  }
  EXPECT_GT(stack[0]->width(), r.width() / 2);
  EXPECT_GT(stack[0]->height(), r.height() / 2);
  (void)SaveScreenshot(*frame, "frame-cascade");
}

TEST_F(MainFrameTest, ClosingHidesToTheTrayAndKeepsTheLinksUntilExit) {
  StartServer();
  std::vector<QString> balloons;
  auto frame = LoggedIn(u"admin", u"", std::make_unique<FakeTray>(&balloons));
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

TEST_F(MainFrameTest, StopServiceAsksOnceAndTheSecondUseResumes) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  QAction* stop = MenuAction(*frame, ID_STOP_SERVICE);
  ASSERT_TRUE(stop->isCheckable());
  EXPECT_FALSE(stop->isChecked());

  boxes.answer = QMessageBox::No;
  EXPECT_TRUE(frame->OnCommand(ID_STOP_SERVICE));
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_STOP_SERVICE_QUESTION)});
  EXPECT_FALSE(stop->isChecked());
  EXPECT_EQ(frame->ServerSettings().m_Network.bStopCap, 0);

  boxes.texts.clear();
  boxes.answer = QMessageBox::Yes;
  EXPECT_TRUE(frame->OnCommand(ID_STOP_SERVICE));
  EXPECT_EQ(boxes.texts.size(), 1u);
  EXPECT_TRUE(stop->isChecked());
  EXPECT_EQ(frame->ServerSettings().m_Network.bStopCap, 1);
  ASSERT_TRUE(SyncWithServer(*frame));
  EXPECT_EQ(Count(MSG_STOP_SERVICE), 1u);

  boxes.texts.clear();
  EXPECT_TRUE(frame->OnCommand(ID_STOP_SERVICE));
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_FALSE(stop->isChecked());
  EXPECT_EQ(frame->ServerSettings().m_Network.bStopCap, 0);
  ASSERT_TRUE(SyncWithServer(*frame));
  EXPECT_EQ(Count(MSG_STOP_SERVICE), 2u);
}

TEST_F(MainFrameTest, RightsViewNamesTheGroupTheUserManages) {
  {
    auto frame = MakeFrame();
    std::vector<std::u16string> shown;
    frame->SetRightsViewer([&shown](const ConsoleContext&, const std::u16string& text) { shown.push_back(text); });
    EXPECT_TRUE(frame->OnCommand(ID_RIGHTS_VIEW));  // no store yet
    EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_GATE_NOT_LOGGED_IN)});
    EXPECT_TRUE(shown.empty());
  }
  StartServer();
  struct Case {
    const char16_t* user;
    const char16_t* password;
    bool allMachines;
  };
  for (const Case& c : {Case{u"admin", u"", true}, Case{u"manager1", u"group1pass", false}}) {
    auto frame = LoggedIn(c.user, c.password);
    std::vector<std::u16string> shown;
    frame->SetRightsViewer([&shown](const ConsoleContext&, const std::u16string& text) { shown.push_back(text); });
    EXPECT_TRUE(frame->OnCommand(ID_RIGHTS_VIEW));
    ASSERT_EQ(shown.size(), 1u);
    const CMachineGroup* group = frame->GetMachineManager()->GetGroupRule(1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(shown[0], c.allMachines ? std::u16string(u"所有机器") : u"1 [] " + FromAnsi(group->GetName()));
  }
}

TEST_F(MainFrameTest, LanguageSwitchNeedsTheLanguageFileAndRestarts) {
  struct Case {
    const char16_t* current;
    int command;
    bool fileExists;
    bool restarts;
    bool box;
    const char16_t* after;
  };
  const Case cases[] = {
      {u"gb", ID_LANG_GB, false, false, false, u"gb"},  // the language in use: nothing
      {u"EN", ID_LANG_EN, true, false, false, u"EN"},   // compared ignoring case
      {u"gb", ID_LANG_EN, false, false, true, u"gb"},   // no language file: box 362
      {u"gb", ID_LANG_JP, true, true, false, u"jp"},
      {u"ko", ID_LANG_GB, false, true, false, u"gb"},  // the program's own texts need no file
  };
  const std::string lang = folder / "program/lang";
  std::filesystem::create_directories(lang);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::filesystem::remove_all(lang);
    std::filesystem::create_directories(lang);
    if (c.fileExists) {
      for (const char* code : {"en", "jp"}) std::ofstream(lang + "/" + code + ".txt") << "346\tLanwarden Console\n";
    }
    settings->Language = c.current;
    boxes.texts.clear();
    auto frame = MakeFrame();
    bool released = false;
    frame->SetExitHooks({[&] { released = true; }, {}});
    EXPECT_TRUE(frame->OnCommand(c.command));
    EXPECT_EQ(settings->Language, c.after);
    EXPECT_EQ(frame->IsExiting(), c.restarts);
    EXPECT_EQ(frame->RestartRequested(), c.restarts);
    EXPECT_EQ(released, c.restarts);
    EXPECT_EQ(boxes.texts, c.box ? std::vector<QString>{Str(IDS_NO_LANGUAGE)} : std::vector<QString>{});
    if (c.restarts) {
      std::u16string stored = u"?";
      CSettingItem readBack{u".Language", &stored};
      settings->LoadItem(readBack);
      EXPECT_EQ(stored, c.after);
    }
  }
}

// A folder on PATH with a desktop opener, and the programs the console starts, recorded instead of started.
class ExternalProgramTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    const std::string bin = folder / "bin";
    std::filesystem::create_directories(bin);
    MakeExecutable(bin + "/xdg-open");
    oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin));
    SetProgramStarter([this](const QString& program, const QStringList& arguments) {
      started.push_back(QStringList{program} + arguments);
      return true;
    });
  }
  void TearDown() override {
    SetProgramStarter({});
    qputenv("PATH", oldPath);
    MainFrameTest::TearDown();
  }
  static void MakeExecutable(const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  static QString Url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toString(); }

  QByteArray oldPath;
  std::vector<QStringList> started;
};

TEST_F(ExternalProgramTest, HelpUpdaterAndSiteAreOpenedAsProgramsWithAClearBoxWhenMissing) {
  auto frame = MakeFrame();
  const std::string program = folder / "program";
  const QString opener = QString::fromStdString(folder / "bin/xdg-open");

  // Help: the language's file, else the plain one, else a box naming the file.
  settings->Language = u"EN";
  std::ofstream(program + "/dodivi.chm") << "help";
  EXPECT_TRUE(frame->OnCommand(ID_HELP_FILE));
  std::ofstream(program + "/dodivi_en.chm") << "help";
  EXPECT_TRUE(frame->OnCommand(ID_HELP_FILE));
  std::filesystem::remove(program + "/dodivi.chm");
  std::filesystem::remove(program + "/dodivi_en.chm");
  EXPECT_TRUE(frame->OnCommand(ID_HELP_FILE));
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0], (QStringList{opener, Url(program + "/dodivi.chm")}));
  EXPECT_EQ(started[1], (QStringList{opener, Url(program + "/dodivi_en.chm")}));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], Str(IDS_FILE_MISSING).replace("%s", QString::fromStdString(program + "/dodivi.chm")));

  // The updater: a missing one is named in a box; a present one is started without arguments.
  started.clear();
  boxes.texts.clear();
  EXPECT_TRUE(frame->OnCommand(ID_AUTO_UPDATE));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], Str(IDS_PROGRAM_MISSING).replace("%s", QString::fromStdString(program + "/Renovex.exe")));
  MakeExecutable(program + "/Renovex.exe");
  EXPECT_TRUE(frame->OnCommand(ID_AUTO_UPDATE));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], QStringList{QString::fromStdString(program + "/Renovex.exe")});

  // The maker's site goes to the opener as an address; a starter that fails is reported.
  started.clear();
  boxes.texts.clear();
  EXPECT_TRUE(frame->OnCommand(ID_MAKER_SITE));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (QStringList{opener, Str(IDS_MAKER_SITE_URL)}));
  SetProgramStarter([](const QString&, const QStringList&) { return false; });
  EXPECT_TRUE(frame->OnCommand(ID_MAKER_SITE));
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_PROGRAM_FAILED).replace("%s", "xdg-open")});

  // A system opener that is missing is named as a system program, not as a file of the program folder.
  boxes.texts.clear();
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(program));
  EXPECT_TRUE(frame->OnCommand(ID_MAKER_SITE));
  qputenv("PATH", path);
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_SYSTEM_PROGRAM_MISSING).replace("%s", "xdg-open")});
}

TEST_F(MainFrameTest, SendMessageDialogIsMadeOnceAndShownAgain) {
  StartServer();
  auto frame = Started(u"admin", u"");
  EXPECT_EQ(frame->SendMessageDialog(), nullptr);
  EXPECT_TRUE(frame->OnCommand(ID_SEND_MESSAGE));
  CSendMsgDlg* dialog = frame->SendMessageDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  dialog->hide();
  EXPECT_TRUE(frame->OnCommand(ID_SEND_MESSAGE));
  EXPECT_EQ(frame->SendMessageDialog(), dialog);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainFrameTest, TheOpenSendMessageDialogFollowsADeletedGroup) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame->OnCommand(ID_SEND_MESSAGE));
  CSendMsgDlg* dialog = frame->SendMessageDialog();
  ASSERT_NE(dialog, nullptr);
  QTreeWidgetItem* root = dialog->GetMachineTree()->GetRootItem();
  // The last group that holds machines, with one of them checked.
  QTreeWidgetItem* doomed = nullptr;
  for (int i = root->childCount() - 1; i > 0 && !doomed; --i) {
    if (root->child(i)->childCount() > 0) doomed = root->child(i);
  }
  ASSERT_NE(doomed, nullptr);
  const auto group = static_cast<int32_t>(CMachineTreeEx::GetItemKey(doomed));
  const uint32_t machine = CMachineTreeEx::GetItemKey(doomed->child(0));
  dialog->GetMachineTree()->CheckMachineByIp(machine);
  frame->MachineTreeView()->OnGroupDeleted(group);
  root = dialog->GetMachineTree()->GetRootItem();
  for (int i = 0; i < root->childCount(); ++i) EXPECT_NE(CMachineTreeEx::GetItemKey(root->child(i)), group);
  std::vector<uint32_t> checked;
  dialog->GetMachineTree()->GetCheckedIps(checked);
  EXPECT_EQ(checked, std::vector<uint32_t>{machine});  // now in group 0, still checked
}

// What a dialog with a check-box tree showed while it ran: its parent and what its tree had checked. The dialog
// that command opens is cancelled.
struct SeenTree {
  QWidget* parent = nullptr;
  std::vector<uint32_t> machines;
  std::vector<int32_t> groups;
};

// The first machine of the frame's store, or null.
const CMachineItem* FirstMachine(const CMainFrame& frame) {
  CPolicyStore::MachinePosition position;
  const CMachineManager& store = *frame.GetMachineManager();
  return store.GetFirstMachinePosition(position) ? store.GetNextMachine(position) : nullptr;
}

template <typename Dialog>
SeenTree OpenAndCancel(int dialogId, const std::function<void()>& command) {
  SeenTree seen;
  DialogAnswerer answer;
  answer.OnDialog(dialogId)
      .Then([&](QWidget& window) {
        auto& dialog = dynamic_cast<Dialog&>(window);
        seen.parent = dialog.parentWidget();
        dialog.Tree()->GetCheckedIps(seen.machines);
        std::vector<std::string> names;
        dialog.Tree()->GetCheckedGroups(seen.groups, names);
      })
      .Cancel();
  command();
  EXPECT_TRUE(answer.Done()) << dialogId;
  return seen;
}

TEST_F(MainFrameTest, EditorDialogsOpenOverTheFrameWithTheirPresets) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  RegisterEditorDialogs(*frame);
  const CMachineItem* machine = FirstMachine(*frame);
  ASSERT_NE(machine, nullptr);
  const int32_t group = machine->m_nGroup;
  const uint32_t address = machine->m_dwIp;

  auto open = [](int dialogId, const std::function<bool()>& command) {
    return OpenAndCancel<CRuleTreeDlg>(dialogId, [&] { EXPECT_TRUE(command()); });
  };

  SeenTree seen = open(IDD_IP_RULE_SET, [&] { return frame->OpenSingleMachineRule(group, address); });
  EXPECT_EQ(seen.parent, frame.get());
  EXPECT_EQ(seen.machines, std::vector<uint32_t>{address});
  seen = open(IDD_GROUP_RULE_SET, [&] { return frame->OpenGroupRule(group); });
  EXPECT_EQ(seen.groups, std::vector<int32_t>{group});
  seen = open(IDD_ALL_MACHINE_SIMPLE_RULE, [&] { return frame->OnCommand(ID_GLOBAL_RULE); });
  EXPECT_EQ(seen.parent, frame.get());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFrameTest, LogQueriesOpenFromTheMenuAndFromTheTreeWithItsPresets) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  RegisterLogDialogs(*frame);
  const CMachineItem* machine = FirstMachine(*frame);
  ASSERT_NE(machine, nullptr);
  const int32_t group = machine->m_nGroup;
  const uint32_t address = machine->m_dwIp;

  const auto open = OpenAndCancel<CLogQueryBaseDlg>;
  const std::pair<int, int> menu[] = {
      {ID_LOG_QUERY, ids::IDD_LOG_QUERY},           {ID_WARN_QUERY, ids::IDD_WARN_QUERY},
      {ID_CHAT_QUERY, ids::IDD_CHAT_QUERY},         {ID_MAIL_QUERY, ids::IDD_MAIL_QUERY},
      {ID_HTTP_FILE_QUERY, ids::IDD_HTTP_QUERY},    {ID_FTP_FILE_QUERY, ids::IDD_FTP_QUERY},
      {ID_WEB_PAGE_QUERY, ids::IDD_WEB_PAGE_QUERY},
  };
  for (const auto& [command, dialogId] : menu) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(MenuAction(*frame, command)->isEnabled());
    const SeenTree seen = open(dialogId, [&] { MenuAction(*frame, command)->trigger(); });
    EXPECT_EQ(seen.parent, frame.get());
    EXPECT_TRUE(seen.machines.empty());
  }

  // The tree's entries open them with the level's presets.
  CMachineTreeView& view = *frame->MachineTreeView();
  auto* commands = view.findChild<CMachineTreeCommands*>();
  ASSERT_NE(commands, nullptr);
  auto run = [&](CColumnTreeItem* item, int command) {
    view.Tree().setCurrentItem(item);
    QAction* action = FindById<QAction>(commands->PrepareMenu(item), command);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
  };
  SeenTree seen = open(ids::IDD_MAIL_QUERY, [&] { run(view.GroupItem(group), ids::ID_TREE_GROUP_MAIL_QUERY); });
  EXPECT_EQ(seen.groups, std::vector<int32_t>{group});
  seen = open(ids::IDD_LOG_QUERY, [&] { run(view.FindMachineItemByIp(address), ids::ID_TREE_MACHINE_LOG_QUERY); });
  EXPECT_EQ(seen.machines, std::vector<uint32_t>{address});
  seen = open(ids::IDD_CHAT_QUERY, [&] { run(view.FindMachineItemByIp(address), ids::ID_TREE_CHAT_QUERY); });
  EXPECT_EQ(seen.machines, std::vector<uint32_t>{address});
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFrameTest, TheFluxQueryListsItsDaysInTheFluxWindow) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  RegisterLogDialogs(*frame);
  const CMachineItem* machine = FirstMachine(*frame);
  ASSERT_NE(machine, nullptr);
  const QString address = QString::fromStdString(IpToString(machine->m_dwIp));
  // Today's statistics of the machine and of another one, in a folder of the console's own.
  TempFolder logs;
  FluxStat mine;
  mine.ip = machine->m_dwIp;
  mine.bytes = 1536;
  FluxStat other;
  other.ip = *ParseIp("10.99.0.1");
  const QDate today = QDate::currentDate();
  ASSERT_TRUE(
      CDayFiles(logs.Path()).WriteFlux(CDayFiles::DayName(today.year(), today.month(), today.day()), {mine, other}));

  QStringList listed;
  DialogAnswerer answer;
  answer.OnDialog(ids::IDD_FLUX_QUERY)
      .SetChecked(ids::IDC_QUERY_LOCAL, true)
      .SetText(ids::IDC_QUERY_FOLDER, QString::fromStdString(logs.Path()))
      .SetText(ids::IDC_QUERY_TEXT, address)
      .Press(ids::IDC_QUERY_START)
      .Cancel();
  answer.OnDialog(ids::IDD_FLUX_LOG)
      .Then([&](QWidget& window) {
        const CFluxModel& model = static_cast<CFluxLogDlg&>(window).Model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.IsReading(); }, 20000));
        for (int row = 0; row < model.rowCount(); ++row) listed << model.index(row, 1).data().toString();
        EXPECT_EQ(model.index(0, 4).data().toString(), "0 G: 0M:1 K");
      })
      .Ok();
  EXPECT_TRUE(MenuAction(*frame, ID_FLUX_QUERY)->isEnabled());
  MenuAction(*frame, ID_FLUX_QUERY)->trigger();
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(listed, (QStringList{address, Str(IDS_FLUX_TOTALS), address}));
  EXPECT_TRUE(boxes.texts.empty());
}

// With every dialog registered as the program registers them, an administrator finds every command of the menus
// and the button bars, and every entry of the tree's menus, enabled.
TEST_F(MainFrameTest, NoCommandIsLeftDisabled) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  RegisterEditorDialogs(*frame);
  RegisterLogDialogs(*frame);
  QStringList disabled;
  auto check = [&disabled](QAction* action) {
    if (!action->isSeparator() && !action->menu() && !action->isEnabled())
      disabled << QStringLiteral("%1 %2").arg(GetControlId(action)).arg(action->text());
  };
  std::function<void(QMenu*)> visit = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->menu()) visit(action->menu());
      check(action);
    }
  };
  for (QAction* popup : frame->menuBar()->actions()) visit(popup->menu());
  visit(frame->TrayMenu());
  for (CToolBarEx* bar : {frame->QueryBar(), frame->RuleBar(), frame->FilterBar()})
    for (int i = 0; i < bar->GetButtonCount(); ++i) check(bar->GetButton(i));
  EXPECT_TRUE(disabled.isEmpty()) << disabled.join(", ").toStdString();

  CMachineTreeView& view = *frame->MachineTreeView();
  auto* commands = view.findChild<CMachineTreeCommands*>();
  ASSERT_NE(commands, nullptr);
  const CMachineItem* machine = FirstMachine(*frame);
  ASSERT_NE(machine, nullptr);
  for (CColumnTreeItem* item :
       {view.RootItem(), view.GroupItem(machine->m_nGroup), view.FindMachineItemByIp(machine->m_dwIp)}) {
    ASSERT_NE(item, nullptr);
    view.Tree().setCurrentItem(item);
    QMenu* menu = commands->PrepareMenu(item);
    ASSERT_NE(menu, nullptr);
    visit(menu);
  }
  EXPECT_TRUE(disabled.isEmpty()) << disabled.join(", ").toStdString();
}

// A rule edit made while a periodic group list waits behind the dialog (replies wait while a modal window is
// open): the group list, built by the server before the edit reached it, must not put the old mask back.
TEST_F(MainFrameTest, AGroupListQueuedBehindTheRuleDialogKeepsTheEdit) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  RegisterEditorDialogs(*frame);
  CMachineManager& store = *frame->GetMachineManager();
  CReplyQueue& queue = *frame->MachineDocument()->GetReplyQueue();
  std::vector<std::string>& groupLists = frame->ServerSettings().m_GroupList;  // written by every group list
  constexpr int32_t kGroup = 0;
  const uint64_t before = static_cast<uint64_t>(store.GetGroupRule(kGroup)->m_nSwitchMask);
  const MaskBox* box = nullptr;
  for (const MaskBox& candidate : SimpleRuleLayout().boxes) {
    if (!((before >> candidate.bit) & 1) && candidate.id != IDC_SR_BLOCK_SKYPE) {
      box = &candidate;
      break;
    }
  }
  ASSERT_NE(box, nullptr);
  const auto edited = [&] {
    return (static_cast<uint64_t>(store.GetGroupRule(kGroup)->m_nSwitchMask) >> box->bit) & 1;
  };

  DialogAnswerer answer;
  answer.OnDialog(IDD_GROUP_RULE_SET)
      .Then([&](QWidget&) {
        // The group poll is answered while the dialog is open, so the reply waits.
        frame->MachineTreeView()->OnTimer(CPollTimers::kGroupTimer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return queue.Waiting(MSG_GROUP_LIST) > 0; }, 5000));
        groupLists.clear();
      })
      .SetChecked(box->id, true)
      .Ok();
  answer.OnBox().No();  // the question, answered No first: the dialog stays
  answer.OnDialog(IDD_GROUP_RULE_SET).Ok();
  answer.OnBox().Yes();
  EXPECT_TRUE(frame->OpenGroupRule(kGroup));
  EXPECT_TRUE(answer.Done());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !groupLists.empty(); }, 5000));  // the waiting list, applied
  EXPECT_TRUE(edited());

  DialogAnswerer reopened;
  reopened.OnDialog(IDD_GROUP_RULE_SET)
      .Then([&](QWidget& dialog) { EXPECT_TRUE(FindById<QCheckBox>(&dialog, box->id)->isChecked()); })
      .Cancel();
  EXPECT_TRUE(frame->OpenGroupRule(kGroup));
  EXPECT_TRUE(reopened.Done());

  // The next group list is the server's, with the edit in it.
  groupLists.clear();
  frame->MachineTreeView()->OnTimer(CPollTimers::kGroupTimer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !groupLists.empty(); }, 5000));
  EXPECT_TRUE(edited());
}

}  // namespace
