// The word library, address, content-filter and bandwidth editors against the server stand-in, opened through
// the main frame's commands and the machine tree's: what they save is in the server's copy and back in the
// console's after a new login, and saving the idle ranges does not reload the machines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/MachineTreeEx.h"
#include "console/machines/MachineTreeCommands.h"
#include "editors/bandwidth/FluxRuleControlDlg.h"
#include "editors/filter/ContentFilterRuleDlg.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/TreeCommandIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/editors/EditorSimTest.h"
#include "tests/support/DialogAnswerer.h"

namespace {

// Drives the real editors from their menu and tree commands to the server and back. Answers for
// the dialogs are queued first, then the command is run, and Done() tells whether the queue was
// used up. One test saves an edit in each of several editors, compares the server's store, empties
// console copies and logs in again to see them refilled. The other opens each filter and bandwidth
// editor and cancels it. HoldsTheEdits is the one yardstick for both stores, so its values must
// match what the first test types.
uint32_t Ip(const char* dotted) { return *ParseIp(dotted); }

constexpr int32_t kForum = 6;  // the category of command 33226

// What the editors below save, as a store holds it: machine is the one whose bandwidth was set.
bool HoldsTheEdits(CMachineManager& store, uint32_t machine) {
  // Null when the store does not hold the machine, as may be the case while a login is still
  // filling it; the condition below tests it before use. Group 0 and library type 10 have to
  // exist.
  const CMachineItem* record = store.FindMachineByIp(machine);
  const CContentFilterManager::Category& filter = store.GetGroupRule(0)->GetContentFilters()->GetCategory(kForum);
  // The test types "Casino" and this asks for "casino", so the word must be found in lower case.
  // Only bit 0 of the filter's option is looked at, leaving its other bits free.
  return store.GetWordLibraries().ForLibType(10)->Contains("casino") &&
         store.GetNeverBlocked().Contains(Ip("10.200.0.7")) && store.GetIdleRanges().Contains(Ip("10.201.0.1")) &&
         filter.words.Contains("gamble") && (filter.m_byOption & 1) != 0 && record &&
         record->GetOwnRule().GetBandWidth().GetSlot(0).m_nEnabled == 1 &&
         record->GetOwnRule().GetBandWidth().GetSlot(0).m_nUpKBytes == 1234;
}

// Adds access to the server's store and the tree's commands to the base fixture, which supplies
// the frame, the server and the record of message boxes.
class PolicyEditorsSimTest : public EditorSimTest {
 protected:
  void OnServer(const std::function<void(CMachineManager&)>& look) {
    // The look runs inside WithData, so the store should be used there and no reference to it
    // kept.
    server->Server().WithData([&](CSimData& data) { look(data.Store()); });
  }
  // The machine tree's command on its root.
  void TreeCommand(int id) {
    CMachineTreeView& view = *frame->MachineTreeView();
    // The root is made current before the command is given, so that the command applies to it and
    // not to an item selected earlier.
    view.Tree().setCurrentItem(view.RootItem());
    view.findChild<CMachineTreeCommands*>()->OnCommand(id);
  }
};

// Saves through five editors in turn, then checks the server, then the console after a new login.
// The server is compared before the console's copies are emptied, so a failure shows which of the
// two directions broke.
TEST_F(PolicyEditorsSimTest, SavedEditsAreOnTheServerAndBackAfterANewLogin) {
  DialogAnswerer answer;
  // The three answers belong to nested dialogs: the library overview opens the word list, which
  // opens the word entry. They are queued ahead because the command returns only when the dialogs
  // have closed.
  answer.OnDialog(ids::IDD_ALL_LIB_MANAGER).Press(ids::IDC_LIB_KEYWORDS).Ok();
  answer.OnDialog(ids::IDD_LIB_MANAGER).Press(ids::IDC_LIB_ADD).Ok();
  answer.OnDialog(ids::IDD_ADD_KEY_WORD).SetText(ids::IDC_KEY_WORD, "Casino").Ok();
  TreeCommand(ids::ID_TREE_LIBRARIES);
  EXPECT_TRUE(answer.Done());

  // Cancel does not undo the addition: the address is sent as soon as its question is answered
  // with Yes, not when the list closes.
  answer.OnDialog(ids::IDD_NO_BLOCK_MANAGER).Press(ids::IDC_NO_BLOCK_ADD).Cancel();
  answer.OnDialog(ids::IDD_ADD_NO_BLOCK_IP).SetText(ids::IDC_NO_BLOCK_IP, "10.200.0.7").Ok();
  answer.OnBox().Yes();
  EXPECT_TRUE(frame->OnCommand(ids::ID_NO_BLOCK_ADDRESSES));
  EXPECT_TRUE(answer.Done());

  // Group 0's forum filter, shown through the root.
  answer.OnDialog(ids::IDD_CONTENT_FILTER_RULE)
      .Then([](QWidget& dialog) {
        // The cast to a reference throws if another dialog has come up, so a wrong editor cannot
        // go unnoticed.
        auto& filter = dynamic_cast<CContentFilterRuleDlg&>(dialog);
        filter.Tree()->setCurrentItem(filter.Tree()->GetRootItem());
        // Being current and being ticked are separate: the root is the current item, while the
        // tick goes to its first child.
        filter.Tree()->GetRootItem()->child(0)->setCheckState(0, Qt::Checked);
      })
      .Press(ids::IDC_FILTER_ADD)
      .SetChecked(ids::IDC_EDITOR_BLOCK, true)
      .Ok();
  answer.OnDialog(ids::IDD_ADD_KEY_WORD).SetText(ids::IDC_KEY_WORD, "gamble").Ok();
  EXPECT_TRUE(frame->OnCommand(ids::ID_FILTER_FORUM));
  EXPECT_TRUE(answer.Done());

  // The total bandwidth of one machine.
  CPolicyStore::MachinePosition position;
  Store().GetFirstMachinePosition(position);
  // The first machine in the store will do, but there must be one, as the result is dereferenced
  // unchecked. Its address is kept for the comparisons after the new login.
  const uint32_t machine = Store().GetNextMachine(position)->m_dwIp;
  answer.OnDialog(ids::IDD_FLUX_RULE_CONTROL)
      .Then(
          [machine](QWidget& dialog) { dynamic_cast<CFluxRuleControlDlg&>(dialog).Tree()->CheckMachineByIp(machine); })
      .SetChecked(ids::IDC_FLUX_ENABLED, true)
      .SetText(ids::IDC_FLUX_UP_K, "1234")
      .Ok();
  answer.OnBox().Yes();
  EXPECT_TRUE(frame->OnCommand(ids::ID_FLUX_TOTAL));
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

  // Requests travel asynchronously, so neither the request counts nor the server's store can be
  // relied on before this.
  ASSERT_TRUE(SyncWithServer(*frame));
  EXPECT_EQ(Count(MSG_IDLE_RANGES), 1u);
  EXPECT_EQ(Count(MSG_GET_MACHINE_LIST), machineLoads);
  EXPECT_EQ(frame->MachineTreeView()->CountMachineItems(), machineItems);
  OnServer([machine](CMachineManager& store) { EXPECT_TRUE(HoldsTheEdits(store, machine)); });
  // Boxes the test expected were answered above; anything in this list would be an unforeseen
  // message.
  EXPECT_TRUE(boxes.texts.empty());

  // The console's copies emptied, then filled again by the login chain.
  Store().GetWordLibraries().ForLibType(10)->RemoveAll();
  Store().GetNeverBlocked().RemoveAll();
  Store().GetIdleRanges().RemoveAll();
  Store().GetGroupRule(0)->GetContentFilters()->Clear();
  frame->MachineTreeView()->SetLoginDialog([](QWidget*) { return true; });  // the stored login as it is
  ASSERT_TRUE(frame->MachineTreeView()->ConnectToServer());
  // Repeats the comparison for up to 10 seconds, since the login chain fills the store reply by
  // reply after ConnectToServer has returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return HoldsTheEdits(Store(), machine); }, 10000));
}

// Runs each command against the real frame and cancels the dialog, so nothing is saved. The
// caption tells apart commands that share one dialog.
TEST_F(PolicyEditorsSimTest, EveryFilterAndBandwidthCommandOpensItsEditorOnItsKind) {
  struct Case {
    int command;
    int dialog;
    uint32_t caption;
  };
  // The captions follow no formula and are listed one by one: the send-mail filter has 275 but the
  // forum filter 274, and bandwidth goes from 265 to 267.
  const Case cases[] = {
      {ids::ID_FILTER_SEND_MAIL, ids::IDD_CONTENT_FILTER_RULE, 275},
      {ids::ID_FILTER_RECEIVE_MAIL, ids::IDD_CONTENT_FILTER_RULE, 276},
      {ids::ID_FILTER_FORUM, ids::IDD_CONTENT_FILTER_RULE, 274},
      {ids::ID_FILTER_QQ_NUMBER, ids::IDD_CONTENT_FILTER_RULE, 271},
      {ids::ID_FILTER_MSN, ids::IDD_CONTENT_FILTER_RULE, 356},
      {ids::ID_FILTER_YAHOO, ids::IDD_CONTENT_FILTER_RULE, 357},
      {ids::ID_FILTER_QQ_ROOM, ids::IDD_CONTENT_FILTER_RULE, 359},
      {ids::ID_FILTER_ICQ, ids::IDD_CONTENT_FILTER_RULE, 358},
      {ids::ID_FLUX_TOTAL, ids::IDD_FLUX_RULE_CONTROL, 254},
      {ids::ID_FLUX_TCP, ids::IDD_FLUX_RULE_CONTROL, 255},
      {ids::ID_FLUX_UDP, ids::IDD_FLUX_RULE_CONTROL, 256},
      {ids::ID_FLUX_ICMP, ids::IDD_FLUX_RULE_CONTROL, 257},
      {ids::ID_FLUX_IGMP, ids::IDD_FLUX_RULE_CONTROL, 258},
      {ids::ID_FLUX_WEB, ids::IDD_FLUX_RULE_CONTROL, 259},
      {ids::ID_FLUX_MAIL, ids::IDD_FLUX_RULE_CONTROL, 260},
      {ids::ID_FLUX_FTP, ids::IDD_FLUX_RULE_CONTROL, 261},
      {ids::ID_FLUX_QQ, ids::IDD_FLUX_RULE_CONTROL, 262},
      {ids::ID_FLUX_MSN, ids::IDD_FLUX_RULE_CONTROL, 263},
      {ids::ID_FLUX_POPO, ids::IDD_FLUX_RULE_CONTROL, 264},
      {ids::ID_FLUX_UC, ids::IDD_FLUX_RULE_CONTROL, 265},
      {ids::ID_FLUX_YAHOO, ids::IDD_FLUX_RULE_CONTROL, 267},
      {ids::ID_FLUX_ICQ, ids::IDD_FLUX_RULE_CONTROL, 268},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A fresh answerer for each command keeps an unused answer from being taken by the next one.
    DialogAnswerer answer;
    answer.OnDialog(c.dialog)
        .Then([&](QWidget& dialog) {
          EXPECT_EQ(dialog.windowTitle(), Str(c.caption));
          // The editor must belong to the main frame, whichever command opened it.
          EXPECT_EQ(dialog.parentWidget(), frame.get());
        })
        .Cancel();
    EXPECT_TRUE(frame->OnCommand(c.command));
    EXPECT_TRUE(answer.Done());
  }
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
