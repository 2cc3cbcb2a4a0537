// The word library, address, content-filter and bandwidth editors against the server stand-in, opened through
// the main frame's commands and the machine tree's: what they save is in the server's copy and back in the
// console's after a new login, and saving the idle ranges does not reload the machines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/machines/MachineTreeCommands.h"
#include "editors/Register.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/TreeCommandIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/frame/FrameTestUtil.h"
#include "tests/support/DialogAnswerer.h"

namespace {

uint32_t Ip(const char* dotted) { return *ParseIp(dotted); }

// What the editors below save, as a store holds it.
bool HoldsTheEdits(CMachineManager& store) {
  return store.GetWordLibraries().ForLibType(10)->Contains("casino") &&
         store.GetNeverBlocked().Contains(Ip("10.200.0.7")) && store.GetIdleRanges().Contains(Ip("10.201.0.1"));
}

class PolicyEditorsSimTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartServer();
    frame = LoggedIn(u"admin", u"");
    ASSERT_TRUE(frame);
    RegisterEditorDialogs(*frame);
  }
  void TearDown() override {
    frame.reset();
    FrameTest::TearDown();
  }

  CMachineManager& Store() { return *frame->GetMachineManager(); }
  void OnServer(const std::function<void(CMachineManager&)>& look) {
    server->Server().WithData([&](CSimData& data) { look(data.Store()); });
  }
  // The machine tree's command on its root.
  void TreeCommand(int id) {
    CMachineTreeView& view = *frame->MachineTreeView();
    view.Tree().setCurrentItem(view.RootItem());
    view.findChild<CMachineTreeCommands*>()->OnCommand(id);
  }

  std::unique_ptr<CMainFrame> frame;
};

TEST_F(PolicyEditorsSimTest, SavedEditsAreOnTheServerAndBackAfterANewLogin) {
  DialogAnswerer answer;
  answer.OnDialog(ids::IDD_ALL_LIB_MANAGER).Press(ids::IDC_LIB_KEYWORDS).Ok();
  answer.OnDialog(ids::IDD_LIB_MANAGER).Press(ids::IDC_LIB_ADD).Ok();
  answer.OnDialog(ids::IDD_ADD_KEY_WORD).SetText(ids::IDC_KEY_WORD, "Casino").Ok();
  TreeCommand(ids::ID_TREE_LIBRARIES);
  EXPECT_TRUE(answer.Done());

  answer.OnDialog(ids::IDD_NO_BLOCK_MANAGER).Press(ids::IDC_NO_BLOCK_ADD).Cancel();
  answer.OnDialog(ids::IDD_ADD_NO_BLOCK_IP).SetText(ids::IDC_NO_BLOCK_IP, "10.200.0.7").Ok();
  answer.OnBox().Yes();
  EXPECT_TRUE(frame->OnCommand(ids::ID_NO_BLOCK_ADDRESSES));
  EXPECT_TRUE(answer.Done());

  // The idle ranges: saved without a reply, so the machines are not loaded again.
  const size_t machineLoads = Count(MSG_GET_MACHINE_LIST);
  const int machineItems = frame->MachineTreeView()->CountMachineItems();
  answer.OnDialog(ids::IDD_IDLE_IP_SECT_MGR).Press(ids::IDC_IDLE_ADD).Ok();
  answer.OnDialog(ids::IDD_ADD_IP_SECT)
      .SetText(ids::IDC_IP_SECT_START, "10.201.0.1")
      .SetText(ids::IDC_IP_SECT_END, "10.201.0.9")
      .Ok();
  EXPECT_TRUE(frame->OnCommand(ids::ID_IDLE_ADDRESSES));
  EXPECT_TRUE(answer.Done());

  ASSERT_TRUE(SyncWithServer(*frame));
  EXPECT_EQ(Count(MSG_IDLE_RANGES), 1u);
  EXPECT_EQ(Count(MSG_GET_MACHINE_LIST), machineLoads);
  EXPECT_EQ(frame->MachineTreeView()->CountMachineItems(), machineItems);
  OnServer([](CMachineManager& store) { EXPECT_TRUE(HoldsTheEdits(store)); });
  EXPECT_TRUE(boxes.texts.empty());

  // The console's copies emptied, then filled again by the login chain.
  Store().GetWordLibraries().ForLibType(10)->RemoveAll();
  Store().GetNeverBlocked().RemoveAll();
  Store().GetIdleRanges().RemoveAll();
  frame->MachineTreeView()->SetLoginDialog([](QWidget*) { return true; });  // the stored login as it is
  ASSERT_TRUE(frame->MachineTreeView()->ConnectToServer());
  EXPECT_TRUE(QTest::qWaitFor([&] { return HoldsTheEdits(Store()); }, 10000));
}

}  // namespace
