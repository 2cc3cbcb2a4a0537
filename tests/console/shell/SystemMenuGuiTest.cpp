// The 系统设置 menu: the rights gates of the administration commands against the stand-in's console users,
// stop service, and the rights view.
#include "res/ids/LinkGateIds.h"
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

// The administration commands, what each sends once its gate passes and the question it asks first.
struct GatedCommand {
  int id;
  uint32_t question;  // 0: none
  uint32_t request;   // 0: a dialog of another part opens, nothing is sent by the frame
};
// The rows run from top to bottom and their requests are later compared with the log as one
// sequence, so the order here is part of the expectation. A command that both asks a question and
// opens a dialog would not fit: a row with a question is expected to open nothing.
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
  // admin appears twice on purpose: the first round waits for the login, the last runs the same
  // commands before the login is answered, so the account's rights cannot be what refuses them.
  const User users[] = {
      {u"admin", u"", true, 0},
      {u"manager1", u"group1pass", true, IDS_NO_RIGHT},  // group limit 1, with the rule right
      {u"auditor", u"auditpass", true, IDS_NO_RIGHT},    // all groups, no rule right
      {u"admin", u"", false, IDS_NOT_LOGGED_IN},         // the login has not been answered yet
  };
  const std::initializer_list<uint32_t> known = {IDS_NO_RIGHT,
                                                 IDS_NOT_LOGGED_IN,
                                                 IDS_ONLY_ADMIN_USERS,
                                                 IDS_STOP_SERVICE_QUESTION,
                                                 IDS_RESTART_SERVER_QUESTION,
                                                 IDS_FACTORY_RULES_QUESTION};
  for (const User& user : users) {
    SCOPED_TRACE(QString::fromStdU16String(user.name).toStdString() + (user.waitLoggedIn ? "" : " not logged in"));
    // Cleared before the frame starts, so that each round's log holds this user's requests alone.
    // Those of the login are still in it and are filtered out further down.
    server->Server().ClearRequestLog();
    auto frame = user.waitLoggedIn ? LoggedIn(user.name, user.password) : Started(user.name, user.password);
    ASSERT_TRUE(frame);
    std::vector<int> opened;
    // Every dialog closes with OK; the folder picker of export and import (recorded as -1) picks D:.
    for (int id : {ID_USER_MANAGER, ID_EXPORT_SETTINGS, ID_IMPORT_SETTINGS}) {
      const bool picker = id != ID_USER_MANAGER;
      frame->SetDialogOpener(id, [&opened, id, picker](const ConsoleContext&, const CMainFrame::DialogArgs&) {
        opened.push_back(picker ? -1 : id);
        return CMainFrame::DialogResult{true, u"D:\\"};
      });
    }
    for (const GatedCommand& command : kGated) {
      const int id = command.id;
      // These two keep the opener set above, since their commands need the folder that it returns.
      if (id == ID_EXPORT_SETTINGS || id == ID_IMPORT_SETTINGS) continue;
      // The commands that ask a question get an opener too, so that a dialog opened by mistake is
      // recorded and fails the check for an empty list.
      frame->SetDialogOpener(id, [&opened, id](const ConsoleContext&, const CMainFrame::DialogArgs&) {
        opened.push_back(id);
        return CMainFrame::DialogResult{true, {}};
      });
    }

    std::vector<uint32_t> expectedRequests;
    for (const GatedCommand& command : kGated) {
      SCOPED_TRACE(command.id);
      boxes.texts.clear();
      opened.clear();
      EXPECT_TRUE(frame->OnCommand(command.id));
      // A refused command still counts as handled. It shows the gate's box alone, without the
      // question, and adds nothing to expectedRequests, which therefore stays empty for this user.
      if (user.gateBox != 0) {
        EXPECT_EQ(boxes.Ids(known), std::vector<uint32_t>{user.gateBox});
        EXPECT_TRUE(opened.empty());
        continue;
      }
      EXPECT_EQ(boxes.Ids(known), command.question ? std::vector<uint32_t>{command.question} : std::vector<uint32_t>{});
      const bool pickerCommand = command.id == ID_EXPORT_SETTINGS || command.id == ID_IMPORT_SETTINGS;
      // For example, ID_STOP_SERVICE expects no dialog, ID_EXPORT_SETTINGS expects {-1} and
      // ID_PORT_DEFINE expects its own id.
      EXPECT_EQ(opened, command.question ? std::vector<int>{} : std::vector<int>{pickerCommand ? -1 : command.id});
      // For admin this gathers nine requests: the three that follow a question, MSG_SET_SETTINGS
      // four times, then export and import. The last four rows have request 0 and add none.
      if (command.request) expectedRequests.push_back(command.request);
    }
    // The console users: the gate's box is followed by the administrator-only box.
    boxes.texts.clear();
    opened.clear();
    // ID_USER_MANAGER is kept out of kGated because a refusal shows two boxes here, where the
    // other commands show one.
    if (user.gateBox != 0) {
      EXPECT_TRUE(frame->OnCommand(ID_USER_MANAGER));
      EXPECT_EQ(boxes.Ids(known), (std::vector<uint32_t>{user.gateBox, IDS_ONLY_ADMIN_USERS}));
      EXPECT_TRUE(opened.empty());
    }

    // The login left open on purpose is completed only now, after the gates have been tried
    // without it.
    if (!user.waitLoggedIn) {
      ASSERT_TRUE(WaitLoggedIn(*frame));
    }
    // Without this the log could be read before a request has arrived, and the empty list expected
    // of a refused user would pass too early.
    ASSERT_TRUE(SyncWithServer(*frame));
    std::vector<uint32_t> administrative;
    for (uint32_t type : CommandRequests()) {
      // The range test takes in whatever message number lies between the export and the factory
      // rules, so it depends on the numeric order of these ids.
      if (type == MSG_SET_SETTINGS || (type >= MSG_EXPORT_SETTINGS && type <= MSG_RESTORE_FACTORY_RULES))
        administrative.push_back(type);
    }
    EXPECT_EQ(administrative, expectedRequests);

    if (user.gateBox == 0) {
      // Saving the users sends them and logs in again a second later.
      const size_t saved = Count(MSG_SET_SETTINGS);
      int logins = 0;
      // Returning false declines the dialog, so the new login is counted but not carried through.
      frame->MachineTreeView()->SetLoginDialog([&logins](QWidget*) {
        ++logins;
        return false;
      });
      // Both lists were emptied before the block for refused users, which this user skips, so they
      // hold only what this command adds.
      EXPECT_TRUE(frame->OnCommand(ID_USER_MANAGER));
      EXPECT_TRUE(boxes.texts.empty());
      EXPECT_EQ(opened, std::vector<int>{ID_USER_MANAGER});
      EXPECT_TRUE(QTest::qWaitFor([&] { return Count(MSG_SET_SETTINGS) == saved + 1; }, 5000));
      // Checked as soon as the saved users have arrived: the login must come after them. A login
      // started along with the save would already be counted here.
      EXPECT_EQ(logins, 0);
      EXPECT_TRUE(QTest::qWaitFor([&] { return logins == 1; }, 5000));
    }
  }
}

TEST_F(MainFrameTest, StopServiceAsksOnceAndTheSecondUseResumes) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  QAction* stop = MenuAction(*frame, ID_STOP_SERVICE);
  ASSERT_TRUE(stop->isCheckable());
  EXPECT_FALSE(stop->isChecked());

  // The refused question comes first, so that the count of one request after the Yes also shows
  // that the No sent nothing.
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
  // Read before the sync: the flag and the mark have already changed when the command returns.
  EXPECT_EQ(frame->ServerSettings().m_Network.bStopCap, 1);
  ASSERT_TRUE(SyncWithServer(*frame));
  EXPECT_EQ(Count(MSG_STOP_SERVICE), 1u);

  boxes.texts.clear();
  // Resuming asks nothing, and it sends the same MSG_STOP_SERVICE again, which brings the count to
  // 2.
  EXPECT_TRUE(frame->OnCommand(ID_STOP_SERVICE));
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_FALSE(stop->isChecked());
  EXPECT_EQ(frame->ServerSettings().m_Network.bStopCap, 0);
  ASSERT_TRUE(SyncWithServer(*frame));
  EXPECT_EQ(Count(MSG_STOP_SERVICE), 2u);
}

// Clicked in the menu, whose entry toggles its own mark: the mark shows the flag however the command ends, also
// while its boxes are open.
TEST_F(MainFrameTest, TheStopServiceMarkShowsTheFlagWhateverAClickLeadsTo) {
  StartServer();
  struct Case {
    const char* name;
    int32_t before;  // the flag
    // The boxes the click shows; check is run while each is open.
    std::function<void(DialogAnswerer& answer, CServerLink& link, const std::function<void()>& check)> boxes;
    int32_t after;
  };
  const auto question = [](DialogAnswerer& answer, const std::function<void()>& check) -> DialogAnswerer::BoxStep& {
    return answer.OnBox(IDS_STOP_SERVICE_QUESTION).Then(check);
  };
  const Case admin[] = {
      {"answered No", 0, [&](DialogAnswerer& answer, CServerLink&, const auto& check) { question(answer, check).No(); },
       0},
      {"Yes after the link dropped", 0,
       [&](DialogAnswerer& answer, CServerLink& link, const auto& check) {
         // The link drops while the question is still open, so the Yes meets a dead link: a second
         // box follows and the flag must stay 0.
         question(answer, check).Then([&link] { link.SetState(CServerLink::kDisconnected); }).Yes();
         answer.OnBox(IDS_LINK_DOWN).Then(check).Ok();
       },
       0},
      {"answered Yes", 0,
       [&](DialogAnswerer& answer, CServerLink&, const auto& check) { question(answer, check).Yes(); }, 1},
      {"resumed without a question", 1, {}, 0},
  };
  const Case manager[] = {
      {"refused by the rights", 0,
       [](DialogAnswerer& answer, CServerLink&, const auto& check) { answer.OnBox(IDS_NO_RIGHT).Then(check).Ok(); }, 0},
      {"refused by the rights while stopped", 1,
       [](DialogAnswerer& answer, CServerLink&, const auto& check) { answer.OnBox(IDS_NO_RIGHT).Then(check).Ok(); }, 1},
  };
  const struct {
    const char16_t* user;
    const char16_t* password;
    const Case* cases;
    size_t count;
  } users[] = {{u"admin", u"", admin, std::size(admin)}, {u"manager1", u"group1pass", manager, std::size(manager)}};
  for (const auto& user : users) {
    auto frame = LoggedIn(user.user, user.password);
    ASSERT_TRUE(frame);
    QAction* stop = MenuAction(*frame, ID_STOP_SERVICE);
    CServerLink& link = *frame->GetServerLink();
    // A reference to the frame's own flag: writing it sets up a case, and agree reads its current
    // value even in the middle of a command.
    int32_t& flag = frame->ServerSettings().m_Network.bStopCap;
    const auto agree = [&] { EXPECT_EQ(stop->isChecked(), flag == 1) << "flag " << flag; };
    for (const Case* c = user.cases; c != user.cases + user.count; ++c) {
      SCOPED_TRACE(c->name);
      flag = c->before;
      // Writing the flag directly does not move the mark, so both are set to give the case a
      // consistent start.
      frame->SetServiceMenuCheck(flag);
      DialogAnswerer answer;
      // The resuming case has no boxes, and calling an empty std::function would throw.
      if (c->boxes) c->boxes(answer, link, agree);
      // trigger() flips a checkable action before its handler runs, which OnCommand alone would
      // not do. With the flag at 1 and a refusal, the mark goes from checked to unchecked and must
      // be checked again by the time the box is open.
      stop->trigger();
      EXPECT_TRUE(answer.Done());
      EXPECT_EQ(flag, c->after);
      agree();
      // Undoes the dropped link, or the next case, answered Yes, would find it down.
      link.SetState(CServerLink::kLoggedIn);
    }
    EXPECT_TRUE(boxes.texts.empty());
  }
}

TEST_F(MainFrameTest, RightsViewNamesTheGroupTheUserManages) {
  {
    // This frame is made before the server starts, so the command has no login to draw on and must
    // show the box instead of the dialog.
    auto frame = MakeFrame();
    std::vector<std::u16string> shown;
    frame->SetDialogOpener(ID_RIGHTS_VIEW, [&shown](const ConsoleContext&, const CMainFrame::DialogArgs& args) {
      shown.push_back(args.text);
      return CMainFrame::DialogResult{};
    });
    EXPECT_TRUE(frame->OnCommand(ID_RIGHTS_VIEW));  // no store yet
    EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_NOT_LOGGED_IN)});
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
    frame->SetDialogOpener(ID_RIGHTS_VIEW, [&shown](const ConsoleContext&, const CMainFrame::DialogArgs& args) {
      shown.push_back(args.text);
      return CMainFrame::DialogResult{};
    });
    EXPECT_TRUE(frame->OnCommand(ID_RIGHTS_VIEW));
    ASSERT_EQ(shown.size(), 1u);
    const CMachineGroup* group = frame->GetMachineManager()->GetGroupRule(1);
    ASSERT_NE(group, nullptr);
    // The user limited to group 1 gets the number, the brackets and the group's name, so a group
    // named X gives "1 [] X". The unlimited user gets the fixed text for all machines.
    EXPECT_EQ(shown[0], c.allMachines ? std::u16string(u"所有机器") : u"1 [] " + FromAnsi(group->GetName()));
  }
}

}  // namespace
