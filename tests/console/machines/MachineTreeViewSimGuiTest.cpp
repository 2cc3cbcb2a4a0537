// The machine tree view against the server stand-in over loopback: after the login chain the tree shows the
// server's groups and machines with the right root text; renames, moves and deletes reach the server and the
// tree follows its replies; a group change made on the server moves the item at the next online list.
#include <gtest/gtest.h>

#include <string>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "link/ServerLink.h"
#include "res/ids/MachineTreeIds.h"
#include "tests/support/SimLoginTest.h"

namespace {

constexpr int64_t kOneGigabyte = int64_t{1} << 30;

// What the server holds of one machine.
struct ServerMachine {
  uint32_t ip = 0;
  int32_t group = -1;
  bool deleted = false;
  std::string name;
};

class MachineTreeSimTest : public SimLoginTest {
 protected:
  // Every machine off line, so the day's traffic stays as set: one gigabyte in all.
  void PrepareData(CSimData& data) override {
    bool first = true;
    for (CMachineItem* machine : data.ActiveMachines()) {
      machine->m_nOnline = 0;
      machine->GetOwnRule().m_stats.m_nTraffic = first ? kOneGigabyte : 0;
      first = false;
    }
  }

  void SetUp() override {
    SimLoginTest::SetUp();
    ASSERT_GE(groups.size(), 3u);
    ASSERT_GE(machines.size(), 3u);
  }

  ServerMachine OnServer(uint32_t ip) {
    ServerMachine result;
    server->Server().WithData([&](CSimData& data) {
      const CMachineItem* machine = data.Store().FindMachineByIp(ip);
      if (!machine) return;
      result.ip = ip;
      result.group = machine->m_nGroup;
      result.deleted = machine->m_nDeleted != 0;
      result.name = machine->GetMachineName();
    });
    return result;
  }
  std::string GroupNameOnServer(int32_t group) {
    std::string name;
    server->Server().WithData([&](CSimData& data) { name = data.Store().GetGroupRule(group)->GetName(); });
    return name;
  }
  int32_t GroupShown(uint32_t ip) {
    CColumnTreeItem* item = view.FindMachineItemByIp(ip);
    return item ? view.GroupOfItem(item) : -2;
  }
};

TEST_F(MachineTreeSimTest, AfterLoginTheTreeShowsTheServersGroupsAndMachines) {
  CColumnTreeItem* root = view.RootItem();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount(), static_cast<int>(groups.size()));
  for (size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(view.GroupOfItem(root->child(static_cast<int>(i))), groups[i]);
    EXPECT_EQ(root->child(static_cast<int>(i))->text(0),
              QString::fromStdU16String(FromAnsi(GroupNameOnServer(groups[i]))));
  }
  for (uint32_t ip : machines) {
    const ServerMachine held = OnServer(ip);
    EXPECT_EQ(GroupShown(ip), held.group) << held.name;
    EXPECT_TRUE(view.FindMachineItemByIp(ip)->Text(0).contains(QString::fromStdU16String(FromAnsi(held.name))));
  }

  // The day's traffic arrives with the group list.
  view.OnTimer(ids::IDT_GROUP_LIST);
  const QString expected = QStringLiteral("所有机器(机器数:%1,当日总流量:1 G: 0M:0 K)").arg(machines.size());
  EXPECT_TRUE(QTest::qWaitFor([&] { return root->Text(0) == expected; }, kWaitMs)) << root->Text(0).toStdString();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(doc.GetServerLink()->GetState(), CServerLink::kLoggedIn);
}

TEST_F(MachineTreeSimTest, EditsReachTheServerAndTheTreeFollowsItsReplies) {
  const int32_t renamed = groups[1];
  const int32_t other = groups[2];
  const uint32_t moved = machines[0];
  const uint32_t removed = machines[1];
  const uint32_t movedByServer = machines[2];
  const int32_t movedTo = OnServer(moved).group == renamed ? other : renamed;
  const int32_t serverTarget = OnServer(movedByServer).group == other ? renamed : other;

  ASSERT_TRUE(view.RenameGroup(renamed, QStringLiteral("新名字")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return GroupNameOnServer(renamed) == ToAnsi(u"新名字"); }, kWaitMs));

  ASSERT_TRUE(view.MoveMachine(view.FindMachineItemByIp(moved), OnServer(moved).group, movedTo));
  EXPECT_TRUE(QTest::qWaitFor([&] { return OnServer(moved).group == movedTo; }, kWaitMs));
  EXPECT_EQ(GroupShown(moved), movedTo);

  ASSERT_TRUE(view.DeleteMachine(view.FindMachineItemByIp(removed)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return OnServer(removed).deleted; }, kWaitMs));
  EXPECT_EQ(view.FindMachineItemByIp(removed), nullptr);

  // A group change made on the server moves the item when the online list arrives; the console's own edits
  // stand as the server now has them.
  server->Server().WithData(
      [&](CSimData& data) { data.MoveMachine(*data.Store().FindMachineByIp(movedByServer), serverTarget); });
  view.OnTimer(ids::IDT_ONLINE_LIST);
  EXPECT_TRUE(QTest::qWaitFor([&] { return GroupShown(movedByServer) == serverTarget; }, kWaitMs));
  EXPECT_EQ(GroupShown(moved), movedTo);
  EXPECT_EQ(view.FindMachineItemByIp(removed), nullptr);
  EXPECT_EQ(view.GroupItem(renamed)->Text(0), QStringLiteral("新名字"));
  EXPECT_EQ(view.CountMachineItems(), static_cast<int>(machines.size()) - 1);
  ASSERT_EQ(boxes.size(), 1u);  // the delete question only
}

}  // namespace
