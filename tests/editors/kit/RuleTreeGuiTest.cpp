// The rule editors' shared tree-and-page frame: every editor that sends checks the command link after its
// question, so that a link that is not logged in changes neither the console's copy nor the server; and every
// editor fits the screen.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "editors/backup/IPSimpleBackRuleDlg.h"
#include "editors/backup/IPWebPageBackRuleDlg.h"
#include "editors/simplerule/AllMachineSimpleRuleDlg.h"
#include "editors/simplerule/GroupRuleSetDlg.h"
#include "editors/simplerule/IPRuleSetDlg.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/TestContext.h"

namespace {

constexpr int64_t kSwitches = 0x5;
constexpr int64_t kBackup = 0x0E5777F10EFFF038;

class RuleTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.GetGroupRule(3)->m_nUsed = 1;
    manager.GetPurView()->m_nOPGid = -1;
    manager.GetPurView()->m_bSetRule = 1;
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = *ParseIp("10.0.3.1");
    record->m_nGroup = 3;
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(3);
    machine = manager.AddMachine(std::move(record));
    rules = {manager.GetGlobalRule(), manager.GetGroupRule(3), &machine->GetOwnRule()};
    for (CRule* rule : rules) {
      rule->m_nSwitchMask = kSwitches;
      rule->m_nBackupMask = kBackup;
    }
    SetMessageBoxResponder([this](const BoxRequest& request) {
      boxes.push_back(request.text);
      return request.buttons == BoxButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    });
  }
  void TearDown() override { SetMessageBoxResponder({}); }

  // Every editor of this frame, without presets.
  using Make = std::function<std::unique_ptr<CRuleTreeDlg>()>;
  std::vector<std::pair<const char*, Make>> Dialogs() {
    return {
        {"whole network", [&] { return std::make_unique<CAllMachineSimpleRuleDlg>(context.m_context); }},
        {"groups", [&] { return std::make_unique<CGroupRuleSetDlg>(context.m_context); }},
        {"machines", [&] { return std::make_unique<CIPRuleSetDlg>(context.m_context); }},
        {"machine backup", [&] { return std::make_unique<CIPSimpleBackRuleDlg>(context.m_context); }},
        {"full-page backup", [&] { return std::make_unique<CIPWebPageBackRuleDlg>(context.m_context); }},
    };
  }

  CMachineManager manager;
  CMachineItem* machine = nullptr;
  std::vector<CRule*> rules;  // the whole network's, group 3's and the machine's own
  LinkCapture capture;
  TestContext context{manager, capture.link};
  QStringList boxes;
};

TEST_F(RuleTreeTest, ALinkNotLoggedInGivesBox140AndChangesNothing) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
  };
  const Case cases[] = {
      {"global rule", [&] { return std::make_unique<CAllMachineSimpleRuleDlg>(context.m_context); }},
      {"group rule", [&] { return std::make_unique<CGroupRuleSetDlg>(context.m_context, 3); }},
      {"machine rule", [&] { return std::make_unique<CIPRuleSetDlg>(context.m_context, 3); }},
      {"machine backup", [&] { return std::make_unique<CIPSimpleBackRuleDlg>(context.m_context, 3); }},
      {"full-page backup", [&] { return std::make_unique<CIPWebPageBackRuleDlg>(context.m_context, 3); }},
  };
  for (const uint32_t state : {CServerLink::kConnected, uint32_t{0}}) {
    capture.link.SetState(state);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", state " << state);
      const std::unique_ptr<QDialog> dialog = c.open();
      for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) box->toggle();
      boxes.clear();
      QTest::mouseClick(FindById<QPushButton>(dialog.get(), 1), Qt::LeftButton);
      ASSERT_EQ(boxes.size(), 2);  // the question, then 140
      EXPECT_EQ(boxes[1], Str(140));
      EXPECT_EQ(dialog->result(), 0);
      for (const CRule* rule : rules) {
        EXPECT_EQ(rule->m_nSwitchMask, kSwitches);
        EXPECT_EQ(rule->m_nBackupMask, kBackup);
      }
    }
  }
  EXPECT_TRUE(capture.Sent().empty());
}

// The dialogs open no larger than the screen, and on a screen too small for a page the page scrolls.
TEST_F(RuleTreeTest, DialogsFitTheScreenAndTheirPagesScroll) {
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  for (const auto& [name, make] : Dialogs()) {
    SCOPED_TRACE(name);
    const std::unique_ptr<CRuleTreeDlg> dialog = make();
    dialog->show();
    QCoreApplication::processEvents();  // the scroll area lays its page out again once wrapped texts settle
    EXPECT_LE(dialog->width(), screen.width());
    EXPECT_LE(dialog->height(), screen.height());
    auto* area = dialog->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget(), dialog->Page());
    // Every box can be scrolled to.
    const QSize reach =
        area->viewport()->size() + QSize(area->horizontalScrollBar()->maximum(), area->verticalScrollBar()->maximum());
    for (const QCheckBox* box : dialog->Page()->findChildren<QCheckBox*>()) {
      if (!box->isVisibleTo(dialog->Page())) continue;
      const QPoint corner = box->mapTo(dialog->Page(), box->rect().bottomRight());
      EXPECT_LT(corner.x(), reach.width()) << GetControlId(box);
      EXPECT_LT(corner.y(), reach.height()) << GetControlId(box);
    }
    dialog->hide();
  }
}

// On a 1024 x 768 screen the switch-mask and backup pages stand whole beside the tree: no scroll bar hides a
// column of boxes (游戏控制 and 库控制 stand last).
TEST_F(RuleTreeTest, OnA1024By768ScreenTheMaskPagesNeedNoScrollBar) {
  // The screen less the window's frame and title bar.
  const QSize room(1024 - 16, 768 - 48);
  for (const auto& [name, make] : Dialogs()) {
    SCOPED_TRACE(name);
    const std::unique_ptr<CRuleTreeDlg> dialog = make();
    dialog->resize(room);
    dialog->show();
    QCoreApplication::processEvents();
    auto* area = dialog->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(dialog->size(), room);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    dialog->hide();
  }
}

}  // namespace
