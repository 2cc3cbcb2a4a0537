// The rule editors that a console user limited to one group may open: each shows and changes that group alone.
// The administration commands, the whole network's rule, the address and library editors refuse such a user at
// the frame (MainFrameGuiTest.cpp).
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QListWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ContentFilterManager.h"
#include "console/controls/MachineTreeEx.h"
#include "editors/advrule/core/AdvRulePages.h"
#include "editors/backup/IPSimpleBackRuleDlg.h"
#include "editors/backup/IPWebPageBackRuleDlg.h"
#include "editors/bandwidth/FluxRuleControlDlg.h"
#include "editors/filter/ContentFilterRuleDlg.h"
#include "editors/filter/core/ContentFilterEdits.h"
#include "editors/simplerule/GroupRuleSetDlg.h"
#include "editors/simplerule/IPRuleSetDlg.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/SharedIds.h"
#include "tests/editors/EditorGuiTest.h"
#include "tests/support/DialogAnswerer.h"

namespace {

constexpr int32_t kForum = 6;

class GroupLimitTest : public EditorGuiTest {
 protected:
  void SetUp() override {
    EditorGuiTest::SetUp();
    manager.GetPurView()->m_nOPGid = 1;
    for (int32_t g : {1, 2}) manager.GetGroupRule(g)->m_nUsed = 1;
    for (int32_t g : {0, 1, 2}) AddMachine(Ip("10.0." + std::to_string(g) + ".1"), g, static_cast<uint8_t>(g));
  }
  CContentFilterManager::Category& Category(int32_t group) { return *GetFilterCategory(manager, kForum, group); }
  std::vector<std::string> Words(int32_t group) {
    std::vector<std::string> words;
    Category(group).words.GetAll(words);
    std::sort(words.begin(), words.end());
    return words;
  }
};

TEST_F(GroupLimitTest, EveryRuleTreeListsTheUsersGroupAndItsMachinesAlone) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CRuleTreeDlg>()> open;
    bool machines;  // the groups' machines are listed under them
  };
  const Case cases[] = {
      {"group rule", [&] { return std::make_unique<CGroupRuleSetDlg>(context.m_context); }, false},
      {"machine rule", [&] { return std::make_unique<CIPRuleSetDlg>(context.m_context); }, true},
      {"machine backup", [&] { return std::make_unique<CIPSimpleBackRuleDlg>(context.m_context); }, true},
      {"full-page backup", [&] { return std::make_unique<CIPWebPageBackRuleDlg>(context.m_context); }, true},
      {"bandwidth", [&] { return std::make_unique<CFluxRuleControlDlg>(context.m_context, 0); }, true},
      {"content filter", [&] { return std::make_unique<CContentFilterRuleDlg>(context.m_context, kForum); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<CRuleTreeDlg> dialog = c.open();
    QTreeWidgetItem* root = dialog->Tree()->GetRootItem();
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* group = root->child(0);
    EXPECT_EQ(CMachineTreeEx::GetItemKey(group), 1u);
    if (c.machines) {
      ASSERT_EQ(group->childCount(), 1);
      EXPECT_EQ(CMachineTreeEx::GetItemKey(group->child(0)), Ip("10.0.1.1"));
    } else {
      EXPECT_EQ(group->childCount(), 0);
    }
  }
  // The advanced-rule sheet has a page for the user's group alone.
  const std::vector<AdvRulePageKey> pages = AdvRulePages(manager);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].type, 20);
  EXPECT_EQ(pages[0].id, 1);
}

TEST_F(GroupLimitTest, TheContentFilterRootShowsNoCategoryAndRefusesToEditOrCopy) {
  // The root stands for group 0: its words are neither shown nor copied into the user's group.
  Category(0).words.Add("zero");
  Category(0).m_byOption = 9;
  Category(1).words.Add("one");
  CContentFilterRuleDlg dialog(context.m_context, kForum);
  QTreeWidgetItem* group1 = dialog.Tree()->GetRootItem()->child(0);
  dialog.Tree()->setCurrentItem(group1);
  EXPECT_EQ(Lines(*dialog.List()), QStringList{"one"});
  dialog.Tree()->setCurrentItem(dialog.Tree()->GetRootItem());
  EXPECT_TRUE(Lines(*dialog.List()).isEmpty());
  EXPECT_FALSE(FindById<QCheckBox>(&dialog, ids::IDC_EDITOR_BLOCK)->isChecked());
  EXPECT_FALSE(FindById<QCheckBox>(&dialog, ids::IDC_EDITOR_ALARM)->isChecked());
  group1->setCheckState(0, Qt::Checked);
  DialogAnswerer answer;  // fails the test on any dialog that opens (the word dialog of Add)
  for (const int button : {ids::IDC_FILTER_ADD, ids::IDC_FILTER_DELETE, 1}) {
    SCOPED_TRACE(button);
    Click(dialog, button);
    EXPECT_EQ(Boxes(), Box(ids::IDS_NO_GROUP_CHECKED));
  }
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Words(1), std::vector<std::string>{"one"});
  EXPECT_EQ(Words(0), std::vector<std::string>{"zero"});
}

}  // namespace
