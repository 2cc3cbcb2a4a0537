// The advanced-rule sheet in consoles logged in to the server stand-in: the main frame's command and the tree's
// commands open it, a saved rule list comes back to every console session once the sheet has closed, and a new
// login finds it on the server.
#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "common/AdvRuleManager.h"
#include "common/MachineManager.h"
#include "console/controls/ControlId.h"
#include "console/machines/MachineTreeCommands.h"
#include "editors/Register.h"
#include "editors/advrule/AdvRuleDlg.h"
#include "editors/advrule/AllControlsSheet.h"
#include "link/ReplyQueue.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/SharedIds.h"
#include "res/ids/TreeCommandIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FrameTestUtil.h"

namespace {

using namespace ids;

class AdvRuleSimTest : public FrameTest {
 protected:
  std::unique_ptr<CMainFrame> Console() {
    auto frame = LoggedIn(u"admin", u"");
    if (frame) RegisterEditorDialogs(*frame);
    return frame;
  }
  static CAdvRuleManager& Rules(CMachineManager& store) { return *store.GetGlobalRule()->GetAdvRules(); }
  static bool Holds(CMainFrame& frame, const char* name) {
    return Rules(*frame.GetMachineManager()).FindByName(name) != nullptr;
  }
  bool ServerHolds(const char* name) {
    bool held = false;
    server->Server().WithData([&](CSimData& data) { held = Rules(data.Store()).FindByName(name) != nullptr; });
    return held;
  }
};

TEST_F(AdvRuleSimTest, ASavedRuleListReachesEverySessionOnceTheSheetHasClosed) {
  StartServer();
  const auto first = Console();
  const auto second = Console();
  ASSERT_TRUE(first && second);
  ASSERT_FALSE(ServerHolds("night"));

  DialogAnswerer answer;
  // The pages share their control ids: the buttons are pressed on the whole network's page.
  answer.OnDialog<CAllControlsSheet>()
      .Then([](QWidget& window) {
        CAdvRuleDlg& page = *dynamic_cast<CAllControlsSheet&>(window).Page(0);
        ASSERT_EQ(page.RuleId(), -1);
        FindById<QPushButton>(&page, IDC_AR_ADD)->click();
        FindById<QPushButton>(&page, IDC_AR_SAVE)->click();
      })
      .Then([&](QWidget&) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ServerHolds("night"); }, 5000));
        // The server's reply waits in both consoles while the sheet is open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return second->MachineDocument()->GetReplyQueue()->Waiting() > 0; }, 5000));
        QTest::qWait(200);
        EXPECT_FALSE(Holds(*second, "night"));
      })
      .Cancel();
  answer.OnDialog(IDD_ADD_ADV_RULE).SetText(IDC_ADV_RULE_NAME, "night").Ok();
  EXPECT_TRUE(first->OnCommand(ID_ADVANCED_RULE));
  EXPECT_TRUE(answer.Done());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Holds(*second, "night"); }, 5000));
  EXPECT_TRUE(Holds(*first, "night"));

  const auto third = Console();
  ASSERT_TRUE(third);
  EXPECT_TRUE(Holds(*third, "night"));
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(AdvRuleSimTest, TheTreesAdvancedRuleCommandsOpenTheSheet) {
  StartServer();
  const auto frame = Console();
  ASSERT_TRUE(frame);
  auto* commands = frame->MachineTreeView()->findChild<CMachineTreeCommands*>();
  ASSERT_NE(commands, nullptr);
  QMenu* root = commands->PrepareMenu(nullptr);
  EXPECT_TRUE(FindById<QAction>(root, ID_TREE_ROOT_ADVANCED_RULES)->isEnabled());
  for (int command : {ID_TREE_ROOT_ADVANCED_RULES, ID_TREE_GROUP_ADVANCED_RULES}) {
    SCOPED_TRACE(command);
    DialogAnswerer answer;
    answer.OnDialog<CAllControlsSheet>()
        .Then([](QWidget& sheet) {
          const auto& pages = dynamic_cast<CAllControlsSheet&>(sheet);
          EXPECT_GT(pages.PageCount(), 1);
          EXPECT_EQ(pages.Page(0)->Title(), Str(IDS_ALL_MACHINES));
        })
        .Cancel();
    commands->OnCommand(command);
    EXPECT_TRUE(answer.Done());
  }
}

}  // namespace
