// The machine tree's context menus and commands over a real document on fake transports: the menus and their
// move pop-up, the rights of each command for an administrator, a group-limited user and a user without the
// rule right, the requests they send (4385 as a session command), and the dialogs they open.
#include "console/machines/MachineTreeCommands.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/live/LiveWindows.h"
#include "console/machines/AddMachineDlg.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeView.h"
#include "console/machines/SendMessageDlg.h"
#include "console/session/ConsoleSettings.h"
#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/MachineDlgIds.h"
#include "res/ids/TreeCommandIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeViewTest.h"

namespace {

// Takes the last octet, so Ip(30) is 192.168.1.30. The parse result is used unchecked: the number
// has to be from 0 to 255.
uint32_t Ip(int last) { return *ParseIp("192.168.1." + std::to_string(last)); }
std::string Ansi(const char* utf8) { return ToAnsi(FromUtf8(utf8)); }

// The two values that SetUser writes into the rights record. A group of -1 means that the user
// isn't limited to one.
struct User {
  const char* name;
  int32_t group;
  int32_t setRule;
};
constexpr User kAdmin{"administrator", -1, 1};
constexpr User kLimited{"group 5 only", 5, 1};
constexpr User kNoRule{"no rule right", -1, 0};

// The members are public because the plain functions in the case table select items through a
// reference to the fixture.
class MachineTreeCommandsTest : public TreeViewTest {
 public:
  void SetUp() override {
    settings.strServer = u"127.0.0.1";
    // Questions are answered with Yes, so a command that asks goes on to its request. The texts
    // pile up until a test clears them.
    SetMessageBoxResponder([this](const BoxRequest& box) {
      boxes.push_back(box.text.toStdU16String());
      return box.buttons == BoxButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    });
    // The view's Start opens the command connection, so the fakes have to be in place before it.
    doc.SetTransportFactories(commandNet.Factory(), eventNet.Factory());
    view.SetLiveWindows(&live);
    ASSERT_TRUE(view.Start(admin, settings));
    commandNet.Last().Connect();
    // The logged-in state is set by hand instead of playing through the server's login reply.
    Link().SetState(CServerLink::kLoggedIn);
    // Deliberately not the 7 given to the rights record below: the number found in a request's
    // header then tells which of the two ids it carries.
    Link().Composer().SetSessionUserId(77);
    // The store and the link exist once the document has started: so do the context and the commands.
    context.emplace(nullptr, Store(), Link(), settings, admin);
    commands.emplace(view, *context, RecordingHooks());

    CMachineManager& store = Store();
    store.GetPurView()->m_nUserId = 7;
    store.GetPurView()->m_bReadLog = 1;
    SetUser(kAdmin);
    // Group 99 is put in use as well, so that the menu test can show that it isn't offered as a
    // target for a move.
    for (int group : {3, 5, 99}) {
      store.GetGroupRule(group)->m_nUsed = 1;
      store.GetGroupRule(group)->SetName(Ansi("部门") + std::to_string(group));
    }
    // The tens digit tells the group: 30 and 31 are in group 3, 50 is in group 5, and 10 is in
    // group 0.
    AddMachine(10, 0);
    AddMachine(30, 3);
    AddMachine(31, 3);
    AddMachine(50, 5);
    // The machines are added before this call, which builds the tree from the store. The packets
    // sent so far are then thrown away, so that a test counts its own requests alone.
    view.OnLoggedIn();
    Sent();
  }
  void TearDown() override {
    // The commands refer to the view and the context, so they go before the base takes the view
    // down.
    commands.reset();
    TreeViewTest::TearDown();
  }

  void SetUser(const User& user) {
    Store().GetPurView()->m_nOPGid = user.group;
    Store().GetPurView()->m_bSetRule = user.setRule;
  }
  CMachineItem& AddMachine(int last, int group) {
    auto record = std::make_unique<CMachineItem>(&Store());
    record->m_dwIp = Ip(last);
    // The last byte repeats the last octet, so machine 10 has a MAC ending in 0A. The find test
    // relies on this.
    const uint8_t mac[6] = {0x00, 0x0C, 0x29, 0xAB, 0xCD, static_cast<uint8_t>(last)};
    record->SetMac(mac);
    record->m_nGroup = group;
    record->m_pGlobalRule = Store().GetGlobalRule();
    record->m_pGroupRule = Store().GetGroupRule(group);
    return *Store().AddMachine(std::move(record));
  }
  std::vector<DecodedPacket> Sent() { return sent(commandNet.Last()); }
  // Commands take no item as an argument. They act on the tree's current item, so a test has to
  // select one first.
  void Select(CColumnTreeItem* item) { view.Tree().setCurrentItem(item); }
  void SelectRoot() { Select(view.RootItem()); }
  void SelectGroup(int32_t group) { Select(view.GroupItem(group)); }
  void SelectMachine(int last) { Select(view.FindMachineItemByIp(Ip(last))); }
  // Tells whether the box was shown at some point since the list was last cleared, in whatever
  // place.
  bool Box(uint32_t id) const { return std::find(boxes.begin(), boxes.end(), LoadStr(id)) != boxes.end(); }
  static QAction* Action(QMenu* menu, int id) { return FindById<QAction>(menu, id); }
  std::vector<std::u16string> MoveEntries() {
    // The pop-up is filled by PrepareMenu, so this reads the entries as they were at its last
    // call.
    QMenu* move = FindById<QMenu>(commands->Menu(ids::IDR_TREE_MENU_MACHINE), ids::IDR_TREE_MENU_MOVE);
    std::vector<std::u16string> texts;
    for (QAction* action : move->actions()) texts.push_back(action->text().toStdU16String());
    return texts;
  }

  FakeNet commandNet;
  FakeNet eventNet;
  std::vector<std::string> hooksRun;
  std::optional<ConsoleContext> context;
  std::optional<CMachineTreeCommands> commands;
  std::vector<std::u16string> boxes;

 private:
  // Hooks that only note which dialog a command opened.
  TreeCommandHooks RecordingHooks() {
    // A note holds the hook's name and its arguments, so comparing the text also checks the group
    // and the address passed. The send-message and find hooks are left empty on purpose: the menu
    // test needs entries without one.
    TreeCommandHooks hooks;
    hooks.globalRule = [this] { hooksRun.push_back("global"); };
    hooks.advancedRules = [this] { hooksRun.push_back("advanced"); };
    hooks.groupRule = [this](int32_t g) { hooksRun.push_back("group " + std::to_string(g)); };
    hooks.singleRule = [this](int32_t g, uint32_t ip) {
      hooksRun.push_back("single " + std::to_string(g) + " " + IpToString(ip));
    };
    hooks.backupRule = [this](int32_t g, uint32_t ip) {
      hooksRun.push_back("backup " + std::to_string(g) + " " + IpToString(ip));
    };
    hooks.pageMonitoring = [this](int32_t g, uint32_t ip) {
      hooksRun.push_back("pages " + std::to_string(g) + " " + IpToString(ip));
    };
    hooks.addMachine = [this](const ConsoleContext&, int32_t g) { hooksRun.push_back("add " + std::to_string(g)); };
    hooks.libraries = [this] { hooksRun.push_back("libraries"); };
    hooks.logQuery = [this](int frameCommand, int32_t g, uint32_t ip) {
      hooksRun.push_back("query " + std::to_string(frameCommand) + " " + std::to_string(g) + " " + IpToString(ip));
    };
    hooks.modifyMachine = [this](const ConsoleContext&, QWidget*, uint32_t ip) -> std::optional<uint32_t> {
      hooksRun.push_back("modify " + IpToString(ip));
      // No address is handed back, so the tree has no changed machine to show.
      return std::nullopt;
    };
    return hooks;
  }

  SentSince sent;
};

// One command on one item: what it does when the user may run it.
struct CommandCase {
  const char* name;
  int command;
  // A function and not an item, since the table exists before the fixture has built a tree.
  void (*select)(MachineTreeCommandsTest&);
  uint32_t request;  // the request it sends, or 0
  const char* hook;  // the dialog it opens, or null
  bool allowed[3];   // administrator, group 5 only, no rule right
};

void Root(MachineTreeCommandsTest& t) { t.SelectRoot(); }
void Group5(MachineTreeCommandsTest& t) { t.SelectGroup(5); }
void Machine50(MachineTreeCommandsTest& t) { t.SelectMachine(50); }
void Machine30(MachineTreeCommandsTest& t) { t.SelectMachine(30); }

// The three flags show the levels of rights. A user limited to group 5 may work on that group and
// its machines, but not on the root. Deleting the group, emptying it or moving a machine out of it
// is refused even there. The first number in a query text is the frame command that the hook
// receives.
const CommandCase kCases[] = {
    {"AddGroup", ids::ID_TREE_ADD_GROUP, Root, MSG_ADD_GROUP, nullptr, {true, false, false}},
    {"ResetBoundAddresses", ids::ID_TREE_RESET_BOUND_IPS, Root, MSG_RESET_BOUND_IPS, nullptr, {true, false, false}},
    {"GlobalRule", ids::ID_TREE_GLOBAL_RULE, Machine50, 0, "global", {true, false, false}},
    {"Libraries", ids::ID_TREE_LIBRARIES, Group5, 0, "libraries", {true, false, false}},
    // The sheet shows what the user may manage: the commands check nothing.
    {"AdvancedRulesOfTheRoot", ids::ID_TREE_ROOT_ADVANCED_RULES, Root, 0, "advanced", {true, true, true}},
    {"AdvancedRulesOfAGroup", ids::ID_TREE_GROUP_ADVANCED_RULES, Group5, 0, "advanced", {true, true, true}},
    {"AddMachineToAll", ids::ID_TREE_ADD_MACHINE, Root, 0, "add -1", {true, false, false}},
    {"AddMachineToGroup5", ids::ID_TREE_ADD_MACHINE, Group5, 0, "add 5", {true, true, false}},
    {"GroupRule", ids::ID_TREE_GROUP_RULE, Group5, 0, "group 5", {true, true, false}},
    {"GroupRuleOfAMachine", ids::ID_TREE_GROUP_RULE, Machine50, 0, "group 5", {true, true, false}},
    {"SingleRule", ids::ID_TREE_SINGLE_RULE, Machine50, 0, "single 5 192.168.1.50", {true, true, false}},
    {"BackupRuleOfAll", ids::ID_TREE_BACKUP_RULE, Root, 0, "backup -1 255.255.255.255", {true, false, false}},
    {"BackupRuleOfGroup5", ids::ID_TREE_BACKUP_RULE, Group5, 0, "backup 5 255.255.255.255", {true, true, false}},
    {"BackupRuleOfAMachine", ids::ID_TREE_BACKUP_RULE, Machine50, 0, "backup 5 192.168.1.50", {true, true, false}},
    {"PageMonitoringOfAMachine",
     ids::ID_TREE_PAGE_MONITORING,
     Machine50,
     0,
     "pages 5 192.168.1.50",
     {true, true, false}},
    {"ModifyMachine", ids::ID_TREE_MODIFY_MACHINE, Machine50, 0, "modify 192.168.1.50", {true, true, false}},
    {"DeleteMachine", ids::ID_TREE_DELETE_MACHINE, Machine50, MSG_DELETE_MACHINE, nullptr, {true, true, false}},
    {"DeleteGroup", ids::ID_TREE_DELETE_GROUP, Group5, MSG_DELETE_GROUP, nullptr, {true, false, false}},
    {"DeleteTheGroupsMachines",
     ids::ID_TREE_DELETE_GROUP_MACHINES,
     Group5,
     MSG_DELETE_GROUP_MACHINES,
     nullptr,
     {true, false, false}},
    {"MoveFromGroup5To3", ids::ID_TREE_MOVE_FIRST + 3, Machine50, MSG_MOVE_MACHINE, nullptr, {true, false, false}},
    // The queries need the log right on the level's group, a machine's own four the rule right.
    {"LogQueryOfAll", ids::ID_TREE_ROOT_LOG_QUERY, Root, 0, "query 32962 -1 255.255.255.255", {true, false, true}},
    {"MailQueryOfGroup5",
     ids::ID_TREE_GROUP_MAIL_QUERY,
     Group5,
     0,
     "query 33292 5 255.255.255.255",
     {true, true, true}},
    {"HttpQueryOfAMachine",
     ids::ID_TREE_MACHINE_HTTP_FILE_QUERY,
     Machine50,
     0,
     "query 33290 5 192.168.1.50",
     {true, true, false}},
    {"ChatQueryOfAMachine", ids::ID_TREE_CHAT_QUERY, Machine50, 0, "query 33368 5 192.168.1.50", {true, true, true}},
    {"AlarmQueryOfAll", ids::ID_TREE_ALARM_QUERY, Root, 0, "query 33317 -1 255.255.255.255", {true, false, true}},
    {"MoveFromGroup3To5", ids::ID_TREE_MOVE_FIRST + 5, Machine30, MSG_MOVE_MACHINE, nullptr, {true, false, false}},
};
// The order has to match the three flags of a case and the names in CaseName, because one index is
// used for all of them.
const User kUsers[] = {kAdmin, kLimited, kNoRule};

using CaseAndUser = std::tuple<size_t, size_t>;

class TreeCommandRightsTest : public MachineTreeCommandsTest, public testing::WithParamInterface<CaseAndUser> {};

// Test names may hold only letters, digits and underscores and must differ from each other, which
// is why the case names are written as one word and the user's part comes from its own list.
std::string CaseName(const testing::TestParamInfo<CaseAndUser>& info) {
  static const char* const users[] = {"Administrator", "Group5Only", "NoRuleRight"};
  return std::string(kCases[std::get<0>(info.param)].name) + "_" + users[std::get<1>(info.param)];
}

TEST_P(TreeCommandRightsTest, RunsOrShowsTheRightsBox) {
  const CommandCase& c = kCases[std::get<0>(GetParam())];
  const size_t user = std::get<1>(GetParam());
  SetUser(kUsers[user]);
  c.select(*this);
  commands->OnCommand(c.command);
  const bool allowed = c.allowed[user];
  // Works in both directions: a refused command must show box 143, and an allowed one must not.
  EXPECT_EQ(Box(143), !allowed);
  const std::vector<DecodedPacket> sent = Sent();
  // An allowed command that opens a dialog falls into the other branch, so it is also checked to
  // send nothing.
  if (allowed && c.request != 0) {
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header.m_dwType, c.request);
  } else {
    EXPECT_TRUE(sent.empty());
  }
  // Checked for refused commands too, for which the list of opened dialogs has to stay empty.
  if (c.hook) {
    EXPECT_EQ(hooksRun, allowed ? std::vector<std::string>{c.hook} : std::vector<std::string>{});
  }
}

// Cases and users are passed as indexes and their ranges come from the table sizes, so a new row
// is run with each user without a change here.
INSTANTIATE_TEST_SUITE_P(Users, TreeCommandRightsTest,
                         testing::Combine(testing::Range<size_t>(0, std::size(kCases)),
                                          testing::Range<size_t>(0, std::size(kUsers))),
                         CaseName);

TEST_F(MachineTreeCommandsTest, ResetOfBoundAddressesGoesOutAsASessionCommand) {
  CMachineItem* machine = Store().FindMachineByIp(Ip(30));
  // Both values are moved away from their defaults first, or the checks at the end would hold even
  // if the reset did nothing.
  machine->m_dwBoundIp = Ip(99);
  machine->GetOwnRule().m_nSwitchMask = 5;
  SelectRoot();
  commands->OnCommand(ids::ID_TREE_RESET_BOUND_IPS);
  EXPECT_EQ(boxes, std::vector<std::u16string>{LoadStr(403)});
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_RESET_BOUND_IPS));
  EXPECT_EQ(sent[0].header.m_dwService, 77u);  // a session command: the session user id in the service word
  // The user's own id, 7, is absent here, unlike in the ordinary requests.
  EXPECT_EQ(sent[0].header.AccountWord(0), 0u);
  EXPECT_TRUE(sent[0].fields.empty());
  // The store is changed at once, without waiting for a reply: the bound address is the machine's
  // own again and its rule switches are back to 0.
  EXPECT_EQ(machine->m_dwBoundIp, Ip(30));
  EXPECT_EQ(machine->GetOwnRule().m_nSwitchMask, 0);
}

TEST_F(MachineTreeCommandsTest, AddGroupAsksTheServerForANewGroup) {
  // The table runs this command from the root. Here a group is selected, and the command works the
  // same.
  SelectGroup(3);
  commands->OnCommand(ids::ID_TREE_ADD_GROUP);
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  // An ordinary request carries the id of the rights record, 7, and not the session's 77.
  EXPECT_EQ(sent[0].header.AccountWord(0), 7u);
  EXPECT_EQ(sent[0].fields, (FieldList{{"gname", Ansi("新组")}}));
  // The parent still has the items of groups 0, 3 and 5. A fourth would mean that the group was
  // added before the server had answered.
  EXPECT_EQ(view.GroupItem(3)->parent()->childCount(), 3);  // the item comes with the reply
}

TEST_F(MachineTreeCommandsTest, GroupZeroIsNeverDeletedAndOtherGroupsWaitForTheServer) {
  SelectGroup(0);
  commands->OnCommand(ids::ID_TREE_DELETE_GROUP);
  EXPECT_EQ(boxes, std::vector<std::u16string>{LoadStr(174)});
  EXPECT_TRUE(Sent().empty());

  boxes.clear();
  // Connected but not logged in is a state of its own: this command stays silent in it.
  Link().SetState(CServerLink::kConnected);
  SelectGroup(3);
  commands->OnCommand(ids::ID_TREE_DELETE_GROUP);
  EXPECT_TRUE(boxes.empty());  // logged out: the command ends without a box

  Link().SetState(CServerLink::kLoggedIn);
  commands->OnCommand(ids::ID_TREE_DELETE_GROUP);
  // Box 135 is the question, which the responder answers with Yes. The request then goes out, but
  // the group's item stays until the server confirms.
  EXPECT_EQ(boxes, std::vector<std::u16string>{LoadStr(135)});
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields, (FieldList{{"gid", "3"}}));
  EXPECT_NE(view.GroupItem(3), nullptr);
}

TEST_F(MachineTreeCommandsTest, DeletingAGroupsMachinesRemovesThemLocally) {
  const int32_t before = Store().GetMachineCount();
  SelectGroup(3);
  commands->OnCommand(ids::ID_TREE_DELETE_GROUP_MACHINES);
  EXPECT_EQ(boxes, std::vector<std::u16string>{LoadStr(61336)});
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields, (FieldList{{"gid", "3"}}));
  // The group's own item stays and just its machines go, in the same step as the request.
  EXPECT_EQ(view.GroupItem(3)->childCount(), 0);
  // The records aren't destroyed but marked. They are still found by address, yet no longer count:
  // the total falls by two, for machines 30 and 31.
  EXPECT_EQ(Store().FindMachineByIp(Ip(30))->m_nDeleted, 1);
  EXPECT_EQ(Store().GetMachineCount(), before - 2);
  // Machines 10 and 50 are left of the four items.
  EXPECT_EQ(view.CountMachineItems(), 2);
}

TEST_F(MachineTreeCommandsTest, RequestsWhileTheLinkIsDownShowBox140AndChangeNothing) {
  Link().SetState(CServerLink::kDisconnected);
  SelectRoot();
  commands->OnCommand(ids::ID_TREE_ADD_GROUP);
  commands->OnCommand(ids::ID_TREE_RESET_BOUND_IPS);
  SelectGroup(3);
  commands->OnCommand(ids::ID_TREE_DELETE_GROUP_MACHINES);
  commands->OnCommand(ids::ID_TREE_REFRESH);
  // Four commands and four times the same box, so the link is checked before the commands that ask
  // a question get to it.
  EXPECT_EQ(boxes, std::vector<std::u16string>(4, LoadStr(140)));
  EXPECT_EQ(view.GroupItem(3)->childCount(), 2);
  // A period of -1 is a timer that isn't running: the refused refresh didn't start the polling.
  // Once logged in, the same command starts both timers, with periods of 2000 and 2200.
  EXPECT_EQ(view.TimerPeriod(CPollTimers::kOnlineTimer), -1);

  Link().SetState(CServerLink::kLoggedIn);
  commands->OnCommand(ids::ID_TREE_REFRESH);
  EXPECT_EQ(view.TimerPeriod(CPollTimers::kOnlineTimer), 2000);
  EXPECT_EQ(view.TimerPeriod(CPollTimers::kGroupTimer), 2200);
}

TEST_F(MachineTreeCommandsTest, MenusFollowTheItemLevelAndListGroupsToMoveTo) {
  EXPECT_EQ(commands->PrepareMenu(nullptr), commands->Menu(ids::IDR_TREE_MENU_ROOT));
  EXPECT_EQ(view.Tree().currentItem(), view.RootItem());  // empty space selects the root
  EXPECT_EQ(commands->PrepareMenu(view.GroupItem(3)), commands->Menu(ids::IDR_TREE_MENU_GROUP));
  QMenu* machine = commands->Menu(ids::IDR_TREE_MENU_MACHINE);
  // Preparing the menu a second time must replace the old move pop-up and not add another.
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(commands->PrepareMenu(view.FindMachineItemByIp(Ip(30))), machine);
  }
  // Exactly one move pop-up, at position 5, with the groups in use below 99 in index order.
  EXPECT_EQ(machine->findChildren<QMenu*>(ControlIdName(ids::IDR_TREE_MENU_MOVE)).size(), 1);
  EXPECT_EQ(machine->actions().value(5)->text(), QString::fromUtf8("移动到"));
  EXPECT_EQ(MoveEntries(), (std::vector<std::u16string>{u"默认组0", u"部门3", u"部门5"}));
  // The pop-up is built anew each time the menu is prepared, so a group taken into use in between
  // appears at the next opening. Group 7 was given no name by the test and shows the default one.
  Store().GetGroupRule(7)->m_nUsed = 1;
  commands->PrepareMenu(view.FindMachineItemByIp(Ip(30)));
  EXPECT_EQ(MoveEntries(), (std::vector<std::u16string>{u"默认组0", u"部门3", u"部门5", u"默认组7"}));

  // Commands without a hook stay in the menus, disabled.
  QMenu* root = commands->Menu(ids::IDR_TREE_MENU_ROOT);
  commands->PrepareMenu(view.RootItem());
  for (int id : {ids::ID_TREE_SEND_TO_ALL, ids::ID_TREE_FIND_MACHINE}) {
    ASSERT_NE(Action(root, id), nullptr) << id;
    EXPECT_FALSE(Action(root, id)->isEnabled()) << id;
  }
  // Some of these open a dialog through a hook. Others, such as adding a group or the refresh, do
  // their work themselves and so are enabled without one.
  for (int id :
       {ids::ID_TREE_GLOBAL_RULE, ids::ID_TREE_BACKUP_RULE, ids::ID_TREE_PAGE_MONITORING, ids::ID_TREE_LIBRARIES,
        ids::ID_TREE_ROOT_ADVANCED_RULES, ids::ID_TREE_ADD_GROUP, ids::ID_TREE_RESET_BOUND_IPS, ids::ID_TREE_REFRESH,
        ids::ID_TREE_ROOT_LOG_QUERY, ids::ID_TREE_ROOT_MAIL_QUERY, ids::ID_TREE_CHAT_QUERY}) {
    EXPECT_TRUE(Action(root, id)->isEnabled()) << id;
  }
  // Choosing an entry runs its command on the selected item.
  Action(root, ids::ID_TREE_GLOBAL_RULE)->trigger();
  EXPECT_EQ(hooksRun, std::vector<std::string>{"global"});
}

TEST_F(MachineTreeCommandsTest, AReaderOfOneGroupRunsOnlyTheQueriesThatAskForTheLogRight) {
  // The log right from SetUp stays on, so this user can read the logs of group 5 but not change
  // its rules.
  SetUser({"reads group 5", 5, 0});
  // A null text marks the four queries that ask for the rule right as well. They are refused with
  // box 143, although they concern the user's own group.
  const std::pair<int, const char*> cases[] = {
      {ids::ID_TREE_ALARM_QUERY, "query 33317 5 192.168.1.50"},
      {ids::ID_TREE_FULL_PAGE_QUERY, "query 33370 5 192.168.1.50"},
      {ids::ID_TREE_CHAT_QUERY, "query 33368 5 192.168.1.50"},
      {ids::ID_TREE_MACHINE_LOG_QUERY, nullptr},
      {ids::ID_TREE_MACHINE_HTTP_FILE_QUERY, nullptr},
      {ids::ID_TREE_MACHINE_OTHER_FILE_QUERY, nullptr},
      {ids::ID_TREE_MACHINE_MAIL_QUERY, nullptr},
  };
  for (const auto& [command, opened] : cases) {
    SCOPED_TRACE(command);
    hooksRun.clear();
    boxes.clear();
    SelectMachine(50);
    commands->OnCommand(command);
    EXPECT_EQ(hooksRun, opened ? std::vector<std::string>{opened} : std::vector<std::string>{});
    EXPECT_EQ(Box(143), opened == nullptr);
  }
  // A level's commands do nothing on another level.
  hooksRun.clear();
  SelectGroup(5);
  commands->OnCommand(ids::ID_TREE_MACHINE_LOG_QUERY);
  SelectMachine(50);
  commands->OnCommand(ids::ID_TREE_GROUP_LOG_QUERY);
  EXPECT_TRUE(hooksRun.empty());
}

TEST_F(MachineTreeCommandsTest, MovingAMachineSendsTheMoveAndMovesTheItem) {
  // The move entries exist only after the menu has been prepared, so the lookup of the action two
  // lines down depends on this call.
  commands->PrepareMenu(view.FindMachineItemByIp(Ip(30)));
  SelectMachine(30);
  // The command id is the first move id plus the group number, so an offset of 5 stands for group
  // 5 and not for the fifth entry of the pop-up.
  FindById<QAction>(commands->Menu(ids::IDR_TREE_MENU_MACHINE), ids::ID_TREE_MOVE_FIRST + 5)->trigger();
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_MOVE_MACHINE));
  // Tree and store follow at once, without waiting for the server's answer.
  EXPECT_EQ(view.GroupOfItem(view.FindMachineItemByIp(Ip(30))), 5);
  EXPECT_EQ(Store().FindMachineByIp(Ip(30))->m_nGroup, 5);
}

TEST_F(MachineTreeCommandsTest, MachineCommandsRemoveAnItemWhoseRecordIsGone) {
  SelectMachine(50);
  // Takes the records away but leaves the items in the tree, so the selected item now stands for a
  // machine that the store doesn't know.
  Store().RemoveAllMachines();  // as a new login does
  // The command looks the record up first. Finding none, it removes the stale item and stops
  // before it opens anything, and no box tells the user.
  commands->OnCommand(ids::ID_TREE_SINGLE_RULE);
  EXPECT_TRUE(hooksRun.empty());
  EXPECT_EQ(view.FindMachineItemByIp(Ip(50)), nullptr);
  // A command of every level on a machine whose record is gone ends there too.
  SelectMachine(30);
  commands->OnCommand(ids::ID_TREE_BACKUP_RULE);
  EXPECT_TRUE(hooksRun.empty());
  EXPECT_EQ(view.FindMachineItemByIp(Ip(30)), nullptr);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MachineTreeCommandsTest, SendMessageCommandsCheckAllTheGroupOrTheMachine) {
  CSendMsgDlg dialog(nullptr, *context);
  int shown = 0;
  TreeCommandHooks hooks;
  // The hook shows the dialog and hands it back, and the command then ticks the machines in it.
  // Rebuilding the tree first drops the ticks of the command before.
  hooks.sendMessage = [&]() -> CSendMsgDlg* {
    ++shown;
    dialog.RebuildTree();
    dialog.show();
    return &dialog;
  };
  // This set has just the one hook, so the recording hooks from SetUp are no longer in use.
  commands->SetHooks(hooks);
  auto checked = [&] {
    std::vector<uint32_t> ips;
    dialog.GetMachineTree()->GetCheckedIps(ips);
    return ips;
  };
  SelectMachine(50);
  commands->OnCommand(ids::ID_TREE_SEND_TO_GROUP);  // needs a group item
  EXPECT_EQ(shown, 0);
  commands->OnCommand(ids::ID_TREE_SEND_TO_MACHINE);
  EXPECT_EQ(checked(), std::vector<uint32_t>{Ip(50)});
  SelectGroup(3);
  commands->OnCommand(ids::ID_TREE_SEND_TO_GROUP);
  EXPECT_EQ(checked(), (std::vector<uint32_t>{Ip(30), Ip(31)}));
  commands->OnCommand(ids::ID_TREE_SEND_TO_ALL);
  // These are the four machines from SetUp. The selected group doesn't matter to this command.
  EXPECT_EQ(checked().size(), 4u);
  EXPECT_EQ(shown, 3);
}

TEST_F(MachineTreeCommandsTest, FindSelectsTheMachineOrShowsBox175) {
  int kind = CMachineTreeEx::kFindIp;
  std::u16string text = u"192.168.1.31";
  TreeCommandHooks hooks;
  // The hook stands for the find dialog: it returns true for an accepted entry and passes the kind
  // and the text back through its parameters. The test changes the two outer variables between
  // searches.
  hooks.findMachine = [&](QWidget*, int& k, std::u16string& t) {
    k = kind;
    t = text;
    return true;
  };
  commands->SetHooks(hooks);
  commands->OnCommand(ids::ID_TREE_FIND_MACHINE);
  EXPECT_EQ(view.Tree().currentItem(), view.FindMachineItemByIp(Ip(31)));
  kind = CMachineTreeEx::kFindMac;
  // The MAC ends in 0A, which is 10, so it belongs to machine 10.
  text = u"00:0C:29:AB:CD:0A";
  commands->OnCommand(ids::ID_TREE_FIND_MACHINE);
  EXPECT_EQ(view.Tree().currentItem(), view.FindMachineItemByIp(Ip(10)));
  EXPECT_TRUE(boxes.empty());
  // Three searches that can't succeed: text that isn't an address, a name that no machine has, and
  // kind 2. Each ends in the same box.
  for (int k : {int{CMachineTreeEx::kFindIp}, int{CMachineTreeEx::kFindMachineName}, 2}) {
    kind = k;
    text = u"nothing";
    commands->OnCommand(ids::ID_TREE_FIND_MACHINE);
  }
  EXPECT_EQ(boxes, std::vector<std::u16string>(3, LoadStr(175)));
}

TEST_F(MachineTreeCommandsTest, MachineDialogsOpenFromTheTree) {
  commands->SetHooks(MachineDialogHooks(view));
  SelectGroup(3);
  commands->OnCommand(ids::ID_TREE_ADD_MACHINE);
  // The dialog is looked up as a child of the view, so the view owns it and it isn't closed with
  // the command.
  auto* add = FindById<CAddMachineDlg>(&view, ids::IDD_MACHINE_ADD);
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->isVisible());
  SelectRoot();
  commands->OnCommand(ids::ID_TREE_ADD_MACHINE);
  EXPECT_EQ(view.findChildren<CAddMachineDlg*>().size(), 1);  // created once, shown again
  add->hide();

  // The modify dialog, modal: a new mark name, then OK; the item shows the record as it is now.
  SelectMachine(30);
  DialogAnswerer answer;
  // The steps have to be set up before the command runs, because the modal dialog keeps OnCommand
  // from returning until it is closed.
  answer.OnDialog(ids::IDD_MACHINE_MODIFY).SetText(ids::IDC_MODIFY_MARK, QStringLiteral("front")).Ok();
  commands->OnCommand(ids::ID_TREE_MODIFY_MACHINE);
  EXPECT_TRUE(answer.Done());
  // The accepted dialog changes the record in the store, and the command then refreshes the text
  // of the tree item from it.
  EXPECT_EQ(Store().FindMachineByIp(Ip(30))->GetMarkName(), "front");
  EXPECT_TRUE(view.FindMachineItemByIp(Ip(30))->text(0).contains(QStringLiteral("[标记名 front]")));
  const std::vector<DecodedPacket> sent = Sent();
  // Just the change of the mark was sent. Opening the add dialog twice put nothing on the wire.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_MODIFY_MACHINE));
}

}  // namespace
