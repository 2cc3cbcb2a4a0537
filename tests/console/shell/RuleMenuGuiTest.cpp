// The 规则设置 menu and the tree's rule commands: the editors' dialogs open over the frame with their presets,
// and a group list queued behind a rule dialog keeps the edit.
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

TEST_F(MainFrameTest, EditorDialogsOpenOverTheFrameWithTheirPresets) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  RegisterEditorDialogs(*frame);
  const CMachineItem* machine = FirstMachine(*frame);
  ASSERT_NE(machine, nullptr);
  const int32_t group = machine->m_nGroup;
  const uint32_t address = machine->m_dwIp;

  auto open = [](int dialogId, const std::function<bool()>& command) {
    return OpenAndCancel<CRuleTreeDlg>(dialogId, [&] { EXPECT_TRUE(command()); });
  };

  SeenTree seen = open(IDD_IP_RULE_SET, [&] { return frame->OpenSingleMachineRule(group, address); });
  EXPECT_EQ(seen.parent, frame.get());
  EXPECT_EQ(seen.machines, std::vector<uint32_t>{address});
  seen = open(IDD_GROUP_RULE_SET, [&] { return frame->OpenGroupRule(group); });
  EXPECT_EQ(seen.groups, std::vector<int32_t>{group});
  seen = open(IDD_ALL_MACHINE_SIMPLE_RULE, [&] { return frame->OnCommand(ID_GLOBAL_RULE); });
  EXPECT_EQ(seen.parent, frame.get());
  EXPECT_TRUE(boxes.texts.empty());
}

// A rule edit made while a periodic group list waits behind the dialog (replies wait while a modal window is
// open): the group list, built by the server before the edit reached it, must not put the old mask back.
TEST_F(MainFrameTest, AGroupListQueuedBehindTheRuleDialogKeepsTheEdit) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  RegisterEditorDialogs(*frame);
  CMachineManager& store = *frame->GetMachineManager();
  CReplyQueue& queue = *frame->MachineDocument()->GetReplyQueue();
  std::vector<std::string>& groupLists = frame->ServerSettings().m_GroupList;  // written by every group list
  constexpr int32_t kGroup = 0;
  const uint64_t before = static_cast<uint64_t>(store.GetGroupRule(kGroup)->m_nSwitchMask);
  const MaskBox* box = nullptr;
  for (const MaskBox& candidate : SimpleRuleLayout().boxes) {
    if (!((before >> candidate.bit) & 1) && candidate.id != IDC_SR_BLOCK_SKYPE) {
      box = &candidate;
      break;
    }
  }
  ASSERT_NE(box, nullptr);
  const auto edited = [&] {
    return (static_cast<uint64_t>(store.GetGroupRule(kGroup)->m_nSwitchMask) >> box->bit) & 1;
  };

  DialogAnswerer answer;
  answer.OnDialog(IDD_GROUP_RULE_SET)
      .Then([&](QWidget&) {
        // The group poll is answered while the dialog is open, so the reply waits.
        frame->MachineTreeView()->OnTimer(CPollTimers::kGroupTimer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return queue.Waiting(MSG_GROUP_LIST) > 0; }, 5000));
        groupLists.clear();
      })
      .SetChecked(box->id, true)
      .Ok();
  answer.OnBox().No();  // the question, answered No first: the dialog stays
  answer.OnDialog(IDD_GROUP_RULE_SET).Ok();
  answer.OnBox().Yes();
  EXPECT_TRUE(frame->OpenGroupRule(kGroup));
  EXPECT_TRUE(answer.Done());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !groupLists.empty(); }, 5000));  // the waiting list, applied
  EXPECT_TRUE(edited());

  DialogAnswerer reopened;
  reopened.OnDialog(IDD_GROUP_RULE_SET)
      .Then([&](QWidget& dialog) { EXPECT_TRUE(FindById<QCheckBox>(&dialog, box->id)->isChecked()); })
      .Cancel();
  EXPECT_TRUE(frame->OpenGroupRule(kGroup));
  EXPECT_TRUE(reopened.Done());

  // The next group list is the server's, with the edit in it.
  groupLists.clear();
  frame->MachineTreeView()->OnTimer(CPollTimers::kGroupTimer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !groupLists.empty(); }, 5000));
  EXPECT_TRUE(edited());
}

}  // namespace
