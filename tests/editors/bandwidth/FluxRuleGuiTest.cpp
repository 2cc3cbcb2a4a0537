// The bandwidth editor's window: the kind and caption it opens with, the page it shows for a tree item and its
// enabling rules, what OK reads, refuses, stores and sends, and the link check. The window-free core is tested
// in FluxRuleEditsTest.cpp.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "console/controls/MachineTreeEx.h"
#include "editors/bandwidth/FluxRuleControlDlg.h"
#include "link/MessageTypes.h"
#include "res/ids/PolicyEditorIds.h"
#include "tests/editors/EditorGuiTest.h"
#include "tests/support/Screenshot.h"

namespace {

using Slot = CBandWidthManager::Slot;

class FluxRuleTest : public EditorGuiTest {
 protected:
  void SetUp() override {
    EditorGuiTest::SetUp();
    for (int g : {3, 5}) manager.GetGroupRule(g)->m_nUsed = 1;
    AddMachine(Ip("192.168.0.5"), 3, 0x55);
    AddMachine(Ip("192.168.0.6"), 5, 0x66);
  }
  // Returns the live slot and not a copy: assigning to it seeds the rule, and reading it after OK
  // shows what was stored. The address must be one that SetUp added, as the lookup is
  // dereferenced.
  Slot& SlotOf(const char* ip, int kind) {
    return manager.FindMachineByIp(Ip(ip))->GetOwnRule().GetBandWidth().GetSlot(kind);
  }
  template <typename Control>
  static Control* At(const QWidget& dialog, int id) {
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. It reports
    // the id, but a null pointer still goes back to the caller, so the ids passed must exist in
    // the dialog with the type asked for.
    Control* control = FindById<Control>(&dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  static QString Text(const QWidget& dialog, int id) { return At<QLineEdit>(dialog, id)->text(); }
  static bool Enabled(const QWidget& dialog, int id) { return At<QWidget>(dialog, id)->isEnabled(); }
  // QAbstractButton is the common base of check boxes and radio buttons, so one helper reads both.
  static bool Checked(const QWidget& dialog, int id) { return At<QAbstractButton>(dialog, id)->isChecked(); }
};

TEST_F(FluxRuleTest, OpensEmptyWithTheAlarmAndNoPeriodAndSendsThatWithoutASelection) {
  CFluxRuleControlDlg dialog(context.m_context, 5);
  (void)SaveScreenshot(dialog, "bandwidth-rule", QSize(1000, 620));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("WEB流量、带宽、在线时间控制管理"));
  EXPECT_TRUE(Checked(dialog, ids::IDC_EDITOR_ALARM));
  EXPECT_FALSE(Checked(dialog, ids::IDC_EDITOR_BLOCK));
  EXPECT_TRUE(Checked(dialog, ids::IDC_FLUX_NO_PERIOD));
  EXPECT_FALSE(Checked(dialog, ids::IDC_FLUX_ENABLED));
  for (int id : {ids::IDC_FLUX_UNIT_MINUTES, ids::IDC_FLUX_UP_K, ids::IDC_FLUX_DOWN_K, ids::IDC_FLUX_ONLINE_MINUTES,
                 ids::IDC_FLUX_UP_M, ids::IDC_FLUX_DOWN_M}) {
    EXPECT_TRUE(Text(dialog, id).isEmpty()) << id;
    EXPECT_FALSE(Enabled(dialog, id)) << id;
  }

  Click(dialog, 1);  // nothing checked
  // Reading the boxes also empties the list; the count of 1 after the next click therefore covers
  // that click alone.
  EXPECT_EQ(Boxes(), Box(164));
  // Checking an item marks the target without making it current, so the page keeps its empty
  // opening state. The group's check reaches its machine, whose address turns up in the request.
  dialog.Tree()->GetRootItem()->child(1)->setCheckState(0, Qt::Checked);  // group 3, not selected
  Click(dialog, 1);
  EXPECT_EQ(Boxes().size(), 1u);  // the question, answered Yes
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_SET_FLUX_RULE));
  // Kind 5 is followed by eight zeros and the alarm's 8. Empty edits are read as 0 and not as a
  // default slot's amounts such as 2000 and 4000.
  EXPECT_EQ(sent[0].fields, (FieldList{{"flv", "192.168.0.5/00:11:22:33:44:55/5/0/0/0/0/0/0/0/0/8"}}));
  EXPECT_EQ(SlotOf("192.168.0.5", 5), (Slot{0, 0, 0, 0, 0, 0, 0, 0, 8}));
}

TEST_F(FluxRuleTest, AKindOutsideTheSixteenEditsKindZero) {
  for (int32_t kind : {16, -1}) {
    CFluxRuleControlDlg dialog(context.m_context, kind);
    EXPECT_EQ(dialog.Kind(), 0);
    EXPECT_EQ(dialog.windowTitle(), Str(254));
  }
}

TEST_F(FluxRuleTest, ASelectedItemShowsItsSlotAndTheEditsFollowTheBoxes) {
  // The values follow the page: control on, unit 5 minutes, 100 K up, 200 K down, period 2 (week),
  // 60 minutes online, 7 M up, 8 M down, action 1 (block). They differ enough that two swapped
  // edits would show.
  SlotOf("192.168.0.6", 2) = Slot{1, 5, 100, 200, 2, 60, 7, 8, 1};
  manager.GetGroupRule(3)->GetBandWidth().GetSlot(2) = Slot{0, 1, 2, 3, 7, -1, 5, 6, 8};
  CFluxRuleControlDlg dialog(context.m_context, 2);
  dialog.Tree()->CheckMachineByIp(Ip("192.168.0.6"));  // selects it
  EXPECT_TRUE(Checked(dialog, ids::IDC_FLUX_ENABLED));
  EXPECT_TRUE(Checked(dialog, ids::IDC_FLUX_WEEK));
  EXPECT_TRUE(Checked(dialog, ids::IDC_EDITOR_BLOCK));
  EXPECT_FALSE(Checked(dialog, ids::IDC_EDITOR_ALARM));
  EXPECT_EQ(Text(dialog, ids::IDC_FLUX_UP_K), "100");
  EXPECT_EQ(Text(dialog, ids::IDC_FLUX_DOWN_M), "8");
  for (int id : {ids::IDC_FLUX_UNIT_MINUTES, ids::IDC_FLUX_ONLINE_MINUTES, ids::IDC_FLUX_UP_M})
    EXPECT_TRUE(Enabled(dialog, id)) << id;
  // Loading a slot and reading it back without an edit must give the same slot, or a plain OK
  // would alter the rule.
  EXPECT_EQ(dialog.ReadRule(), SlotOf("192.168.0.6", 2));

  // Group 3: period 7 shows as none, its edits disabled; -1 shows unsigned; control off disables the rest.
  dialog.Tree()->setCurrentItem(dialog.Tree()->GetRootItem()->child(1));
  EXPECT_TRUE(Checked(dialog, ids::IDC_FLUX_NO_PERIOD));
  EXPECT_FALSE(Enabled(dialog, ids::IDC_FLUX_ONLINE_MINUTES));
  EXPECT_EQ(Text(dialog, ids::IDC_FLUX_ONLINE_MINUTES), "4294967295");
  EXPECT_FALSE(Checked(dialog, ids::IDC_FLUX_ENABLED));
  EXPECT_FALSE(Enabled(dialog, ids::IDC_FLUX_UP_K));
  EXPECT_FALSE(Checked(dialog, ids::IDC_EDITOR_BLOCK));
  EXPECT_TRUE(Checked(dialog, ids::IDC_EDITOR_ALARM));

  // The two switches work separately. With the control still off, a period enables the M edits;
  // later, with the control on, choosing no period disables them again while the K edits stay
  // under the control box.
  At<QRadioButton>(dialog, ids::IDC_FLUX_DAY)->click();
  EXPECT_TRUE(Enabled(dialog, ids::IDC_FLUX_UP_M));
  At<QCheckBox>(dialog, ids::IDC_FLUX_ENABLED)->click();
  EXPECT_TRUE(Enabled(dialog, ids::IDC_FLUX_DOWN_K));
  At<QRadioButton>(dialog, ids::IDC_FLUX_NO_PERIOD)->click();
  EXPECT_FALSE(Enabled(dialog, ids::IDC_FLUX_UP_M));
  At<QLineEdit>(dialog, ids::IDC_FLUX_UP_K)->setText("");
  // Disabled edits are read too, so 5 and 6 survive although no period is chosen. The emptied edit
  // gives 0, the unknown period 7 has become 0, and the text 4294967295, shown for -1, is cut to
  // INT32_MAX because it does not fit the signed field.
  EXPECT_EQ(dialog.ReadRule(), (Slot{1, 1, 0, 3, 0, INT32_MAX, 5, 6, 8}));
}

TEST_F(FluxRuleTest, ALimitWithoutAnActionIsRefusedWithNothingChanged) {
  struct Case {
    const char* name;
    bool enabled;
    int period;  // the radio's control id
    bool block;
    bool alarm;
    bool refused;
    uint8_t action;
  };
  const Case cases[] = {
      {"control on, neither box", true, ids::IDC_FLUX_NO_PERIOD, false, false, true, 0},
      {"control on, block only", true, ids::IDC_FLUX_NO_PERIOD, true, false, false, 1},
      {"a week's online time, neither box", false, ids::IDC_FLUX_WEEK, false, false, true, 0},
      {"nothing limited, neither box", false, ids::IDC_FLUX_NO_PERIOD, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager outlives the dialogs of the loop, so the slot an accepted case stored has to be
    // reset before the next one.
    SlotOf("192.168.0.5", 7) = Slot{};
    CFluxRuleControlDlg dialog(context.m_context, 7);
    // This also selects the machine and loads its slot into the page, so it must come before the
    // boxes are set; done afterwards, it would overwrite them.
    dialog.Tree()->CheckMachineByIp(Ip("192.168.0.5"));
    At<QCheckBox>(dialog, ids::IDC_FLUX_ENABLED)->setChecked(c.enabled);
    At<QRadioButton>(dialog, c.period)->setChecked(true);
    At<QCheckBox>(dialog, ids::IDC_EDITOR_BLOCK)->setChecked(c.block);
    At<QCheckBox>(dialog, ids::IDC_EDITOR_ALARM)->setChecked(c.alarm);
    // Drops whatever was shown so far, so that the count below starts at this OK.
    Boxes();
    Click(dialog, 1);
    const std::vector<QString> shown = Boxes();
    // The action check runs after the question has been answered Yes, so a refused case shows two
    // boxes and an accepted one just the question.
    ASSERT_EQ(shown.size(), c.refused ? 2u : 1u);  // the question, then 270
    if (c.refused) {
      EXPECT_EQ(shown[1], Str(270));
      // Result 0 means that the dialog was not accepted. The slot and the packets are checked as
      // well, because a refusal must come before the first write.
      EXPECT_EQ(dialog.result(), 0);
      EXPECT_EQ(SlotOf("192.168.0.5", 7), Slot{});
      EXPECT_TRUE(Sent().empty());
      continue;
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(SlotOf("192.168.0.5", 7).m_byAction, c.action);
    EXPECT_EQ(Sent().size(), 1u);
  }
}

TEST_F(FluxRuleTest, NoIsAnsweredOrTheLinkIsDownAndNothingChanges) {
  CFluxRuleControlDlg dialog(context.m_context, 0);
  dialog.Tree()->CheckAll();
  // Makes the page differ from the stored Slot{}, so that a write would be noticed. The alarm is
  // checked as well, so the action check has no reason to refuse and the answer or the link must
  // be what stops OK.
  At<QCheckBox>(dialog, ids::IDC_FLUX_ENABLED)->setChecked(true);
  answer = QMessageBox::No;
  Click(dialog, 1);
  answer = QMessageBox::Yes;
  // Dropped after the first click, so the same dialog meets both obstacles in turn. No ends the
  // first OK with the question alone; the second gets its Yes and then finds the link down, which
  // puts the link check after the question.
  DropLink();
  Click(dialog, 1);
  const std::vector<QString> shown = Boxes();
  ASSERT_EQ(shown.size(), 3u);  // the question twice, then 140
  EXPECT_EQ(shown[2], Str(140));
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(SlotOf("192.168.0.5", 0), Slot{});
  EXPECT_EQ(SlotOf("192.168.0.6", 0), Slot{});
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
