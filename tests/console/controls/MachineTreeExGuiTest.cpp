// The machine tree with check boxes: states up and down the tree, the checked machines, the permitted groups.
#include "console/controls/MachineTreeEx.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <memory>
#include <unordered_set>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MessageBox.h"
#include "res/ids/MachineTreeExIds.h"

namespace {

// Builds a store of nine machine records in four groups and checks what the tree makes of it:
// which groups and machines it lists, how check states spread, and what it collects as checked. A
// test fills the tree with one of the Rebuild or Fill calls, changes check states through the tree
// or simulated input, then reads items or collected addresses. Rights are set in the store before
// the tree is filled. Items are identified by key: a group's index or a machine's address. Ip()
// needs text that ParseIp() accepts.
uint32_t Ip(const char* text) { return *ParseIp(text); }

class MachineTreeExTest : public ::testing::Test {
 protected:
  // Six machines are listed: one in group 0, three in group 3, two in group 4. The deleted one,
  // the moved one and the one in group 99 must stay out of the tree. Group 3's addresses go in as
  // .3, .1, .2, so an ordered list can't come from the order of adding. Group 0 isn't marked as
  // used here, yet the tests expect it in the tree.
  void SetUp() override {
    for (int g : {3, 4, 99}) manager.GetGroupRule(g)->m_nUsed = 1;
    Add("10.0.0.1", 0, "pc-0a", 1);
    Add("10.0.3.3", 3, "pc-3c", 2);
    Add("10.0.3.1", 3, "pc-3a", 3, "front desk");
    Add("10.0.3.2", 3, "PC-3B", 4);
    Add("10.0.3.9", 3, "gone", 5)->m_nDeleted = 1;
    Add("10.0.3.8", 3, "moved", 6)->m_nRetired = 1;
    Add("10.0.4.1", 4, "pc-4a", 7);
    Add("10.0.4.2", 4, "pc-4b", 8);
    Add("10.0.99.1", 99, "pc-99", 9);
    SetRights(-1, 1, 1);
  }
  // The find test's responder refers to its local variables, so it must not stay installed once
  // that test ends.
  void TearDown() override { SetMessageBoxResponder({}); }

  // macEnd makes each MAC differ in its last byte. The store takes ownership of the record; the
  // returned pointer lets the caller set more fields on it, such as m_nDeleted.
  CMachineItem* Add(const char* ip, int group, const char* name, uint8_t macEnd, const char* mark = "") {
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = Ip(ip);
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, macEnd};
    record->SetMac(mac);
    record->SetMachineName(name);
    record->SetMarkName(mark);
    record->m_nGroup = group;
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(group);
    return manager.AddMachine(std::move(record));
  }
  void SetRights(int32_t group, int32_t setRule, int32_t readLog) {
    CPurViewManager* rights = manager.GetPurView();
    rights->m_nOPGid = group;
    rights->m_bSetRule = setRule;
    rights->m_bReadLog = readLog;
  }

  // Looks the group up by its key, since its position depends on which groups are listed. Null
  // when the tree doesn't list it; the tests use the result unchecked, so they ask only for groups
  // they expect.
  QTreeWidgetItem* Group(int32_t index) const {
    QTreeWidgetItem* root = tree.GetRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
      if (CMachineTreeEx::GetItemKey(root->child(i)) == static_cast<uint32_t>(index)) return root->child(i);
    }
    return nullptr;
  }
  std::vector<int32_t> Groups() const { return GroupsOf(tree); }
  // Static and given the tree, so that it also works for a tree other than the fixture's; a tree
  // without a root gives an empty list.
  static std::vector<int32_t> GroupsOf(const CMachineTreeEx& of) {
    std::vector<int32_t> groups;
    QTreeWidgetItem* root = of.GetRootItem();
    for (int i = 0; root && i < root->childCount(); ++i) groups.push_back(CMachineTreeEx::GetItemKey(root->child(i)));
    return groups;
  }
  // Keys in the order shown, so comparing the result also checks the sorting.
  static std::vector<uint32_t> Machines(const QTreeWidgetItem* group) {
    std::vector<uint32_t> machines;
    for (int i = 0; i < group->childCount(); ++i) machines.push_back(CMachineTreeEx::GetItemKey(group->child(i)));
    return machines;
  }
  std::vector<uint32_t> CheckedIps() const {
    std::vector<uint32_t> ips;
    tree.GetCheckedIps(ips);
    return ips;
  }
  // What the view does when the user toggles a box: the new state goes to the item's data.
  static void Toggle(QTreeWidgetItem* item, Qt::CheckState s) { item->setCheckState(0, s); }
  // Clicks the item's check box as a user does.
  void ClickBox(QTreeWidgetItem* item) {
    // Asks the style where it draws the box, as that differs between styles. The option has to
    // describe the item as the view does, with indicator, icon and icon size. The item must be
    // visible: a row inside a collapsed parent has an empty rectangle, and the click would miss.
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = tree.iconSize();
    const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
  }

  // Declared before the tree, which gets a pointer to it: members are destroyed in reverse order,
  // so the store outlives the tree.
  CMachineManager manager;
  CMachineTreeEx tree{&manager};
};

TEST_F(MachineTreeExTest, ListsUsedGroupsBelow99WithTheirActiveMachinesInAddressOrder) {
  tree.RebuildAll(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
  QTreeWidgetItem* root = tree.GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.topLevelItemCount(), 1);
  EXPECT_EQ(root->text(0), QString::fromUtf8("所有机器"));
  EXPECT_EQ(Groups(), (std::vector<int32_t>{0, 3, 4}));  // group 99 never
  EXPECT_EQ(Group(3)->text(0), QString::fromUtf8("默认组3"));
  // .8 and .9 are missing, being moved and deleted.
  EXPECT_EQ(Machines(Group(3)), (std::vector<uint32_t>{Ip("10.0.3.1"), Ip("10.0.3.2"), Ip("10.0.3.3")}));
  EXPECT_EQ(Group(3)->child(0)->text(0),
            QString::fromUtf8("10.0.3.1[机器名 pc-3a][标记名 front desk][Mac 00:11:22:33:44:03]"));
  EXPECT_TRUE(root->isExpanded());
  EXPECT_TRUE(Group(0)->isExpanded());
  // With all groups listed, group 3 starts collapsed; filled alone further down, it starts
  // expanded.
  EXPECT_FALSE(Group(3)->isExpanded());
  for (QTreeWidgetItem* item : {root, Group(3), Group(3)->child(1)})
    EXPECT_EQ(CMachineTreeEx::GetState(item), Qt::Unchecked);

  // Filling again replaces the tree.
  tree.RebuildAll(CMachineTreeEx::kRuleMode, 3, CMachineTreeEx::kAllMachines);
  EXPECT_EQ(tree.topLevelItemCount(), 1);
  EXPECT_EQ(Groups(), (std::vector<int32_t>{3}));
  EXPECT_TRUE(Group(3)->isExpanded());

  // One address: only its group shows it.
  tree.RebuildFiltered(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, Ip("10.0.4.2"));
  EXPECT_EQ(Groups(), (std::vector<int32_t>{0, 3, 4}));
  EXPECT_TRUE(Machines(Group(3)).empty());
  EXPECT_EQ(Machines(Group(4)), (std::vector<uint32_t>{Ip("10.0.4.2")}));
  tree.RebuildAll(CMachineTreeEx::kRuleMode, 4, Ip("10.0.3.9"));  // deleted
  EXPECT_TRUE(Machines(Group(4)).empty());

  // A group past 99 stands for group 0.
  tree.RebuildAll(CMachineTreeEx::kRuleMode, 150, CMachineTreeEx::kAllMachines);
  EXPECT_EQ(Groups(), (std::vector<int32_t>{0}));

  tree.FillGroups(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups);
  EXPECT_EQ(Groups(), (std::vector<int32_t>{0, 3, 4}));
  // FillGroups() adds the groups without their machines.
  EXPECT_EQ(Group(3)->childCount(), 0);
  // Group 99 gives no groups at all here instead of falling back to group 0 as 150 did above.
  tree.FillGroups(CMachineTreeEx::kRuleMode, 99);
  EXPECT_TRUE(Groups().empty());
}

// Checking a group sets its machines; a change to a machine works upwards, where a parent is
// checked when all its children are, unchecked when none is, and partly checked otherwise.
TEST_F(MachineTreeExTest, StatesPropagateDownAndUp) {
  tree.RebuildAll(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
  QTreeWidgetItem* root = tree.GetRootItem();
  tree.CheckGroup(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CMachineTreeEx::GetState(Group(3)->child(i)), Qt::Checked);
  EXPECT_EQ(CMachineTreeEx::GetState(root), Qt::PartiallyChecked);
  EXPECT_EQ(tree.currentItem(), Group(3));

  tree.CheckGroup(0);
  tree.CheckGroup(4);
  EXPECT_EQ(CMachineTreeEx::GetState(root), Qt::Checked);

  // One machine unchecked: its group and the root are partly checked, the other groups stay checked.
  Toggle(Group(3)->child(1), Qt::Unchecked);
  EXPECT_EQ(CMachineTreeEx::GetState(Group(3)), Qt::PartiallyChecked);
  EXPECT_EQ(CMachineTreeEx::GetState(root), Qt::PartiallyChecked);
  EXPECT_EQ(CMachineTreeEx::GetState(Group(4)), Qt::Checked);

  Toggle(Group(3)->child(1), Qt::Checked);
  EXPECT_EQ(CMachineTreeEx::GetState(Group(3)), Qt::Checked);
  EXPECT_EQ(CMachineTreeEx::GetState(root), Qt::Checked);

  // Unchecking the root clears everything.
  Toggle(root, Qt::Unchecked);
  // Two groups and a machine, to cover both levels below the root.
  for (QTreeWidgetItem* item : {Group(0), Group(3), Group(4)->child(1)})
    EXPECT_EQ(CMachineTreeEx::GetState(item), Qt::Unchecked);
}

TEST_F(MachineTreeExTest, ClicksAndTheSpaceKeyToggleBoxes) {
  tree.RebuildAll(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
  // Rows of collapsed groups have no rectangle to click, so everything is opened first.
  tree.expandAll();
  tree.resize(520, 400);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

  QTreeWidgetItem* machine = Group(4)->child(0);
  ClickBox(machine);
  EXPECT_EQ(CMachineTreeEx::GetState(machine), Qt::Checked);
  EXPECT_EQ(CMachineTreeEx::GetState(Group(4)), Qt::PartiallyChecked);
  EXPECT_EQ(CMachineTreeEx::GetState(tree.GetRootItem()), Qt::PartiallyChecked);
  EXPECT_EQ(tree.currentItem(), machine);

  // A partly checked group becomes checked, then unchecked.
  ClickBox(Group(4));
  EXPECT_EQ(CMachineTreeEx::GetState(Group(4)), Qt::Checked);
  EXPECT_EQ(CMachineTreeEx::GetState(Group(4)->child(1)), Qt::Checked);
  ClickBox(Group(4));
  EXPECT_EQ(CMachineTreeEx::GetState(Group(4)->child(0)), Qt::Unchecked);
  EXPECT_EQ(CMachineTreeEx::GetState(tree.GetRootItem()), Qt::Unchecked);

  tree.setCurrentItem(Group(3));
  // Space acts on the current item, here group 3, and the last machine in it shows that the whole
  // group followed.
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_EQ(CMachineTreeEx::GetState(Group(3)->child(2)), Qt::Checked);
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_EQ(CMachineTreeEx::GetState(Group(3)->child(2)), Qt::Unchecked);

  // A click on the label selects without toggling.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(Group(0)).center());
  EXPECT_EQ(tree.currentItem(), Group(0));
  EXPECT_EQ(CMachineTreeEx::GetState(Group(0)), Qt::Unchecked);

  const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  // The picture is saved for a person to look at, not compared. These two calls leave unchecked,
  // partly checked and checked boxes in it together.
  tree.CheckGroup(3);
  Toggle(Group(3)->child(0), Qt::Unchecked);
  tree.grab().save(shots + QStringLiteral("/machine_tree_ex.png"));
}

TEST_F(MachineTreeExTest, CollectsOnlyCheckedMachinesTheStoreStillHolds) {
  tree.RebuildAll(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
  std::vector<int32_t> groups;
  std::vector<std::string> names;
  EXPECT_TRUE(CheckedIps().empty());  // root unchecked

  tree.CheckMachineByIp(Ip("10.0.3.2"));
  EXPECT_EQ(CMachineTreeEx::GetState(Group(3)), Qt::PartiallyChecked);
  EXPECT_EQ(CMachineTreeEx::GetState(tree.GetRootItem()), Qt::PartiallyChecked);
  EXPECT_EQ(CheckedIps(), (std::vector<uint32_t>{Ip("10.0.3.2")}));
  tree.GetCheckedGroups(groups, names);
  EXPECT_TRUE(groups.empty());  // a partly checked group is not collected

  tree.CheckGroup(4);
  // Tree order: group 3 before group 4, by address within a group.
  EXPECT_EQ(CheckedIps(), (std::vector<uint32_t>{Ip("10.0.3.2"), Ip("10.0.4.1"), Ip("10.0.4.2")}));
  tree.GetCheckedGroups(groups, names);
  EXPECT_EQ(groups, (std::vector<int32_t>{4}));
  EXPECT_EQ(names, (std::vector<std::string>{ToAnsi(u"默认组4")}));

  std::unordered_set<uint32_t> ipSet;
  tree.GetCheckedIpSet(ipSet);
  EXPECT_EQ(ipSet, (std::unordered_set<uint32_t>{Ip("10.0.3.2"), Ip("10.0.4.1"), Ip("10.0.4.2")}));

  // The MAC is read from the record when collecting, not when filling.
  const uint8_t newMac[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  manager.SetMachineMac(manager.FindMachineByIp(Ip("10.0.4.1")), newMac);
  std::unordered_set<uint64_t> macs;
  tree.GetCheckedMacSet(macs);
  const uint8_t mac32[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 4};
  const uint8_t mac42[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 8};
  EXPECT_EQ(macs, (std::unordered_set<uint64_t>{MacToKey(mac32), MacToKey(newMac), MacToKey(mac42)}));

  // Records gone from the store are skipped; the tree holds no pointers into it.
  manager.RemoveAllMachines();
  EXPECT_TRUE(CheckedIps().empty());
  // Emptied first, so whatever it holds afterwards was added by this call.
  macs.clear();
  tree.GetCheckedMacSet(macs);
  EXPECT_TRUE(macs.empty());
}

// One set of rights and the groups they should show. A limit of -1 means no limit; kRuleMode needs
// setRule, while mode 0 needs readLog.
struct RightsCase {
  int32_t limit;
  int32_t setRule;
  int32_t readLog;
  int mode;
  std::vector<int32_t> groups;
};

// Both ways of filling must agree on the groups: with limit 4 and no setRule, for instance, mode 0
// shows group 4 and kRuleMode nothing.
TEST_F(MachineTreeExTest, ShowsOnlyPermittedGroups) {
  const RightsCase cases[] = {
      {-1, 1, 1, CMachineTreeEx::kRuleMode, {0, 3, 4}},
      {4, 1, 1, CMachineTreeEx::kRuleMode, {4}},
      {4, 0, 1, 0, {4}},  // queries need the log right only
      {4, 0, 1, CMachineTreeEx::kRuleMode, {}},
      {4, 1, 0, 0, {}},
      {-1, 1, 0, 0, {}},
      {-1, 0, 1, 0, {0, 3, 4}},
  };
  for (const RightsCase& c : cases) {
    SetRights(c.limit, c.setRule, c.readLog);
    tree.RebuildAll(c.mode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
    EXPECT_EQ(Groups(), c.groups) << "limit " << c.limit << " mode " << c.mode;
    tree.FillGroups(c.mode, CMachineTreeEx::kAllGroups);
    EXPECT_EQ(Groups(), c.groups) << "groups only, limit " << c.limit << " mode " << c.mode;
  }

  // The send-message tree lists every group in use, whatever the rights.
  SetRights(4, 0, 0);
  tree.Rebuild();
  EXPECT_EQ(Groups(), (std::vector<int32_t>{0, 3, 4}));
  EXPECT_EQ(Machines(Group(3)).size(), 3u);

  // Without a store the tree holds only the root.
  CMachineTreeEx bare(nullptr);
  bare.RebuildAll(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
  EXPECT_EQ(bare.topLevelItemCount(), 1);
  EXPECT_TRUE(GroupsOf(bare).empty());
}

// InitRoot() gives a checked root with no groups; the fill that follows starts from an unchecked
// tree again, which is why CheckFirstMachine() leaves just one machine checked.
TEST_F(MachineTreeExTest, PresetsCheckAndSelect) {
  tree.InitRoot();
  EXPECT_EQ(CMachineTreeEx::GetState(tree.GetRootItem()), Qt::Checked);
  EXPECT_EQ(tree.currentItem(), tree.GetRootItem());
  EXPECT_TRUE(Groups().empty());

  tree.RebuildAll(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
  tree.CheckFirstMachine();
  EXPECT_EQ(CheckedIps(), (std::vector<uint32_t>{Ip("10.0.0.1")}));
  EXPECT_EQ(CMachineTreeEx::GetState(Group(0)), Qt::Checked);  // its only machine
  EXPECT_EQ(tree.currentItem(), Group(0)->child(0));

  tree.CheckGroup(99);  // not listed: nothing changes
  EXPECT_EQ(CheckedIps().size(), 1u);
  tree.CheckAll();
  // One machine in group 0, three in group 3 and two in group 4.
  EXPECT_EQ(CheckedIps().size(), 6u);
  EXPECT_EQ(CMachineTreeEx::GetState(Group(4)), Qt::Checked);
}

TEST_F(MachineTreeExTest, FindChecksTheFirstMatch) {
  struct FindCase {
    int kind;
    std::u16string text;
    const char* found;  // null: nothing
  };
  // Addresses must match whole, so 10.0 finds nothing, while names match in any letter case: pc-3b
  // finds PC-3B. Kind 2 gives no match even for a name that exists.
  const FindCase cases[] = {
      {CMachineTreeEx::kFindIp, u"10.0.4.2", "10.0.4.2"},
      {CMachineTreeEx::kFindIp, u"10.0.3.9", nullptr},  // deleted, not in the tree
      {CMachineTreeEx::kFindIp, u"10.0", nullptr},
      {CMachineTreeEx::kFindMac, u"00:11:22:33:44:03", "10.0.3.1"},
      {CMachineTreeEx::kFindMac, u"00:00:00:00:00:00", nullptr},
      {CMachineTreeEx::kFindMachineName, u"pc-3b", "10.0.3.2"},
      {CMachineTreeEx::kFindMarkName, u"FRONT DESK", "10.0.3.1"},
      {2, u"pc-3b", nullptr},
  };
  for (const FindCase& c : cases) {
    // A new fill clears the check left by the previous case, so CheckedIps() shows this find
    // alone.
    tree.RebuildAll(CMachineTreeEx::kRuleMode, CMachineTreeEx::kAllGroups, CMachineTreeEx::kAllMachines);
    EXPECT_EQ(tree.FindMachine(c.kind, c.text), c.found != nullptr) << ToAnsi(c.text);
    if (c.found) {
      EXPECT_EQ(CheckedIps(), (std::vector<uint32_t>{Ip(c.found)}));
      EXPECT_EQ(CMachineTreeEx::GetItemKey(tree.currentItem()), Ip(c.found));
    } else {
      EXPECT_TRUE(CheckedIps().empty());
    }
  }

  // The context menu's entry runs the find dialog; a miss shows box 175.
  std::vector<QString> boxes;
  // Answers the box in place of a user and records its text; a real box would wait for a click.
  SetMessageBoxResponder([&](const BoxRequest& request) {
    boxes.push_back(request.text);
    return QMessageBox::Ok;
  });
  std::u16string answer = u"nobody";
  // Stands in for the find dialog: it fills in kind and text and returns true for OK. answer is
  // captured by reference, so changing it between the triggers changes what the next one looks
  // for.
  tree.SetFindDialog([&](QWidget*, int& kind, std::u16string& text) {
    kind = CMachineTreeEx::kFindMachineName;
    text = answer;
    return true;
  });
  QAction* find = FindById<QAction>(&tree, ids::ID_TREEEX_FIND_MACHINE);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->text(), QString::fromUtf8("查找机器"));
  find->trigger();
  EXPECT_EQ(boxes, (std::vector<QString>{QString::fromUtf8("没有找到指定机器")}));
  answer = u"PC-4A";
  find->trigger();
  // Still the one box from the miss: a find that succeeds shows none.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(CheckedIps(), (std::vector<uint32_t>{Ip("10.0.4.1")}));
}

}  // namespace
