// The administration dialogs end to end against the server stand-in: opened by the frame's commands, answered
// as a user would, sent as request 5048, applied by the server and back after a new login; the users saved and
// logged in again a second later; a change that could not go out sent with the next close of its list.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "common/AccountManager.h"
#include "common/PortDefine.h"
#include "common/SettingsMgr.h"
#include "common/UserManager.h"
#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "editors/Register.h"
#include "editors/admin/UserManagerSetDlg.h"
#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "res/ids/AdminIds.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MachineDlgIds.h"
#include "sim/SimData.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FrameTestUtil.h"

namespace {

using namespace ids;

class AdminSimTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The server's data must be changed before the frame logs in, because the console works with
    // the settings that the login loads.
    StartServer();
    // Account-based management on, so that the account dialog opens with its controls enabled.
    server->Server().WithData([](CSimData& data) { data.Settings().m_General.bAccountManager = 1; });
    StoreLogin(u"admin", u"");
    frame = std::make_unique<CMainFrame>(*settings);
    ASSERT_TRUE(frame->Create());
    frame->CreateChildFrames();
    frame->resize(1000, 700);
    frame->show();
    RegisterEditorDialogs(*frame);
    // The callback answers false, so the login waited for next rests on the one stored above.
    ASSERT_TRUE(frame->StartMachineDocument([](QWidget*) { return false; }));
    ASSERT_TRUE(WaitLoggedIn(*frame));
    // Set after the first login is complete, so logins starts at 0 in each test and counts just
    // the later ones.
    frame->MachineTreeView()->SetLoginDialog([this](QWidget*) {
      ++logins;
      return true;
    });
  }
  void TearDown() override {
    // The frame was built on the base fixture's settings, so it has to go before the base cleans
    // up.
    frame.reset();
    ConsoleTest::TearDown();
  }

  // The total since the server started; tests take it as a baseline first and then expect baseline
  // plus their own saves.
  size_t Saves() const {
    size_t count = 0;
    for (uint32_t type : CommandRequests()) count += type == MSG_SET_SETTINGS ? 1 : 0;
    return count;
  }
  // Until the stand-in has taken count saves in all.
  bool WaitSaves(size_t count) {
    return QTest::qWaitFor([&] { return Saves() == count; }, 5000);
  }
  // Every request sent before this one has reached the stand-in once the online poll (48) arrives.
  bool SyncWithServer() {
    auto polls = [this] {
      const std::vector<uint32_t> types = CommandRequests();
      return std::count(types.begin(), types.end(), static_cast<uint32_t>(MSG_GET_ONLINE_LIST));
    };
    const auto before = polls();
    // Calls the timer's handler directly instead of waiting for its interval. The wait then
    // accepts any higher count, since the real timer may add a poll of its own.
    frame->MachineTreeView()->OnTimer(CPollTimers::kOnlineTimer);
    return QTest::qWaitFor([&] { return polls() > before; }, 5000);
  }
  // A new login, and until what it loads has come back.
  bool LogInAgain(const std::function<bool()>& loaded) {
    const int before = logins;
    frame->OnCommand(ID_MENU_CONNECT);
    return QTest::qWaitFor([&] { return logins > before && loaded(); }, 10000);
  }

  std::unique_ptr<CMainFrame> frame;
  int logins = 0;
};

TEST_F(AdminSimTest, AccountsGoOutOnlyWithAChangeAndAreBackAfterANewLogin) {
  const size_t saves = Saves();
  {
    // The answers are queued before the command because the dialog is worked while OnCommand runs;
    // Done then tells whether the whole script was used.
    DialogAnswerer answer;
    answer.OnDialog(IDD_ACCOUNT_MANAGER).Cancel();
    ASSERT_TRUE(frame->OnCommand(ID_ACCOUNT_MANAGER));
    EXPECT_TRUE(answer.Done());
  }
  ASSERT_TRUE(SyncWithServer());
  EXPECT_EQ(Saves(), saves);  // opened and closed: nothing to send
  {
    // A name that is not listed changes nothing, yet the flag is set: the unchanged accounts go out.
    DialogAnswerer answer;
    answer.OnDialog(IDD_ACCOUNT_MANAGER).SetText(IDC_ACCOUNT_NAME, "nobody").Press(IDC_ACCOUNT_MODIFY).Ok();
    ASSERT_TRUE(frame->OnCommand(ID_ACCOUNT_MANAGER));
    EXPECT_TRUE(answer.Done());
  }
  ASSERT_TRUE(WaitSaves(saves + 1));
  size_t serverCount = 0;
  // Starts as true so that the expected false must have been written by the lambda.
  bool onServer = true;
  server->Server().WithData([&](CSimData& data) {
    serverCount = data.Accounts().GetCount();
    onServer = data.Accounts().Exists(u"nobody");
  });
  EXPECT_EQ(serverCount, 3u);  // the data set's accounts, as they were
  EXPECT_FALSE(onServer);
  {
    DialogAnswerer answer;
    answer.OnDialog(IDD_ACCOUNT_MANAGER)
        .Then([](QWidget& dialog) {
          EXPECT_TRUE(FindById<CEditListCtrl>(&dialog, IDC_ACCOUNT_LIST)->selectionModel()->selectedRows().isEmpty());
        })
        .SetText(IDC_ACCOUNT_NAME, "visitor")
        .SetText(IDC_ACCOUNT_PASSWORD, "v-pass")
        .SetText(IDC_ACCOUNT_REMARK, "前台")
        .Press(IDC_ACCOUNT_ADD)
        .Press(IDC_ACCOUNT_DELETE)  // nothing selected: nothing deleted
        .Cancel();
    // The dialog is left with Cancel, yet the new account goes out: Add has already changed the
    // list, and closing does not take it back.
    ASSERT_TRUE(frame->OnCommand(ID_ACCOUNT_MANAGER));
    EXPECT_TRUE(answer.Done());
  }
  ASSERT_TRUE(WaitSaves(saves + 2));
  server->Server().WithData([&](CSimData& data) {
    onServer = data.Accounts().Exists(u"visitor");
    serverCount = data.Accounts().GetCount();
  });
  EXPECT_TRUE(onServer);
  EXPECT_EQ(serverCount, 4u);  // the three of the data set and the new one

  // Without this the account would still be in the console's own list and the new login would
  // prove nothing.
  frame->Accounts().Clear();
  ASSERT_TRUE(LogInAgain([&] { return frame->Accounts().Exists(u"visitor"); }));
  EXPECT_EQ(frame->Accounts().GetCount(), 4u);
}

TEST_F(AdminSimTest, NetworkSettingsAndPortsAreBackAfterANewLogin) {
  const size_t saves = Saves();
  {
    DialogAnswerer answer;
    // Index 1 is the second line of the work mode combo, which stands for mode 2; that is the
    // value waited for after the new login.
    answer.OnDialog(IDD_NETWORK_SETTINGS).SetIndex(IDC_NET_WORK_MODE, 1).SetText(IDC_NET_MASK, "255.255.0.0").Ok();
    answer.OnBox(IDS_ADMIN_SEND_QUESTION).Yes();
    ASSERT_TRUE(frame->OnCommand(ID_NETWORK_SETTINGS));
    EXPECT_TRUE(answer.Done());
  }
  ASSERT_TRUE(WaitSaves(saves + 1));
  {
    // The close box asks too: No keeps the dialog open, Yes saves and sends once.
    DialogAnswerer answer;
    answer.OnDialog(IDD_PORT_DEFINE).SetText(IDC_PORT_HTTP, "3128").Then([](QWidget& dialog) { dialog.close(); });
    answer.OnBox(IDS_ADMIN_SEND_QUESTION).No();
    answer.OnDialog(IDD_PORT_DEFINE).Then([](QWidget& dialog) { dialog.close(); });
    answer.OnBox(IDS_ADMIN_SEND_QUESTION).Yes();
    ASSERT_TRUE(frame->OnCommand(ID_PORT_DEFINE));
    EXPECT_TRUE(answer.Done());
  }
  // Two saves in total, one for the network dialog and one for the ports.
  ASSERT_TRUE(WaitSaves(saves + 2));
  int32_t serverPort = 0;
  server->Server().WithData([&](CSimData& data) { serverPort = data.Ports().m_nHttpProxyPort; });
  EXPECT_EQ(serverPort, 3128);

  // These three values are spoiled locally, so finding them right again shows that they came back
  // from the server.
  frame->ServerSettings().m_Network.nWorkMode = 0;
  frame->ServerSettings().m_Network.strAllNetMask.clear();
  frame->Ports().m_nHttpProxyPort = 0;
  ASSERT_TRUE(LogInAgain([&] { return frame->Ports().m_nHttpProxyPort == 3128; }));
  // The ports and the network settings are waited for separately, since the arrival of one does
  // not show that the other is there.
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ServerSettings().m_Network.nWorkMode == 2; }, 5000));
  EXPECT_EQ(frame->ServerSettings().m_Network.strAllNetMask, u"255.255.0.0");
  // Logging in again sends no save of its own.
  EXPECT_EQ(Saves(), saves + 2);
}

TEST_F(AdminSimTest, TheSystemSettingsSendTheServersFoldersAsReceived) {
  // A copy taken before the server's folders change; it is what the save is expected to write
  // back.
  CSettingsMgr::General received = frame->ServerSettings().m_General;
  ASSERT_FALSE(received.Path.empty());
  // Folders the server changed since: the save writes back what the console received.
  server->Server().WithData([](CSimData& data) {
    data.Settings().m_General.Path = u"E:\\moved";
    data.Settings().m_General.LibPath = u"E:\\moved\\Lib";
  });
  const size_t saves = Saves();
  DialogAnswerer answer;
  answer.OnDialog(IDD_SYSTEM_SETTINGS).SetText(IDC_SYS_LOG_DAYS, "45").Ok();
  answer.OnBox(IDS_ADMIN_SEND_QUESTION).Yes();
  ASSERT_TRUE(frame->OnCommand(ID_SYSTEM_SETTINGS));
  EXPECT_TRUE(answer.Done());
  ASSERT_TRUE(WaitSaves(saves + 1));
  CSettingsMgr::General onServer;
  server->Server().WithData([&](CSimData& data) { onServer = data.Settings().m_General; });
  EXPECT_EQ(onServer.LogSaveData, 45u);
  // Goes through the six folder fields by pointer to member. Path and LibPath were moved on the
  // server and must be back at the received values; the other four must have come through the save
  // unchanged.
  for (auto folder :
       {&CSettingsMgr::General::Path, &CSettingsMgr::General::ArrayPath, &CSettingsMgr::General::RulePath,
        &CSettingsMgr::General::DebugPath, &CSettingsMgr::General::PluginsPath, &CSettingsMgr::General::LibPath}) {
    EXPECT_EQ(onServer.*folder, received.*folder);
  }
}

TEST_F(AdminSimTest, SavedUsersReachTheServerAndTheConsoleLogsInAgainASecondLater) {
  const size_t saves = Saves();
  DialogAnswerer answer;
  // Pressing Add opens the second dialog on top of the list, so its answers come next in the
  // queue, and the list's Cancel is carried out after it has closed.
  answer.OnDialog(IDD_USER_MANAGER).Press(IDC_USER_ADD).Cancel();
  answer.OnDialog(IDD_ADD_EDIT_USER)
      .SetText(IDC_USER_NAME, "nightshift")
      .SetText(IDC_USER_NEW_PASSWORD, "night-pw")
      .SetText(IDC_USER_CONFIRMATION, "night-pw")
      .SetChecked(IDC_USER_SET_RULE, false)
      .Ok();
  ASSERT_TRUE(frame->OnCommand(ID_USER_MANAGER));
  EXPECT_TRUE(answer.Done());
  ASSERT_TRUE(WaitSaves(saves + 1));
  // The save has arrived but the new login has not started yet, which shows that it is delayed and
  // not part of the save.
  EXPECT_EQ(logins, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return logins == 1; }, 5000));
  std::shared_ptr<CPurViewManager> added;
  server->Server().WithData([&](CSimData& data) {
    std::shared_ptr<CPurViewManager> user;
    // The record is copied while the server's data is held, so the checks below do not read an
    // object that the server may change.
    if (data.Users().FindByName("nightshift", user)) added = std::make_shared<CPurViewManager>(*user);
  });
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->m_bSetRule, 0);
  // The login has just begun at this point; the user list it loads comes later.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        std::shared_ptr<CPurViewManager> user;
        return frame->Users().FindByName("nightshift", user);
      },
      10000));
}

TEST_F(AdminSimTest, AChangeMadeWhileTheLinkIsDownGoesOutWithTheNextClose) {
  const size_t saves = Saves();
  CServerLink* link = frame->GetServerLink();
  {
    DialogAnswerer answer;
    answer.OnDialog(IDD_ACCOUNT_MANAGER)
        .SetText(IDC_ACCOUNT_NAME, "late")
        .Press(IDC_ACCOUNT_ADD)
        .Then([link](QWidget&) { link->SetState(CServerLink::kConnected); })  // the login is gone meanwhile
        .Ok();
    answer.OnBox(IDS_LINK_DOWN).Ok();
    ASSERT_TRUE(frame->OnCommand(ID_ACCOUNT_MANAGER));
    EXPECT_TRUE(answer.Done());
  }
  // Set by hand instead of logging in anew, which would reload the accounts from the server and
  // lose the local change.
  link->SetState(CServerLink::kLoggedIn);
  EXPECT_TRUE(frame->Accounts().Exists(u"late"));
  {
    DialogAnswerer answer;
    // Nothing is changed in this dialog; the save that follows is the one still owed from the
    // failed close.
    answer.OnDialog(IDD_ACCOUNT_MANAGER).Cancel();
    ASSERT_TRUE(frame->OnCommand(ID_ACCOUNT_MANAGER));
    EXPECT_TRUE(answer.Done());
  }
  ASSERT_TRUE(WaitSaves(saves + 1));
  bool onServer = false;
  server->Server().WithData([&](CSimData& data) { onServer = data.Accounts().Exists(u"late"); });
  EXPECT_TRUE(onServer);
  {
    // Sent: the next close without a change sends nothing.
    DialogAnswerer answer;
    answer.OnDialog(IDD_ACCOUNT_MANAGER).Cancel();
    ASSERT_TRUE(frame->OnCommand(ID_ACCOUNT_MANAGER));
    EXPECT_TRUE(answer.Done());
  }
  // The poll has to pass first, or a late save could arrive after the count was compared.
  ASSERT_TRUE(SyncWithServer());
  EXPECT_EQ(Saves(), saves + 1);
}

TEST_F(AdminSimTest, TheDrivePickerChoosesTheFolderOfTheSettingsExportAndImport) {
  auto chooseDrive = [](DialogAnswerer& answer, int drive) {
    answer.OnDialog(IDD_SELECT_DIR)
        .Then([drive](QWidget& picker) {
          auto* tree = FindById<QTreeWidget>(&picker, IDC_SELECT_DIR_TREE);
          tree->setCurrentItem(tree->topLevelItem(0)->child(drive));
        })
        .Ok();
  };
  DialogAnswerer answer;
  // The two answers are used in order: the export gets D: and the import that follows gets C:.
  chooseDrive(answer, 1);
  chooseDrive(answer, 0);
  ASSERT_TRUE(frame->OnCommand(ID_EXPORT_SETTINGS));
  ASSERT_TRUE(frame->OnCommand(ID_IMPORT_SETTINGS));
  EXPECT_TRUE(answer.Done());
  // Both commands store their folder in this one field of the console, so the import's C: has
  // replaced the export's D:. The server keeps the two apart, as the checks below show.
  EXPECT_EQ(frame->ServerSettings().m_General.strExportLibPath, u"C:\\ZAVODE\\LibPath");
  ASSERT_TRUE(SyncWithServer());
  CSettingsMgr::General onServer;
  server->Server().WithData([&](CSimData& data) { onServer = data.Settings().m_General; });
  EXPECT_EQ(onServer.strExportLibPath, u"D:\\ZAVODE\\LibPath");
  EXPECT_EQ(onServer.strIxPortLibPath, u"C:\\ZAVODE\\LibPath");
}

TEST_F(AdminSimTest, ASettingsTransferWhoseLinkDropsWhileTheFolderIsPickedSaysSoAndChangesNothing) {
  const std::u16string before = frame->ServerSettings().m_General.strExportLibPath;
  // Replaces the drive picker. The command has already begun when this runs, so the link is lost
  // between the start of the command and the sending. Waiting here until the console has noticed
  // makes the outcome certain.
  frame->SetDialogOpener(ID_EXPORT_SETTINGS, [this](const ConsoleContext&, const CMainFrame::DialogArgs&) {
    server.reset();  // the stand-in stops
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->GetServerLink()->IsLoggedIn(); }, 5000));
    // The pick itself succeeds, so the refusal can come just from the link.
    return CMainFrame::DialogResult{true, u"D:\\"};
  });
  // Drops boxes shown earlier, as the next check expects exactly one.
  boxes.texts.clear();
  ASSERT_TRUE(frame->OnCommand(ID_EXPORT_SETTINGS));
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_LINK_DOWN)});
  EXPECT_EQ(frame->ServerSettings().m_General.strExportLibPath, before);
}

TEST_F(AdminSimTest, TheRightsViewShowsTheLoggedInUsersRights) {
  DialogAnswerer answer;
  answer.OnDialog(IDD_RIGHTS_VIEW)
      .Then([](QWidget& view) {
        // The text for group -1, which means that the logged-in user may manage all machines; the
        // marks below are those of a right stored as 1.
        EXPECT_EQ(FindById<QLineEdit>(&view, IDC_RIGHTS_GROUP)->text(), "所有机器");
        EXPECT_EQ(FindById<QLineEdit>(&view, IDC_RIGHTS_READ_LOG)->text(), "有");
        EXPECT_EQ(FindById<QLineEdit>(&view, IDC_RIGHTS_SET_RULE)->text(), "有");
      })
      .Ok();
  ASSERT_TRUE(frame->OnCommand(ID_RIGHTS_VIEW));
  EXPECT_TRUE(answer.Done());
}

}  // namespace
