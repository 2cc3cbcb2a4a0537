// The console's start-up and exit against the server stand-in: the login dialog first (Cancel sends
// nothing), the logged-in frame with every real-time window, one console per user (a second start of the
// program reaches the running one; a lock nobody answers gives box 182), an exit that stops the worker
// before the link closes and sends nothing after, the restart of a language switch, and the backup editors
// opened from the menu bar and the machine tree's menus. Screenshots of the logged-in frame are written beside
// the test program.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/live/LogChildFrame.h"
#include "console/live/NbtInfoView.h"
#include "console/live/NoteMessageView.h"
#include "console/machines/MachineChildFrm.h"
#include "console/machines/MachineTreeCommands.h"
#include "console/session/ExternalProgram.h"
#include "console/session/LoginDlg.h"
#include "console/shell/ConsoleApp.h"
#include "editors/Register.h"
#include "editors/kit/RuleTreeDlg.h"
#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "res/ids/BackupRuleIds.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/LoginIds.h"
#include "res/ids/TreeCommandIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FrameTestUtil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TreeRows.h"

namespace {

using namespace std::chrono_literals;
using namespace ids;

class ConsoleAppTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    runtime = folder / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    options.instanceFolder = QString::fromStdString(runtime);
    options.endLoop = [this] { ++loopsEnded; };
    options.registerDialogs = RegisterEditorDialogs;
    // After the fixture's box log, which takes the boxes that no step expects.
    answer = std::make_unique<DialogAnswerer>();
  }
  void TearDown() override {
    answer.reset();
    SetProgramStarter({});
    ConsoleTest::TearDown();
  }

  // Answers the next login dialog: its fields filled and OK, or Cancel.
  void AnswerLogin(bool ok, const QString& user = "admin", const QString& password = "",
                   const QString& address = "127.0.0.1") {
    DialogAnswerer::DialogStep& step = answer->OnDialog<CLoginDlg>().Then([this](QWidget&) { ++loginsShown; });
    if (ok) {
      step.SetText(ids::IDC_LOGIN_USER, user)
          .SetText(ids::IDC_LOGIN_PASSWORD, password)
          .SetText(ids::IDC_LOGIN_SERVER, address)
          .Press(ids::IDC_LOGIN_OK);
    } else {
      step.Press(ids::IDC_LOGIN_CANCEL);
    }
  }

  // A console that has logged in as admin.
  std::unique_ptr<CConsoleApp> RunningConsole() {
    AnswerLogin(true);
    auto app = std::make_unique<CConsoleApp>(*settings, options);
    EXPECT_TRUE(app->InitInstance());
    EXPECT_NE(app->MainFrame(), nullptr);
    if (app->MainFrame()) {
      EXPECT_TRUE(WaitLoggedIn(*app->MainFrame()));
    }
    return app;
  }

  // Whether a new console could take the lock now.
  bool LockIsFree() {
    CSingleInstance probe(CSingleInstance::kDefaultName, QString::fromStdString(runtime));
    return probe.Acquire(200ms) == CSingleInstance::Start::First;
  }

  // Rows of records under the machines of a log view.
  static int RecordRows(const CLogView& view) { return CountRecordRows(view.Tree()); }

  std::string runtime;
  CConsoleApp::Options options;
  std::unique_ptr<DialogAnswerer> answer;
  int loginsShown = 0;
  int loopsEnded = 0;
};

TEST_F(ConsoleAppTest, CancelAtTheLoginEndsTheProgramAndSendsNothing) {
  StartServer();
  AnswerLogin(false);
  CConsoleApp app(*settings, options);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(loginsShown, 1);
  EXPECT_EQ(app.MainFrame(), nullptr);
  QTest::qWait(50);
  EXPECT_TRUE(server->Server().RequestLog().empty());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ConsoleAppTest, OkLogsInAndEveryRealTimeWindowExists) {
  StartServer(100);
  auto app = RunningConsole();
  CMainFrame* frame = app->MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(loginsShown, 1);
  EXPECT_EQ(frame->windowTitle(), Str(IDS_CAPTION) + "--" + Str(217));
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_EQ(app->DocTemplates().size(), 10u);
  EXPECT_EQ(settings->strUserName, u"admin");

  // The nine child windows in their order, each shown once, the machine window first.
  const QList<QMdiSubWindow*> windows = frame->MdiArea()->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 9);
  CLiveWindows* live = frame->LiveWindows();
  ASSERT_NE(live, nullptr);
  const std::vector<QWidget*> views = {frame->MachineTreeView(),
                                       &live->Statistics(),
                                       &live->Alarms(),
                                       &live->Web(),
                                       &live->UpDown(),
                                       &live->Game(),
                                       &live->QQ(),
                                       &live->Chat(),
                                       &live->Mail()};
  for (int i = 0; i < windows.size(); ++i) {
    EXPECT_EQ(windows[i]->widget(), views[i]) << i;
    EXPECT_TRUE(windows[i]->isVisible()) << i;
  }
  EXPECT_EQ(windows[0]->geometry().width(), CMachineChildFrm::kPreferredWidth);
  EXPECT_EQ(windows[2]->geometry().height(), CLiveWindows::kAlarmFrameHeight);
  EXPECT_GT(frame->MachineTreeView()->CountMachineItems(), 0);

  // Live records reach the windows, and the polls bring the day's figures; then what a user sees.
  frame->MachineTreeView()->OnTimer(CPollTimers::kOnlineTimer);
  frame->MachineTreeView()->OnTimer(CPollTimers::kGroupTimer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RecordRows(live->Web()) >= 8 && RecordRows(live->Chat()) >= 2; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !live->Statistics().Root()->text(1).isEmpty(); }, 5000));
  frame->MachineTreeView()->Tree().expandAll();
  live->Statistics().Tree().expandAll();
  for (CLiveLogView* view : live->LiveViews()) view->Tree().expandAll();
  frame->showNormal();
  const QSize size(1280, 800);
  EXPECT_FALSE(SaveScreenshot(*frame, "mainframe_logged_in", size).isEmpty());
  EXPECT_TRUE(frame->OnCommand(ID_WINDOW_FLUX));
  EXPECT_FALSE(SaveScreenshot(*frame, "mainframe_statistics", size).isEmpty());
  EXPECT_TRUE(frame->OnCommand(ID_WINDOW_WEB));
  EXPECT_FALSE(SaveScreenshot(*frame, "mainframe_web", size).isEmpty());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ConsoleAppTest, BackupEditorsOpenFromTheMenuBarAndTheTreeWithTheirPresets) {
  StartServer();
  auto app = RunningConsole();
  CMainFrame* frame = app->MainFrame();
  ASSERT_NE(frame, nullptr);
  CMachineTreeView* view = frame->MachineTreeView();
  auto* commands = view->findChild<CMachineTreeCommands*>();
  ASSERT_NE(commands, nullptr);
  CColumnTreeItem* group = view->RootItem()->child(0);
  ASSERT_GT(group->childCount(), 1);
  CColumnTreeItem* machine = group->child(1);
  const uint32_t address = CColumnTreeCtrl::ItemOf(machine)->GetIp();
  std::vector<uint32_t> groupMachines;
  for (int i = 0; i < group->childCount(); ++i)
    groupMachines.push_back(CColumnTreeCtrl::ItemOf(group->child(i))->GetIp());
  std::sort(groupMachines.begin(), groupMachines.end());

  // An entry of the menu bar, or of the tree's menu for an item, chosen as the user does; the dialog's checked
  // machines, then Cancel.
  const auto open = [&](int dialogId, QAction* entry) {
    std::vector<uint32_t> checked;
    EXPECT_NE(entry, nullptr);
    if (!entry) return checked;
    EXPECT_TRUE(entry->isEnabled());
    answer->OnDialog(dialogId)
        .Then([&](QWidget& dialog) { dynamic_cast<CRuleTreeDlg&>(dialog).Tree()->GetCheckedIps(checked); })
        .Cancel();
    entry->trigger();
    EXPECT_TRUE(answer->Done());
    return checked;
  };
  const auto barEntry = [&](int id) -> QAction* {
    for (QAction* action : frame->menuBar()->findChildren<QAction*>()) {
      if (GetControlId(action) == id) return action;
    }
    return nullptr;
  };
  const auto treeEntry = [&](CColumnTreeItem* item, int id) {
    view->Tree().setCurrentItem(item);
    return FindById<QAction>(commands->PrepareMenu(item), id);
  };
  // Without a preset the machine backup dialog checks the first machine, the full-page dialog none.
  EXPECT_EQ(open(IDD_IP_SIMPLE_BACK_RULE, barEntry(ID_BACKUP_RULE)).size(), 1u);
  EXPECT_EQ(open(IDD_IP_WEB_PAGE_BACK_RULE, barEntry(ID_PAGE_MONITOR_RULE)), std::vector<uint32_t>{});
  EXPECT_EQ(open(IDD_IP_SIMPLE_BACK_RULE, treeEntry(machine, ID_TREE_BACKUP_RULE)), std::vector<uint32_t>{address});
  std::vector<uint32_t> checked = open(IDD_IP_WEB_PAGE_BACK_RULE, treeEntry(group, ID_TREE_PAGE_MONITORING));
  std::sort(checked.begin(), checked.end());
  EXPECT_EQ(checked, groupMachines);
  EXPECT_EQ(open(IDD_IP_WEB_PAGE_BACK_RULE, treeEntry(machine, ID_TREE_PAGE_MONITORING)),
            std::vector<uint32_t>{address});
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ConsoleAppTest, SecondStartOfTheProgramShowsTheRunningOneAndEndsBeforeItsLogin) {
  StartServer();
  auto app = RunningConsole();
  CMainFrame* frame = app->MainFrame();
  ASSERT_NE(frame, nullptr);
  frame->hide();  // as when it waits in the tray
  const size_t logins = [&] {
    size_t n = 0;
    for (const auto& entry : server->Server().RequestLog()) n += entry.type == MSG_LOGIN;
    return n;
  }();

  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder / "second/config"));
  environment.insert("XDG_DATA_HOME", QString::fromStdString(folder / "second/data"));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(LW_CLIENT_PROGRAM), {});
  ASSERT_TRUE(second.waitForStarted(5000));
  // The running console answers from its own event loop; a second start that reached its login dialog
  // would never end.
  const bool ended = QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000);
  if (!ended) second.kill();
  ASSERT_TRUE(ended) << second.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->isMaximized());
  size_t after = 0;
  for (const auto& entry : server->Server().RequestLog()) after += entry.type == MSG_LOGIN;
  EXPECT_EQ(after, logins);
}

TEST_F(ConsoleAppTest, ALockThatNobodyAnswersRefusesTheStartWithBox182) {
  CSingleInstance holder(CSingleInstance::kDefaultName, QString::fromStdString(runtime));
  ASSERT_EQ(holder.Acquire(), CSingleInstance::Start::First);
  options.answerWait = 300ms;
  CConsoleApp app(*settings, options);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_ALREADY_RUNNING)});
  EXPECT_EQ(loginsShown, 0);
  EXPECT_EQ(app.MainFrame(), nullptr);
}

TEST_F(ConsoleAppTest, ExitStopsTheWorkerBeforeTheLinkClosesAndSendsNothingAfterwards) {
  StartServer();
  auto app = RunningConsole();
  CMainFrame* frame = app->MainFrame();
  ASSERT_NE(frame, nullptr);
  CMachineTreeView* tree = frame->MachineTreeView();
  CServerLink* link = frame->GetServerLink();
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(LockIsFree());

  // Everything sent so far has arrived once this poll has; then both polls are armed to fire soon.
  const auto polls = [&] {
    size_t n = 0;
    for (uint32_t type : CommandRequests()) n += type == MSG_GET_ONLINE_LIST;
    return n;
  };
  const size_t before = polls();
  tree->OnTimer(CPollTimers::kOnlineTimer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return polls() > before; }, 5000));
  tree->SetTimer(CPollTimers::kOnlineTimer, 20);
  tree->SetTimer(CPollTimers::kGroupTimer, 20);

  EXPECT_TRUE(frame->OnCommand(ID_TRAY_EXIT));
  EXPECT_TRUE(frame->IsExiting());
  EXPECT_FALSE(link->Worker().IsRunning());
  EXPECT_EQ(link->GetState(), CServerLink::kDisconnected);
  EXPECT_TRUE(LockIsFree());
  const size_t requests = server->Server().RequestLog().size();

  // Nothing gets out any more: not a command, not a poll, not a packet handed to the link.
  EXPECT_TRUE(frame->OnCommand(ID_STOP_SERVICE));
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_NOT_LOGGED_IN)});
  std::string packet;
  link->Composer().ComposeSessionCommand(MSG_STOP_SERVICE, packet);
  link->SendString(packet);
  ASSERT_TRUE(QTest::qWaitFor([&] { return loopsEnded == 1; }, 5000));
  EXPECT_TRUE(frame->isHidden());
  EXPECT_EQ(frame->GetServerLink(), nullptr);
  QTest::qWait(100);  // the armed polls have fired
  EXPECT_EQ(server->Server().RequestLog().size(), requests);
  EXPECT_EQ(app->ExitInstance(), 0);
  EXPECT_EQ(app->MainFrame(), nullptr);
}

TEST_F(ConsoleAppTest, LanguageSwitchRestartsTheProgramOnceTheOldOneHasEnded) {
  StartServer();
  std::filesystem::create_directories(folder / "program/lang");
  std::ofstream(folder / "program/lang/jp.txt") << "346\tLanwarden Console\n";
  std::vector<QStringList> started;
  SetProgramStarter([&](const QString& program, const QStringList& arguments) {
    started.push_back(QStringList{program} + arguments);
    return true;
  });
  auto app = RunningConsole();
  CMainFrame* frame = app->MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->OnCommand(ID_LANG_JP));
  EXPECT_EQ(settings->Language, u"jp");
  ASSERT_TRUE(QTest::qWaitFor([&] { return loopsEnded == 1; }, 5000));
  EXPECT_TRUE(started.empty());  // not while the old window exists
  app->ExitInstance();
  EXPECT_TRUE(LockIsFree());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], QStringList{QCoreApplication::applicationFilePath()});
}

}  // namespace
