// The machine tree view over a real document on fake transports: the root text, the rebuild, the machine
// records and group changes that the reply dispatcher hands it (reply 19 taking only what it carries, server
// group changes moving the item), the user's renames, moves and deletes with the requests they send and the
// box when the link is down, the text export, the poll timers and the new login.
#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeImages.h"
#include "console/controls/MessageBox.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeView.h"
#include "console/machines/core/MachineCompare.h"
#include "console/machines/core/MachineTreeText.h"
#include "console/session/ConsoleSettings.h"
#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/ReplyDispatcher.h"
#include "link/ReplyLink.h"
#include "link/RequestComposer.h"
#include "link/ServerLink.h"
#include "res/ids/MachineTreeIds.h"
#include "tests/support/FifoTrap.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/PacketTestUtil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeViewTest.h"

namespace {

// The address is in network byte order, which is why the range and sort tests pass it through
// ntohl before using it as a number.
uint32_t Ip(int last) { return *ParseIp("192.168.1." + std::to_string(last)); }
std::string IpText(int last) { return "192.168.1." + std::to_string(last); }

struct Mac {
  uint8_t bytes[6];
};
// Only the last byte varies and it equals the last number of the address, so machine 10 has a MAC
// ending in 0A and machine 30 one ending in 1E. The expected labels below rely on this pairing.
Mac MacOf(int last) { return {{0x00, 0x0C, 0x29, 0xAB, 0xCD, static_cast<uint8_t>(last)}}; }
std::string MacText(int last) {
  std::string text;
  MacToStdString(MacOf(last).bytes, text);
  return text;
}

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
// Names in the store and in packet fields are code page bytes, so literals that are compared with
// them or put into them go through this conversion, while widget texts are compared through Q.
std::string Ansi(const char* utf8) { return ToAnsi(FromUtf8(utf8)); }

std::string Field(const DecodedPacket& packet, const char* key) {
  const std::string* value = FindField(key, packet.fields);
  return value ? *value : std::string("<none>");
}

// The reply dispatcher's side of the link: what it sends is kept, the state is noted.
class RecordingReplyLink final : public IReplyLink {
 public:
  CRequestComposer& Composer() override { return composer; }
  void SendString(std::string packet) override { sent.push_back(std::move(packet)); }
  void SetState(uint32_t) override {}
  void ReportLinkStatus(int) override {}

  CRequestComposer composer;
  std::vector<std::string> sent;
};

// Runs the view on a real document whose command and event links use fake transports. Requests are
// read back from the fake wire through Sent, and server replies enter through Apply, which skips
// the wire and goes straight to the dispatcher.
class MachineTreeViewTest : public TreeViewTest {
 protected:
  void SetUp() override {
    // Port variables set in the shell that runs the tests must not reach the document.
    unsetenv(CMachineDoc::kCommandPortVariable);
    unsetenv(CMachineDoc::kEventPortVariable);
    StoreAdminLogin();
    // No box waits for a person: its text is kept for the checks, a yes/no question gets the value
    // of answer, and other boxes get Ok.
    SetMessageBoxResponder([this](const BoxRequest& box) {
      boxes.push_back(box.text);
      return box.buttons == BoxButtons::YesNo ? answer : QMessageBox::Ok;
    });
    // The fakes have to be in place before Start, since Start makes the command connection that is
    // completed a few lines below.
    doc.SetTransportFactories(commandNet.Factory(), eventNet.Factory());
    view.SetLiveWindows(&live);
    view.SetLoginDialog([this](QWidget*) {
      ++loginDialogs;
      return loginAnswer;
    });
    ASSERT_TRUE(view.Start(admin, settings));
    commandNet.Last().Connect();
    // The logged-in state is set directly, with no login reply played back, so OnLoggedIn has not
    // run yet and the tree stays unbuilt until a test asks for it.
    Link().SetState(CServerLink::kLoggedIn);
    // Reading here moves the mark past the login packet, so a test's first Sent holds just the
    // requests that the test caused.
    Sent();  // the login

    CMachineManager& store = Store();
    CPurViewManager& rights = *store.GetPurView();
    // User id 7 is what the poll request and the event link are later checked for.
    rights.m_nUserId = 7;
    rights.m_bSetRule = 1;
    rights.m_bReadLog = 1;
    // With -1 the tests may change any group they touch; a group number here limits the user to
    // that group, which the refusal tests use.
    rights.m_nOPGid = -1;
    // Group 99 is in use like the others so that its absence from the tree is shown to come from
    // its number.
    for (int group : {3, 5, 99}) {
      store.GetGroupRule(group)->m_nUsed = 1;
      store.GetGroupRule(group)->SetName(Ansi("销售部") + std::to_string(group));
    }
  }

  // A machine held by the store, not yet in the tree.
  CMachineItem& AddMachine(int last, int group, const char* name, const char* mark = "", int online = 0) {
    auto record = std::make_unique<CMachineItem>(&Store());
    record->m_dwIp = Ip(last);
    record->SetMac(MacOf(last).bytes);
    record->SetMachineName(Ansi(name));
    record->SetMarkName(Ansi(mark));
    record->m_nGroup = group;
    record->m_nOnline = online;
    record->m_pGlobalRule = Store().GetGlobalRule();
    record->m_pGroupRule = Store().GetGroupRule(group);
    return *Store().AddMachine(std::move(record));
  }

  // The demo network: two machines in group 0, one in group 3 (online), one in group 99, one deleted.
  void LoadDemo() {
    AddMachine(10, 0, "pc-ten", "front desk");
    AddMachine(11, 0, "pc-eleven");
    AddMachine(30, 3, "sales-one", "", 1);
    AddMachine(99, 99, "hidden");
    AddMachine(40, 3, "gone").m_nDeleted = 1;
    view.OnLoggedIn();
  }

  // What the command link has sent since the last call.
  std::vector<DecodedPacket> Sent() { return sent(commandNet.Last()); }

  // Runs the real dispatcher on ready-made fields, so a test covers the path from the reply type
  // to the view and the store without encoding a packet.
  void Apply(uint32_t type, const FieldList& fields) { dispatcher.Apply(type, fields); }

  QString RootText() { return view.RootItem() ? view.RootItem()->Text(0) : QString(); }
  CColumnTreeItem* Machine(int last) { return view.FindMachineItemByIp(Ip(last)); }
  // Gives -2 when the machine has no item, a value none of the group checks expect, so a missing
  // item fails them without a null access.
  int32_t GroupShown(int last) {
    CColumnTreeItem* item = Machine(last);
    return item ? view.GroupOfItem(item) : -2;
  }
  CColumnTreeCtrl& WebTree() { return live.Web().Tree(); }

  FakeNet commandNet;
  FakeNet eventNet;
  RecordingReplyLink replyLink;
  // Declared after replyLink because members are built in declaration order and the dispatcher is
  // given that link in its constructor.
  CReplyDispatcher dispatcher{replyLink, view, admin};
  std::vector<QString> boxes;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  bool loginAnswer = true;
  int loginDialogs = 0;

 private:
  SentSince sent;
};

// Building the tree

TEST_F(MachineTreeViewTest, EmptyTreeReadsNoMachinesAndPollsEveryFifteenSeconds) {
  view.OnLoggedIn();
  EXPECT_EQ(RootText(), Q("所有机器(机器数:0,当日总流量:0 G: 0M:0 K)"));
  // Started with a different period on purpose: the 15000 seen afterwards can then only have been
  // set by OnTimer.
  view.SetTimer(ids::IDT_ONLINE_LIST, 120000);
  view.OnTimer(ids::IDT_ONLINE_LIST);
  EXPECT_EQ(view.TimerPeriod(ids::IDT_ONLINE_LIST), 15000);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, MSG_GET_ONLINE_LIST);
  EXPECT_EQ(sent[0].header.AccountWord(0), 7u);  // the session user id
}

TEST_F(MachineTreeViewTest, RebuildShowsGroupsZeroToNinetyEightInUseWithTheirActiveMachines) {
  // The traffic is set before LoadDemo because the root text is composed while the tree is built.
  Store().GetGlobalRule()->m_stats.m_nTraffic = 1073741824;
  LoadDemo();
  CColumnTreeItem* root = view.RootItem();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount(), 3);  // groups 0, 3 and 5; 99 is never listed
  EXPECT_EQ(view.GroupOfItem(root->child(0)), 0);
  EXPECT_EQ(view.GroupOfItem(root->child(1)), 3);
  EXPECT_EQ(root->child(1)->text(0), Q("销售部3"));
  EXPECT_EQ(view.GroupItem(99), nullptr);
  // The machines with items are 10, 11 and 30. The root text uses this number too, not the five
  // records that LoadDemo put in the store.
  EXPECT_EQ(view.CountMachineItems(), 3);
  EXPECT_EQ(RootText(), Q("所有机器(机器数:3,当日总流量:1 G: 0M:0 K)"));
  EXPECT_EQ(Machine(40), nullptr);  // deleted
  EXPECT_EQ(Machine(99), nullptr);  // its group is not listed

  CColumnTreeItem* ten = Machine(10);
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(ten->Text(0), Q("192.168.1.10[机器名 pc-ten][标记名 front desk][Mac 00:0C:29:AB:CD:0A]"));
  EXPECT_EQ(ten->GetImage(), kImageOffline);
  EXPECT_EQ(Machine(30)->GetImage(), kImageOnline);
  EXPECT_EQ(view.GetItemLevel(root), CMachineTreeView::kLevelRoot);
  EXPECT_EQ(view.GetItemLevel(ten), CMachineTreeView::kLevelMachine);
  EXPECT_EQ(view.GetItemLevel(nullptr), CMachineTreeView::kLevelNone);
  EXPECT_TRUE(view.GroupItem(0)->isExpanded());
  EXPECT_EQ(FindById<CColumnTreeCtrl>(&view, ids::IDC_MACHINE_TREE), &view.Tree());

  // The log views were rebuilt with the tree; the event link got the user id and connects.
  EXPECT_NE(WebTree().FindMachineByIp(Ip(30)), nullptr);
  EXPECT_EQ(doc.GetEventLink()->UserId(), 7u);
  ASSERT_FALSE(eventNet.wires.empty());
  EXPECT_TRUE(eventNet.Last().Alive());

  // Finds by name and mark ignore case.
  EXPECT_EQ(view.FindMachineItemByName(u"PC-Eleven"), Machine(11));
  // The mark was given as "front desk", so this finds the machine only if letter case does not
  // matter.
  EXPECT_EQ(view.FindMachineItemByMark(u"FRONT DESK"), ten);
  EXPECT_EQ(view.FindMachineItemByMac(MacOf(30).bytes), Machine(30));
  EXPECT_EQ(view.FindMachineItemByMac(Mac{}.bytes), nullptr);

  view.resize(420, 300);
  EXPECT_FALSE(SaveScreenshot(view, QStringLiteral("machine_tree")).isEmpty());
}

// Machine records from the server

TEST_F(MachineTreeViewTest, OnlineRecordsAddUpdateDeleteAndReviveMachines) {
  LoadDemo();
  auto online = [&](int last, int group, const char* name, int onlineFlag, int deleted = 0) {
    // ip/mac/bound ip/group/value/deleted/retired/name/mark, then traffic, time, clicks, online and the masks.
    const std::string line = IpText(last) + "/" + MacText(last) + "/" + IpText(last) + "/" + std::to_string(group) +
                             "/0/" + std::to_string(deleted) + "/0/" + name + "//100/2000/3/" +
                             std::to_string(onlineFlag) + "/0/0/0";
    FieldList fields;
    AddStringField("onlist", line, fields);
    Apply(MSG_ONLINE_LIST, fields);
  };

  // A new machine whose group has no item lands under group 0.
  online(50, 7, "newcomer", 1);
  ASSERT_NE(Machine(50), nullptr);
  EXPECT_EQ(GroupShown(50), 0);
  // The record keeps the group the server named, although the item is shown under group 0. Code
  // that needs the server's group has to read the record and not the item's parent.
  EXPECT_EQ(Store().FindMachineByIp(Ip(50))->m_nGroup, 7);
  EXPECT_EQ(RootText(), Q("所有机器(机器数:4,当日总流量:0 G: 0M:0 K)"));
  EXPECT_NE(WebTree().FindMachineByIp(Ip(50)), nullptr);

  // Only the online flag changes: the image swaps, the text stays.
  const QString text = Machine(11)->Text(0);
  online(11, 0, "pc-eleven", 1);
  EXPECT_EQ(Machine(11)->GetImage(), kImageOnline);
  EXPECT_EQ(Machine(11)->Text(0), text);

  // The deleted flag removes the item and lowers the count; the root follows at its next update.
  const int32_t count = Store().GetMachineCount();
  online(11, 0, "pc-eleven", 0, 1);
  EXPECT_EQ(Machine(11), nullptr);
  EXPECT_EQ(WebTree().FindMachineByIp(Ip(11)), nullptr);
  EXPECT_EQ(Store().GetMachineCount(), count - 1);
  // The record stays in the store with its deleted flag set, which is what lets a later report
  // bring the machine back.
  EXPECT_EQ(Store().FindMachineByIp(Ip(11))->m_nDeleted, 1);
  // The same removal a second time must not lower the count again.
  online(11, 0, "pc-eleven", 0, 1);
  EXPECT_EQ(Store().GetMachineCount(), count - 1);

  // Reported again, it comes back and is counted.
  online(11, 5, "pc-eleven", 1);
  ASSERT_NE(Machine(11), nullptr);
  EXPECT_EQ(GroupShown(11), 5);
  EXPECT_EQ(Store().GetMachineCount(), count);
  EXPECT_EQ(Store().FindMachineByIp(Ip(11))->m_pGroupRule, Store().GetGroupRule(5));
  // The four items are now machines 10, 11, 30 and 50.
  EXPECT_EQ(RootText(), Q("所有机器(机器数:4,当日总流量:0 G: 0M:0 K)"));

  // A removed record for a machine the store does not hold is ignored.
  online(77, 0, "never", 0, 1);
  EXPECT_EQ(Store().FindMachineByIp(Ip(77)), nullptr);
}

TEST_F(MachineTreeViewTest, MachineInformationTakesOnlyTheFieldsItCarries) {
  CMachineItem& held = AddMachine(10, 3, "pc-ten", "boss", 1);
  // The mark, bound address, online flag and masks get values that differ from their defaults,
  // because the reply below leaves them out and a reset would otherwise go unseen.
  held.m_dwBoundIp = Ip(200);
  held.GetOwnRule().m_nSwitchMask = 0x55;
  held.GetOwnRule().m_nBackupMask = 0x66;
  view.OnLoggedIn();

  FieldList fields;
  AddStringField("ip", IpText(10), fields);
  AddStringField("mac", MacText(10), fields);
  // The host name is cut at its first dot, so renamed.corp.example is stored and shown as
  // "renamed".
  AddStringField("host", "renamed.corp.example", fields);
  AddStringField("gid", "3", fields);
  Apply(MSG_MACHINE_INFO, fields);

  const CMachineItem* after = Store().FindMachineByIp(Ip(10));
  // The record is updated in place: pointers to it held elsewhere stay valid and see the new
  // values.
  ASSERT_EQ(after, &held);
  EXPECT_EQ(after->GetMachineName(), "renamed");
  EXPECT_EQ(after->GetMarkName(), "boss");
  EXPECT_EQ(after->m_dwBoundIp, Ip(200));
  EXPECT_EQ(after->m_nOnline, 1);
  EXPECT_EQ(after->GetOwnRule().m_nSwitchMask, 0x55);
  EXPECT_EQ(after->GetOwnRule().m_nBackupMask, 0x66);
  EXPECT_EQ(Machine(10)->Text(0), Q("192.168.1.10[机器名 renamed][标记名 boss][Mac 00:0C:29:AB:CD:0A]"));
  EXPECT_EQ(Machine(10)->GetImage(), kImageOnline);

  // A new MAC is indexed by the store and the tree.
  FieldList newMac;
  AddStringField("ip", IpText(10), newMac);
  AddStringField("mac", MacText(66), newMac);
  Apply(MSG_MACHINE_INFO, newMac);
  EXPECT_EQ(Store().FindMachineByMac(MacOf(66).bytes), &held);
  // The old MAC must stop finding the machine. An index entry left behind would give this record
  // to whichever machine reports that MAC next.
  EXPECT_EQ(Store().FindMachineByMac(MacOf(10).bytes), nullptr);
  EXPECT_EQ(view.FindMachineItemByMac(MacOf(66).bytes), Machine(10));
  EXPECT_EQ(held.GetMachineName(), "renamed");
}

TEST_F(MachineTreeViewTest, AMachineAddedAtADeletedMachinesAddressHasNoneOfItsRules) {
  LoadDemo();
  CMachineItem& gone = *Store().FindMachineByIp(Ip(40));
  ASSERT_EQ(gone.m_nDeleted, 1);
  // The deleted record is given rules of its own so that anything carried over to the new machine
  // shows up in the checks.
  gone.GetOwnRule().m_nSwitchMask = 0x55;
  gone.GetOwnRule().GetBandWidth().GetSlot(0).m_nEnabled = 1;
  const std::shared_ptr<CMachineItem> sharing = std::make_shared<CMachineItem>(&Store());
  sharing->Assign(Ip(41), gone);  // a record that took the deleted one over keeps its rules

  FieldList added;
  AddStringField("ip", IpText(40), added);
  AddStringField("mac", MacText(40), added);
  AddStringField("host", "newcomer", added);
  AddStringField("gid", "3", added);
  Apply(MSG_MACHINE_INFO, added);
  ASSERT_NE(Machine(40), nullptr);
  // Looked up by address again, so the checks do not depend on whether the store reused the old
  // record object.
  const CRule& fresh = Store().FindMachineByIp(Ip(40))->GetOwnRule();
  EXPECT_EQ(fresh.m_nSwitchMask, 0);
  // A new machine's backup mask starts at its own default and not at zero, unlike that of a new
  // group.
  EXPECT_EQ(fresh.m_nBackupMask, CRule::kMachineBackupMask);
  EXPECT_EQ(fresh.GetBandWidth().GetSlot(0).m_nEnabled, 0);
  // The new machine has to get a fresh rule object. Clearing the old one in place would also wipe
  // the rules of the record that took it over.
  EXPECT_EQ(sharing->GetOwnRule().m_nSwitchMask, 0x55);
}

TEST_F(MachineTreeViewTest, AGroupChangeFromTheServerMovesTheItem) {
  LoadDemo();
  // Address and group are the only fields, so the mark checked below must come from the record as
  // it was.
  FieldList info;
  AddStringField("ip", IpText(10), info);
  AddStringField("gid", "5", info);
  Apply(MSG_MACHINE_INFO, info);
  EXPECT_EQ(GroupShown(10), 5);
  CMachineItem* record = Store().FindMachineByIp(Ip(10));
  EXPECT_EQ(record->m_nGroup, 5);
  // The group number and the group rule pointer have to change together; otherwise the machine
  // would show one group and follow the rules of another.
  EXPECT_EQ(record->m_pGroupRule, Store().GetGroupRule(5));
  EXPECT_EQ(record->GetMarkName(), "front desk");
  CColumnTreeItem* inWeb = WebTree().FindMachineByIp(Ip(10));
  ASSERT_NE(inWeb, nullptr);
  EXPECT_EQ(inWeb->parent(), WebTree().FindGroupItem(5));

  // A whole record of the online list that names a group without an item: the item goes to group 0 while the
  // record keeps the server's group.
  FieldList online;
  AddStringField("onlist",
                 IpText(10) + "/" + MacText(10) + "/" + IpText(10) + "/42/0/0/0/pc-ten/front desk/0/0/0/1/0/0/0",
                 online);
  Apply(MSG_ONLINE_UPDATE, online);
  EXPECT_EQ(GroupShown(10), 0);
  EXPECT_EQ(record->m_nGroup, 42);
  EXPECT_EQ(record->m_pGroupRule, Store().GetGroupRule(42));
  // The count is still three, so the item was moved and not added a second time.
  EXPECT_EQ(view.CountMachineItems(), 3);
}

TEST_F(MachineTreeViewTest, MachineListKeepsOneItemPerMachine) {
  LoadDemo();
  CMachineItem& again = AddMachine(10, 3, "pc-ten-2");
  // The tree already has an item for this address under group 0. Inserting again leaves one item,
  // now under group 3 and with the new record's text, so callers need not remove the old item
  // first.
  view.InsertMachineItem(again, 3);
  EXPECT_EQ(view.CountMachineItems(), 3);
  EXPECT_EQ(GroupShown(10), 3);
  EXPECT_EQ(Machine(10)->Text(0), Q("192.168.1.10[机器名 pc-ten-2][标记名 ][Mac 00:0C:29:AB:CD:0A]"));
}

// Groups

TEST_F(MachineTreeViewTest, GroupsComeAndGoWithTheServersReplies) {
  LoadDemo();
  FieldList added;
  AddStringField("gname", Ansi("研发部"), added);
  AddStringField("gid", "12", added);
  Apply(MSG_GROUP_ADDED, added);
  CColumnTreeItem* item = view.GroupItem(12);
  ASSERT_NE(item, nullptr);
  // A new group goes to the end of the root's children.
  EXPECT_EQ(item, view.RootItem()->child(view.RootItem()->childCount() - 1));
  EXPECT_EQ(item->Text(0), Q("研发部"));
  EXPECT_EQ(Store().GetGroupRule(12)->m_nUsed, 1);
  EXPECT_NE(WebTree().FindGroupItem(12), nullptr);
  bool listed = false;
  // The trailing space in the prefix matters: without it a line for group 120 would also count as
  // group 12.
  for (const std::string& line : adminStore.settings.m_GroupList) listed |= line.rfind("12 ", 0) == 0;
  EXPECT_TRUE(listed);

  // The same group again keeps one item.
  Apply(MSG_GROUP_ADDED, added);
  // The four are groups 0, 3, 5 and 12.
  EXPECT_EQ(view.RootItem()->childCount(), 4);

  // Deleting group 3 moves its machine to group 0; group 0 cannot go.
  FieldList deleted;
  // Group 3 still has machine 30 in it, so the deletion has to find the machine a new home in the
  // tree and in its record before the group disappears.
  AddStringField("gid", "3", deleted);
  Apply(MSG_GROUP_DELETED, deleted);
  EXPECT_EQ(view.GroupItem(3), nullptr);
  EXPECT_EQ(GroupShown(30), 0);
  EXPECT_EQ(Store().FindMachineByIp(Ip(30))->m_nGroup, 0);
  EXPECT_EQ(Store().GetGroupRule(3)->m_nUsed, 0);
  EXPECT_EQ(WebTree().FindGroupItem(3), nullptr);
  // Called on the view directly with group 0. It must stay, since it takes in the machines of
  // deleted groups and of groups without an item.
  view.OnGroupDeleted(0);
  EXPECT_NE(view.GroupItem(0), nullptr);
}

TEST_F(MachineTreeViewTest, AGroupAddedAtADeletedGroupsIndexHasNoneOfItsRules) {
  LoadDemo();
  // Sets an advanced rule, both masks, a filter word and a bandwidth slot, because each is held
  // separately and a reset could miss one of them.
  auto giveRules = [&](CMachineGroup& group, const char* ruleName) {
    auto rule = std::make_unique<CAdvRule>(&Store());
    rule->m_strName = ruleName;
    group.GetAdvRules()->Add(std::move(rule));
    group.m_nSwitchMask = 0x55;
    group.m_nBackupMask = 0x0F;
    group.GetContentFilters()->GetCategory(7).words.Add("secret");
    group.GetBandWidth().GetSlot(0).m_nEnabled = 1;
  };
  // The same reference is used after the group is deleted and added again: GetGroupRule gives one
  // object per index, and the name and rules in it change.
  CMachineGroup& sales = *Store().GetGroupRule(3);
  giveRules(sales, "old");
  FieldList deleted;
  AddStringField("gid", "3", deleted);
  Apply(MSG_GROUP_DELETED, deleted);
  FieldList added;
  AddStringField("gname", Ansi("新组"), added);
  AddStringField("gid", "3", added);
  Apply(MSG_GROUP_ADDED, added);
  ASSERT_NE(view.GroupItem(3), nullptr);
  EXPECT_EQ(sales.GetAdvRules()->Count(), 0u);
  EXPECT_EQ(sales.m_nSwitchMask, 0);
  // For a group the backup mask goes back to zero, whereas a new machine gets kMachineBackupMask.
  EXPECT_EQ(sales.m_nBackupMask, 0);
  EXPECT_FALSE(sales.GetContentFilters()->GetCategory(7).words.Contains("secret"));
  EXPECT_EQ(sales.GetBandWidth().GetSlot(0).m_nEnabled, 0);

  // A group in use that the group list names without an item keeps the rules it was loaded with.
  CMachineGroup& office = *Store().GetGroupRule(7);
  // Marked as in use after the tree was built, so the group has rules in the store but no item
  // yet, as the next reply requires.
  office.m_nUsed = 1;
  office.SetName("office");
  giveRules(office, "kept");
  FieldList list;
  // 85 is 0x55, the switch mask that giveRules set. The backup mask 0x0F does not appear in this
  // line, so it can only survive if the group is not reset.
  AddStringField("glist", "7/1/85/0/0/0/office", list);
  Apply(MSG_GROUP_LIST, list);
  ASSERT_NE(view.GroupItem(7), nullptr);
  // A missing item alone must not lead to a reset, or a group list arriving after loading would
  // wipe rules the server still holds.
  EXPECT_NE(office.GetAdvRules()->FindByName("kept"), nullptr);
  EXPECT_TRUE(office.GetContentFilters()->GetCategory(7).words.Contains("secret"));
  EXPECT_EQ(office.m_nBackupMask, 0x0F);
}

// The user's changes

TEST_F(MachineTreeViewTest, RenamingAGroupSendsTheNameCutAtACharacterBoundary) {
  LoadDemo();
  ASSERT_TRUE(view.RenameGroup(3, Q("市场部")));
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, MSG_RENAME_GROUP);
  EXPECT_EQ(Field(sent[0], "gid"), "3");
  EXPECT_EQ(Field(sent[0], "gname"), Ansi("市场部"));
  EXPECT_EQ(view.GroupItem(3)->Text(0), Q("市场部"));
  // The store keeps code page bytes, and the tree shows the same name converted back to Unicode.
  EXPECT_EQ(Store().GetGroupRule(3)->GetName(), Ansi("市场部"));
  EXPECT_EQ(WebTree().FindGroupItem(3)->Text(0), Q("市场部"));

  // "ab" and 32 two-byte characters: 66 bytes; 63 would split the 31st character, so 62 are kept.
  const QString longName = QStringLiteral("ab") + QString(32, QChar(0x90E8));
  ASSERT_TRUE(view.RenameGroup(3, longName));
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  // The first 32 characters are "ab" and 30 two-byte ones, 2 + 60 = 62 bytes. The packet, the
  // store and the label must agree on this same cut, or the console would show a name the server
  // does not have.
  const std::string cut = ToAnsi(longName.left(32).toStdU16String());
  EXPECT_EQ(cut.size(), 62u);
  EXPECT_EQ(Field(sent[0], "gname"), cut);
  EXPECT_EQ(Store().GetGroupRule(3)->GetName(), cut);
  EXPECT_EQ(view.GroupItem(3)->Text(0), longName.left(32));
}

TEST_F(MachineTreeViewTest, RefusedRenamesSendNothingAndKeepTheLabel) {
  LoadDemo();
  const QString label = view.GroupItem(3)->Text(0);
  EXPECT_FALSE(view.RenameGroup(3, QString()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].startsWith(Q("错误:名字不能为空")));

  // This refusal adds no box: the list has one entry from the empty name and reaches two only with
  // the link message below.
  Store().GetPurView()->m_nOPGid = 5;  // may manage group 5 only
  EXPECT_FALSE(view.RenameGroup(3, Q("x")));
  // Restored so that the next refusal can only come from the link state.
  Store().GetPurView()->m_nOPGid = -1;

  // A connected link is not enough; without the login the user gets the same message as for a lost
  // connection.
  Link().SetState(CServerLink::kConnected);  // not logged in
  EXPECT_FALSE(view.RenameGroup(3, Q("x")));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], Q("和服务器的连接断开,请重新连接到服务器!"));
  // Read once at the end, so it covers all three refusals.
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(view.GroupItem(3)->Text(0), label);
  EXPECT_EQ(Store().GetGroupRule(3)->GetName(), Ansi("销售部3"));
}

TEST_F(MachineTreeViewTest, EditingAGroupLabelRenamesItAfterTheEditorCloses) {
  LoadDemo();
  view.show();
  // BeginRenameGroup takes no group and works on the current item, so the selection has to be made
  // first.
  view.Tree().setCurrentItem(view.GroupItem(5));
  view.BeginRenameGroup();
  auto* editor = view.Tree().findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(Q("新名字"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The new label appears only after the event loop has run, so the test waits up to two seconds
  // and does not check right after the key press.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.GroupItem(5)->Text(0) == Q("新名字"); }, 2000));
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, MSG_RENAME_GROUP);
}

TEST_F(MachineTreeViewTest, MovingAMachineSendsTheRequestAndMovesItemAndRecord) {
  LoadDemo();
  AddMachine(31, 3, "alpha");
  // The tree was built before machine 31 was added, so it needs an item of its own. With it the
  // group holds .30 and .31, which makes the sorted position of .10 visible.
  view.InsertMachineItem(*Store().FindMachineByIp(Ip(31)), 3);
  ASSERT_TRUE(view.MoveMachine(Machine(10), 0, 3));
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, MSG_MOVE_MACHINE);
  EXPECT_EQ(Field(sent[0], "ip"), "192.168.1.10");
  EXPECT_EQ(Field(sent[0], "mac"), "00:0C:29:AB:CD:0A");
  EXPECT_EQ(Field(sent[0], "fgid"), "0");
  EXPECT_EQ(Field(sent[0], "tgid"), "3");
  EXPECT_EQ(GroupShown(10), 3);
  // Placed in label order among the group's machines: .10 before .30 and .31.
  EXPECT_EQ(view.GroupItem(3)->child(0), Machine(10));
  const CMachineItem* record = Store().FindMachineByIp(Ip(10));
  EXPECT_EQ(record->m_nGroup, 3);
  EXPECT_EQ(record->m_pGroupRule, Store().GetGroupRule(3));
  EXPECT_EQ(WebTree().FindMachineByIp(Ip(10))->parent(), WebTree().FindGroupItem(3));

  // Without the right on the target group: box 143, nothing sent.
  Store().GetPurView()->m_nOPGid = 3;
  EXPECT_FALSE(view.MoveMachine(Machine(10), 3, 5));
  EXPECT_EQ(boxes.back(), Q("错误:您的用户权限不够!\r\n请使用Admin登陆,或者与您的系统管理员联系."));
  EXPECT_TRUE(Sent().empty());
  // A refused move leaves the item where the earlier, accepted move had put it.
  EXPECT_EQ(GroupShown(10), 3);
}

TEST_F(MachineTreeViewTest, DropsMoveOnlyOntoAnotherGroup) {
  LoadDemo();
  // Onto the root, or onto a machine of its own group: nothing.
  EXPECT_FALSE(view.DropMachine(Machine(10), view.RootItem()));
  EXPECT_FALSE(view.DropMachine(Machine(10), Machine(11)));
  EXPECT_TRUE(Sent().empty());

  // Onto its own group item: the request with equal groups, the tree as it was.
  EXPECT_TRUE(view.DropMachine(Machine(10), view.GroupItem(0)));
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Field(sent[0], "fgid"), "0");
  EXPECT_EQ(Field(sent[0], "tgid"), "0");
  EXPECT_EQ(GroupShown(10), 0);

  // Onto a machine of another group: into that group.
  EXPECT_TRUE(view.DropMachine(Machine(10), Machine(30)));
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Field(sent[0], "tgid"), "3");
  EXPECT_EQ(GroupShown(10), 3);
}

TEST_F(MachineTreeViewTest, DraggingWithTheMouseMovesTheMachine) {
  LoadDemo();
  view.resize(500, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QWidget* port = view.Tree().viewport();
  const QPoint from = view.Tree().visualItemRect(Machine(11)).center();
  QTest::mousePress(port, Qt::LeftButton, {}, from);
  // The drag collapses the groups, so the target is found after the first move.
  QMouseEvent start(QEvent::MouseMove, from + QPoint(0, 30), port->mapToGlobal(from + QPoint(0, 30)), Qt::NoButton,
                    Qt::LeftButton, {});
  QApplication::sendEvent(port, &start);
  const QPoint to = view.Tree().visualItemRect(view.GroupItem(5)).center();
  QMouseEvent over(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(port, &over);
  // The release performs the drop at once, so the group can be checked on the next line without
  // waiting.
  QTest::mouseRelease(port, Qt::LeftButton, {}, to);
  EXPECT_EQ(GroupShown(11), 5);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Field(sent[0], "ip"), "192.168.1.11");
  EXPECT_EQ(Field(sent[0], "tgid"), "5");
}

TEST_F(MachineTreeViewTest, DeletingAMachineAsksSendsAndRemovesIt) {
  LoadDemo();
  // The first attempt is answered with No and has to leave the item, the store and the wire
  // untouched.
  answer = QMessageBox::No;
  EXPECT_FALSE(view.DeleteMachine(Machine(10)));
  EXPECT_NE(Machine(10), nullptr);
  EXPECT_TRUE(Sent().empty());

  answer = QMessageBox::Yes;
  const int32_t count = Store().GetMachineCount();
  ASSERT_TRUE(view.DeleteMachine(Machine(10)));
  // One question for each attempt, the refused one and the accepted one.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[1].startsWith(Q("你确定删除这个IP吗?")));
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, MSG_DELETE_MACHINE);
  EXPECT_EQ(Field(sent[0], "ip"), "192.168.1.10");
  EXPECT_EQ(Field(sent[0], "mac"), "00:0C:29:AB:CD:0A");
  EXPECT_EQ(Machine(10), nullptr);
  EXPECT_EQ(WebTree().FindMachineByIp(Ip(10)), nullptr);
  EXPECT_EQ(Store().FindMachineByIp(Ip(10))->m_nDeleted, 1);
  EXPECT_EQ(Store().GetMachineCount(), count - 1);
  // Deleting from the console refreshes the root text right away, here from three machines to two.
  EXPECT_EQ(RootText(), Q("所有机器(机器数:2,当日总流量:0 G: 0M:0 K)"));
}

TEST_F(MachineTreeViewTest, ChangesWhileTheLinkIsDownSayThatNothingWasSent) {
  LoadDemo();
  doc.GetServerLink()->SetState(CServerLink::kDisconnected);
  const QString linkDown = Q("和服务器的连接断开,请重新连接到服务器!");
  // The answer is still Yes here, so a question asked before the link check would be accepted and
  // would show up as an extra box.
  EXPECT_FALSE(view.DeleteMachine(Machine(10)));
  EXPECT_FALSE(view.MoveMachine(Machine(10), 0, 3));
  EXPECT_FALSE(view.RenameGroup(3, Q("x")));
  EXPECT_EQ(boxes, (std::vector<QString>{linkDown, linkDown, linkDown}));  // no question was asked
  EXPECT_TRUE(Sent().empty());
  // The tree and the records have to stay as they are too: a change made here without a request
  // would leave the console out of step with the server.
  EXPECT_EQ(GroupShown(10), 0);
  EXPECT_EQ(Store().FindMachineByIp(Ip(10))->m_nDeleted, 0);
  EXPECT_EQ(Store().FindMachineByIp(Ip(10))->m_nGroup, 0);
}

TEST_F(MachineTreeViewTest, MachineCommandsDropAnItemWhoseRecordIsGone) {
  LoadDemo();
  // A machine item whose address the store no longer holds.
  CMachineItem stray(&Store());
  stray.m_dwIp = Ip(88);
  view.InsertMachineItem(stray, 0);
  ASSERT_NE(Machine(88), nullptr);
  // The command returns false but still cleans up the item. It looks for the record before asking,
  // so no box appears.
  EXPECT_FALSE(view.DeleteMachine(Machine(88)));
  EXPECT_EQ(Machine(88), nullptr);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MachineTreeViewTest, MovingAnAddressRangeTakesEveryMachineOfOtherGroupsInside) {
  LoadDemo();
  // The range is given in host byte order, where neighbouring addresses are neighbouring numbers:
  // 0xC0A8010A to 0xC0A8011E. Both ends belong to it, since machines 10 and 30 move as well.
  view.MoveIpRangeToGroup(ntohl(Ip(10)), ntohl(Ip(30)), 5);
  EXPECT_EQ(GroupShown(10), 5);
  EXPECT_EQ(GroupShown(11), 5);
  EXPECT_EQ(GroupShown(30), 5);
  EXPECT_EQ(Store().FindMachineByIp(Ip(30))->m_nGroup, 5);
  EXPECT_TRUE(Sent().empty());  // the add-machine dialog sends its own request
}

TEST_F(MachineTreeViewTest, SortingOrdersTheSelectedGroupOrEveryGroup) {
  // Added in the order 12, 10, 11, which matches none of the sorted orders expected below.
  AddMachine(12, 0, "zeta");
  AddMachine(10, 0, "Alpha", "", 0);
  AddMachine(11, 0, "mid", "", 1);
  view.OnLoggedIn();
  // Lists the last number of each address in group 0 from top to bottom. After ntohl that number
  // is in the low byte, so the mask 0xFF picks it out.
  auto order = [&] {
    std::vector<int> lasts;
    for (int i = 0; i < view.GroupItem(0)->childCount(); ++i) {
      lasts.push_back(static_cast<int>(ntohl(CColumnTreeCtrl::ItemOf(view.GroupItem(0)->child(i))->GetIp()) & 0xFF));
    }
    return lasts;
  };
  // With the root selected every group is sorted; with a group selected, that group.
  view.Tree().setCurrentItem(view.RootItem());
  view.SortMachines(CMachineCompare::kByName);
  EXPECT_EQ(order(), (std::vector<int>{10, 11, 12}));
  view.Tree().setCurrentItem(view.GroupItem(0));
  view.SortMachines(CMachineCompare::kByOnline);
  // Machine 11 is the only one online. The other two are equal in this mode, so just the first
  // place is checked.
  EXPECT_EQ(order().front(), 11);
  view.Tree().setCurrentItem(Machine(12));
  view.SortMachines(CMachineCompare::kByAddress);  // a selected machine sorts nothing
  // Sorting by address would have put 10 first. The order stays, yet the chosen mode is
  // remembered, as the next line shows.
  EXPECT_EQ(order().front(), 11);
  EXPECT_EQ(view.GetSortMode(), CMachineCompare::kByAddress);
}

TEST_F(MachineTreeViewTest, TipsShowTheFiguresOfEachLevel) {
  LoadDemo();
  // The figures are set after the tree was built, so the tips must read the rules when asked.
  // Traffic is in bytes and online time in milliseconds.
  Store().GetGlobalRule()->m_stats.m_nTraffic = 3 * 1048576;
  Store().GetGlobalRule()->m_stats.m_nOnlineTime = 3723000;  // 1 h 2 min 3 s
  CMachineItem* record = Store().FindMachineByIp(Ip(30));
  record->GetOwnRule().m_stats.m_nTraffic = 2048;
  record->GetOwnRule().m_stats.m_nOnlineTime = 2000;
  // The rate is traffic over whole seconds, rounded down: 3145728 bytes in 3723 s give 844 B/s,
  // which is 0 KB/s.
  EXPECT_EQ(view.ItemTipText(view.RootItem()),
            Q("点右键修改全局规则、发送消息、内网管理、添加组,或查找机器\n所有机器\n流量:0 G: 3M:0 K\n"
              "在线时间:1小时:02分钟:03秒\n在线流速:844(B/s),0(KB/s)"));
  EXPECT_TRUE(view.ItemTipText(view.GroupItem(3))
                  .startsWith(Q("点右键修改组规则、发送消息、内网管理、查找机器、移动、添加机器\n销售部3\n")));
  // 2048 bytes in 2000 ms give 1024 B/s, exactly 1 KB/s.
  EXPECT_EQ(view.ItemTipText(Machine(30)),
            Q("点右键设置这个机器的控制规则、发送消息、内网管理、修改机器信息\n192.168.1.30\n流量:0 G: 0M:2 K\n"
              "在线时间:0小时:00分钟:02秒\n在线流速:1024(B/s),1(KB/s)"));
  EXPECT_TRUE(view.ItemTipText(nullptr).isEmpty());
}

// Export

TEST_F(MachineTreeViewTest, ExportWritesTheTreeAsIndentedCodePageLines) {
  LoadDemo();
  QString proposed, filter, suffix;
  const QString path = QString::fromStdString(folder / "out.txt");
  // Stands in for the save dialog, keeps what the view proposed and returns a path different from
  // the proposal, so the export has to use the answer.
  view.SetSavePathPicker([&](QWidget*, const QString& p, const QString& f, const QString& s) {
    proposed = p;
    filter = f;
    suffix = s;
    return path;
  });
  ASSERT_TRUE(view.ExportTree());
  EXPECT_EQ(proposed, QString::fromStdString(folder / "ipmac.txt"));
  EXPECT_EQ(filter, Q("分组 文件 (*.txt)"));
  EXPECT_EQ(suffix, Q("arr"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string bytes = file.readAll().toStdString();
  const std::string expected =
      ToAnsi(u"所有机器(机器数:3,当日总流量:0 G: 0M:0 K)") + "\r\n" + "  " + Ansi("默认组0") + "\r\n" + "    " +
      Ansi("192.168.1.10[机器名 pc-ten][标记名 front desk][Mac 00:0C:29:AB:CD:0A]") + "\r\n" + "    " +
      Ansi("192.168.1.11[机器名 pc-eleven][标记名 ][Mac 00:0C:29:AB:CD:0B]") + "\r\n" + "  " + Ansi("销售部3") +
      "\r\n" + "    " + Ansi("192.168.1.30[机器名 sales-one][标记名 ][Mac 00:0C:29:AB:CD:1E]") + "\r\n" + "  " +
      Ansi("销售部5") + "\r\n";
  // Machines of a group follow the store's order; compare the sets of lines of group 0.
  EXPECT_EQ(bytes.size(), expected.size());
  // The first two spaces begin the indent of the first group, so this part is the root line with
  // its line end.
  EXPECT_EQ(bytes.substr(0, bytes.find("  ")), expected.substr(0, expected.find("  ")));
  EXPECT_NE(bytes.find(Ansi("192.168.1.11[机器名 pc-eleven]")), std::string::npos);
  // From group 3 on no group has more than one machine, so the order is fixed and the rest must
  // match byte for byte.
  EXPECT_EQ(bytes.substr(bytes.find("  " + Ansi("销售部3"))), expected.substr(expected.find("  " + Ansi("销售部3"))));

  // Cancel writes nothing; an unwritable path fails.
  view.SetSavePathPicker([](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
  EXPECT_FALSE(view.ExportTree());
  EXPECT_FALSE(view.ExportTreeTo(QString::fromStdString(folder / "missing/dir/x.txt")));

  // A FIFO at the chosen path is replaced by the file, not opened and waited on.
  const std::string pipe = folder / "pipe.txt";
  FifoTrap trap(pipe);
  ASSERT_TRUE(trap.Made());
  EXPECT_TRUE(view.ExportTreeTo(QString::fromStdString(pipe)));
  // Release reports whether something had opened the pipe. Opening a FIFO for writing blocks until
  // a reader comes, which would freeze the console.
  EXPECT_FALSE(trap.Release()) << "the export waited on the FIFO";
  EXPECT_TRUE(std::filesystem::is_regular_file(pipe));

  // A link at the chosen path is replaced by the file, as the accounts' export replaces it; what it pointed to
  // stays as it was.
  const std::string elsewhere = folder / "elsewhere.txt";
  std::ofstream(elsewhere) << "kept";
  const std::string link = folder / "link.txt";
  std::filesystem::create_symlink(elsewhere, link);
  EXPECT_TRUE(view.ExportTreeTo(QString::fromStdString(link)));
  // Checked before the size, because file_size follows links and could not tell a replaced link
  // from one that was written through.
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::file_size(link), bytes.size());
  // The four bytes are the word "kept"; an export written through the link would have changed
  // them.
  EXPECT_EQ(std::filesystem::file_size(elsewhere), 4u);
}

// Polls

TEST_F(MachineTreeViewTest, PollTimersTakeTheirPeriodsAndAskOnlyWhenLoggedIn) {
  LoadDemo();
  // Started by the dispatcher after the idle ranges.
  Apply(MSG_IDLE_RANGES, {});
  EXPECT_EQ(view.TimerPeriod(ids::IDT_ONLINE_LIST), 120000);
  EXPECT_EQ(view.TimerPeriod(ids::IDT_GROUP_LIST), 60000);

  view.OnTimer(ids::IDT_ONLINE_LIST);
  // The online poll slows down as the tree grows: 15 s for an empty tree, 45 s for three machines.
  // The group poll stays at 60 s.
  EXPECT_EQ(view.TimerPeriod(ids::IDT_ONLINE_LIST), 45000);  // three machine items
  view.OnTimer(ids::IDT_GROUP_LIST);
  EXPECT_EQ(view.TimerPeriod(ids::IDT_GROUP_LIST), 60000);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header.m_dwType, MSG_GET_ONLINE_LIST);
  EXPECT_EQ(sent[1].header.m_dwType, MSG_GET_GROUP_LIST);

  // Logged out: timer 100 still takes its period, timer 101 keeps its last one, nothing is asked.
  view.SetTimer(ids::IDT_GROUP_LIST, 2200);
  Link().SetState(CServerLink::kConnected);
  view.OnTimer(ids::IDT_ONLINE_LIST);
  view.OnTimer(ids::IDT_GROUP_LIST);
  EXPECT_EQ(view.TimerPeriod(ids::IDT_ONLINE_LIST), 45000);
  EXPECT_EQ(view.TimerPeriod(ids::IDT_GROUP_LIST), 2200);
  EXPECT_TRUE(Sent().empty());
}

// New login

TEST_F(MachineTreeViewTest, ANewLoginEmptiesTheTreeAndTheStoreBeforeTheDialog) {
  LoadDemo();
  // Both timers are running beforehand, so the -1 read later means that the new login stopped
  // them.
  view.SetTimer(ids::IDT_ONLINE_LIST, 1000);
  view.SetTimer(ids::IDT_GROUP_LIST, 1000);
  // The dialog callback records what the view and the store hold when it opens. The starting
  // values, -1 and the existing root, would fail the checks if the callback never ran or ran
  // before the clearing.
  int machinesAtDialog = -1;
  CColumnTreeItem* rootAtDialog = view.RootItem();
  view.SetLoginDialog([&](QWidget*) {
    ++loginDialogs;
    machinesAtDialog = Store().GetMachineCount();
    rootAtDialog = view.RootItem();
    return false;
  });
  const size_t wires = commandNet.wires.size();
  EXPECT_FALSE(view.ConnectToServer());
  EXPECT_EQ(loginDialogs, 1);
  EXPECT_EQ(machinesAtDialog, 0);
  EXPECT_EQ(rootAtDialog, nullptr);
  EXPECT_EQ(WebTree().GetRootItem(), nullptr);
  EXPECT_EQ(view.TimerPeriod(ids::IDT_ONLINE_LIST), -1);
  EXPECT_EQ(view.TimerPeriod(ids::IDT_GROUP_LIST), -1);
  EXPECT_EQ(commandNet.wires.size(), wires);  // Cancel: no new connect
  // The old connection is closed even though the dialog was cancelled, so the user stays
  // disconnected until the next login.
  EXPECT_FALSE(commandNet.Last().Alive());

  // OK: the settings' user goes out on a new connection.
  view.SetLoginDialog([&](QWidget*) {
    // The callback changes the settings object that was given to Start, as the dialog does, and
    // the connect that follows takes the user from it.
    settings.strUserName = u"second";
    return true;
  });
  EXPECT_TRUE(view.ConnectToServer());
  // Exactly one more connection was opened; the closed one is not used again.
  ASSERT_EQ(commandNet.wires.size(), wires + 1);
  commandNet.Last().Connect();
  const auto sent = DecodeAll(commandNet.Last().written);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, MSG_LOGIN);
}

TEST_F(MachineTreeViewTest, AGivenUpConnectShowsBox317AndOpensTheLogin) {
  LoadDemo();
  // The dialog is cancelled, so no new connect follows and the number of dialogs counts just the
  // posted commands.
  loginAnswer = false;
  // Raised directly instead of letting the link run through its failed attempts.
  emit Link().connectGivenUp();
  EXPECT_EQ(loginDialogs, 0);  // queued: the socket's notification returns first
  ASSERT_TRUE(QTest::qWaitFor([&] { return loginDialogs == 1; }, 2000));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].startsWith(Q("连接服务程序失败,请按顺序检查程序\r\n 1.")));

  // A refused login posts the connect command the same way.
  view.PostConnectCommand();
  // The dialog opens from the event loop and not inside PostConnectCommand, so the test has to
  // wait for it here too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return loginDialogs == 2; }, 2000));
}

}  // namespace
