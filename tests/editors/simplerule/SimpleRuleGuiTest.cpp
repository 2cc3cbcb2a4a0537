// The simple switch-mask editors' windows: the bit of every box, what the dialogs store and send, and the
// presets. Their window-free core is tested in SimpleRuleRequestsTest.cpp.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/machines/FindMachineDlg.h"
#include "console/machines/SendMessageDlg.h"
#include "console/shell/MainFrame.h"
#include "editors/Register.h"
#include "editors/simplerule/AllMachineSimpleRuleDlg.h"
#include "editors/simplerule/GroupRuleSetDlg.h"
#include "editors/simplerule/IPRuleSetDlg.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "editors/simplerule/core/SimpleRuleBits.h"
#include "editors/simplerule/core/SimpleRuleRequests.h"
#include "link/MessageTypes.h"
#include "res/StringTable.h"
#include "res/ids/MachineDlgIds.h"
#include "res/ids/MachineTreeExIds.h"
#include "res/ids/MainFrameIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestContext.h"

namespace {

// Checks first how the boxes of the rule page map to the bits of a switch mask, then runs the
// global, group and machine dialogs over a hand-filled manager and a captured link. A mask goes
// from the manager into the boxes when its item is preset or selected; OK asks its question, then
// writes the boxes back to the manager and sends them. Global and group rules keep their stored
// bits that have no box, while a machine's mask is built from the boxes alone. Masks and machines
// are set up before a dialog is made, since a preset is shown at once.
constexpr uint64_t Bit(int bit) { return uint64_t{1} << bit; }
// Masks are stored signed but built unsigned here, because bit 63 is the sign bit. Mask(Bit(63))
// is therefore the lowest int64_t, and a mask holding it goes out as a negative decimal number.
constexpr int64_t Mask(uint64_t bits) { return static_cast<int64_t>(bits); }
// The seven bits that no box shows. With the 57 rows of kTable they make up all 64 bits.
constexpr uint64_t kUnboxed = Bit(16) | Bit(25) | Bit(33) | Bit(34) | Bit(47) | Bit(53) | Bit(63);

// Bit and check box, as the table of the switch mask gives them.
struct BitBox {
  int bit;
  int id;
};
// Ids do not rise with the bits: bit 8 is box 1386 and bit 10 is box 1079. The tests below use
// bare ids, which can be looked up here.
constexpr BitBox kTable[] = {
    {0, 1073},  {1, 1081},  {2, 1082},  {3, 1083},  {4, 1097},  {5, 1096},  {6, 1475},  {7, 1086},  {8, 1386},
    {9, 1388},  {10, 1079}, {11, 1080}, {12, 1076}, {13, 1084}, {14, 1071}, {15, 1072}, {17, 1113}, {18, 1122},
    {19, 1088}, {20, 1231}, {21, 1232}, {22, 1236}, {23, 1234}, {24, 1237}, {26, 1235}, {27, 1233}, {28, 1282},
    {29, 1281}, {30, 1283}, {31, 1291}, {32, 1470}, {35, 1242}, {36, 1239}, {37, 1241}, {38, 1089}, {39, 1090},
    {40, 1238}, {41, 1094}, {42, 1093}, {43, 1240}, {44, 1092}, {45, 1095}, {46, 1091}, {48, 1469}, {49, 1465},
    {50, 1472}, {51, 1482}, {52, 1474}, {54, 1471}, {55, 1468}, {56, 1098}, {57, 1476}, {58, 1477}, {59, 1478},
    {60, 1479}, {61, 1480}, {62, 1481},
};

// The parse result is dereferenced at once, so text must be a valid address.
uint32_t Ip(const std::string& text) { return *ParseIp(text); }

QCheckBox* BoxOf(const QWidget& dialog, int id) { return FindById<QCheckBox>(&dialog, id); }

TEST(SimpleRuleBitsTest, EveryBoxSetsItsOwnBitAndNoOther) {
  // A box added to the page's count without a row here fails at once, instead of going untested.
  ASSERT_EQ(std::size(kTable), kSimpleRuleBoxCount);
  CSimpleRulePage page;
  for (const BitBox& row : kTable) {
    SCOPED_TRACE(row.id);
    ASSERT_NE(page.Box(row.id), nullptr);
    // The page is shared by all rows, so the box checked for the row before has to be cleared
    // first.
    SimpleRuleToDialog(&page, 0);
    page.Box(row.id)->setChecked(true);
    // Starting from zero, bits without a box add nothing, and the result is exactly what the one
    // checked box wrote.
    int64_t mask = 0;
    SimpleRuleFromDialog(&page, mask);
    EXPECT_EQ(static_cast<uint64_t>(mask), Bit(row.bit));
    // And back: the bit checks that box alone.
    SimpleRuleToDialog(&page, Mask(Bit(row.bit)));
    EXPECT_EQ(ReadSimpleRuleBoxes(&page), Bit(row.bit));
    EXPECT_TRUE(page.Box(row.id)->isChecked());
  }
}

TEST(SimpleRuleBitsTest, BitsWithoutABoxKeepTheirValue) {
  CSimpleRulePage page;
  // -1 has all 64 bits set, so every box gets checked, yet reading the boxes back gives only the
  // 57 bits they stand for.
  SimpleRuleToDialog(&page, -1);
  EXPECT_EQ(ReadSimpleRuleBoxes(&page), ~kUnboxed);
  SimpleRuleToDialog(&page, 0);
  // SimpleRuleFromDialog changes the mask it is given. With all boxes clear it takes the 57 boxed
  // bits out of -1 and leaves the seven others.
  int64_t mask = -1;
  SimpleRuleFromDialog(&page, mask);
  EXPECT_EQ(static_cast<uint64_t>(mask), kUnboxed);
  // Unchecking 1291 changes bit 31 only.
  mask = Mask(Bit(31) | Bit(33) | Bit(63) | Bit(0));
  // Of these four bits, 0 and 31 are shown in boxes. 33 and 63 come through only because the same
  // mask is passed in again when the boxes are read.
  SimpleRuleToDialog(&page, mask);
  page.Box(1291)->setChecked(false);
  SimpleRuleFromDialog(&page, mask);
  EXPECT_EQ(static_cast<uint64_t>(mask), Bit(33) | Bit(63) | Bit(0));
}

TEST(SimpleRuleBitsTest, BoxSkypeIsHiddenButFollowsTheMask) {
  CSimpleRulePage page;
  // A child widget is never visible before its parent is shown, so without this the check on 1242
  // would prove nothing and the one on 1291 would fail.
  page.show();
  EXPECT_FALSE(page.Box(1242)->isVisible());
  EXPECT_TRUE(page.Box(1291)->isVisible());
  SimpleRuleToDialog(&page, Mask(Bit(35)));
  // Bit 35 belongs to the hidden box 1242. As the mask starts at zero, the bit can only come from
  // that box's state.
  int64_t mask = 0;
  SimpleRuleFromDialog(&page, mask);
  EXPECT_EQ(static_cast<uint64_t>(mask), Bit(35));
}

class SimpleRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Groups marked as used are listed in the tree beside group 0, so its root gets three
    // children: 0, 3 and 5.
    for (int g : {3, 5}) manager.GetGroupRule(g)->m_nUsed = 1;
    manager.GetPurView()->m_nOPGid = -1;
    manager.GetPurView()->m_bSetRule = 1;
    // The account word in the headers of the requests is compared with this id.
    manager.GetPurView()->m_nUserId = 7;
    // The member answer is read when a box comes up, not now, so a test can change the reply
    // between two clicks.
    SetMessageBoxResponder([this](const BoxRequest& request) {
      boxes.push_back(request.text);
      return answer;
    });
  }
  // The responder points to this fixture, so it has to be removed before the fixture is destroyed.
  void TearDown() override { SetMessageBoxResponder({}); }

  // Adds a machine whose MAC differs from the others only in its last byte. The global and group
  // rules are shared with the manager and only the own rule belongs to the record, so ownMask sets
  // this machine's mask alone. The manager owns the record afterwards; the returned pointer is
  // good only as long as it keeps it.
  CMachineItem* Add(uint32_t ip, int group, uint8_t macEnd, int64_t ownMask = 0) {
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = ip;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macEnd};
    record->SetMac(mac);
    record->m_nGroup = group;
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(group);
    record->GetOwnRule().m_nSwitchMask = ownMask;
    return manager.AddMachine(std::move(record));
  }
  // Control 1 is the dialog's OK button.
  static void ClickOk(QWidget& dialog) { QTest::mouseClick(FindById<QPushButton>(&dialog, 1), Qt::LeftButton); }

  CMachineManager manager;
  LinkCapture capture;
  TestContext context{manager, capture.link};
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  QStringList boxes;
};

TEST_F(SimpleRuleTest, GlobalDialogShowsTheGlobalMaskAndSendsTheNewOneAfterYes) {
  // Bit 0 has a box, 33 and 63 have none, so the mask shows both what is displayed and what has to
  // survive unseen.
  manager.GetGlobalRule()->m_nSwitchMask = Mask(Bit(0) | Bit(33) | Bit(63));
  CAllMachineSimpleRuleDlg dialog(context.m_context);
  EXPECT_TRUE(BoxOf(dialog, 1073)->isChecked());
  // The tree is just its root, already checked, so OK has a target without a tick from the user.
  EXPECT_EQ(dialog.Tree()->GetRootItem()->childCount(), 0);
  EXPECT_EQ(CMachineTreeEx::GetState(dialog.Tree()->GetRootItem()), Qt::Checked);
  (void)SaveScreenshot(dialog, "simple-rule-global", QSize(1000, 640));

  BoxOf(dialog, 1291)->setChecked(true);
  answer = QMessageBox::No;
  ClickOk(dialog);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].toStdU16String(), LoadStr(165));
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(manager.GetGlobalRule()->m_nSwitchMask, Mask(Bit(0) | Bit(33) | Bit(63)));
  EXPECT_TRUE(capture.Sent().empty());

  // After No the dialog is still open with its boxes as they were, so the second click applies the
  // same change.
  answer = QMessageBox::Yes;
  ClickOk(dialog);
  // Bit 31 comes from box 1291, bit 0 from its box, and 33 and 63 from the stored mask.
  const int64_t expected = Mask(Bit(0) | Bit(31) | Bit(33) | Bit(63));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(manager.GetGlobalRule()->m_nSwitchMask, expected);
  const std::vector<DecodedPacket> sent = capture.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_SET_SIMPLE_RULE));
  EXPECT_EQ(sent[0].header.AccountWord(0), 7u);
  EXPECT_EQ(sent[0].fields,
            (FieldList{{"rtype", "50"}, {"rid", "255.255.255.255"}, {"rvalue", std::to_string(expected)}}));
}

TEST_F(SimpleRuleTest, NoDialogOpensWithoutAStore) {
  // A frame whose machine document has not started has no store: the registered rule commands open nothing.
  CMainFrame frame(context.m_settings);
  RegisterEditorDialogs(frame);
  DialogAnswerer answer;  // fails the test on any dialog that opens
  // Shows that the command is registered, so the refusals below come from the absent store and not
  // from an unknown command.
  EXPECT_TRUE(frame.IsCommandAvailable(ids::ID_IP_RULE));
  EXPECT_FALSE(frame.OpenSingleMachineRule(5, Ip("10.0.5.2")));
  EXPECT_FALSE(frame.OpenGroupRule(5));
  EXPECT_FALSE(frame.OnCommand(ids::ID_IP_RULE));
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SimpleRuleTest, GroupDialogSendsOneRequestPerCheckedGroupKeepingBitsWithoutABox) {
  // Each group gets one bit with a box and one without: 4 and 33 for group 3, 12 and 63 for group
  // 5.
  manager.GetGroupRule(3)->m_nSwitchMask = Mask(Bit(33) | Bit(4));
  manager.GetGroupRule(5)->m_nSwitchMask = Mask(Bit(63) | Bit(12));
  CGroupRuleSetDlg dialog(context.m_context);
  // Without a preset nothing is checked, and nothing shown until an item is selected.
  ClickOk(dialog);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].toStdU16String(), LoadStr(183));
  EXPECT_EQ(dialog.result(), 0);

  QTreeWidgetItem* root = dialog.Tree()->GetRootItem();
  ASSERT_EQ(root->childCount(), 3);  // groups 0, 3 and 5
  // Selecting and checking are separate: the selected item decides which mask the boxes show, the
  // check marks decide which groups receive it.
  dialog.Tree()->setCurrentItem(root->child(1));
  EXPECT_TRUE(BoxOf(dialog, 1097)->isChecked());  // group 3's bit 4
  root->child(1)->setCheckState(0, Qt::Checked);
  root->child(2)->setCheckState(0, Qt::Checked);
  BoxOf(dialog, 1291)->setChecked(true);
  // Drops the text of box 183, so that the count below covers the second click only.
  boxes.clear();
  ClickOk(dialog);
  ASSERT_EQ(boxes.size(), 1);
  // One question names both groups, though each group gets its own request.
  EXPECT_EQ(boxes[0], QString::fromUtf8("您确定要把选定的规则应用到:\r\n默认组3(3) 默认组5(5) "));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The boxes as they stand go to both groups; each keeps its own bits without a box.
  EXPECT_EQ(manager.GetGroupRule(3)->m_nSwitchMask, Mask(Bit(33) | Bit(4) | Bit(31)));
  // Bits 4 and 31 are the boxes as they stand and 63 is the group's own. Its former bit 12 is
  // gone, because that bit has a box and the box was unchecked.
  EXPECT_EQ(manager.GetGroupRule(5)->m_nSwitchMask, Mask(Bit(63) | Bit(4) | Bit(31)));
  const std::vector<DecodedPacket> sent = capture.Sent();
  ASSERT_EQ(sent.size(), 2u);
  // The group number travels as the first part of an address, so group 3 is sent as 3.0.0.0.
  // Requests follow the order of the groups in the tree.
  EXPECT_EQ(
      sent[0].fields,
      (FieldList{{"rtype", "20"}, {"rid", "3.0.0.0"}, {"rvalue", std::to_string(Mask(Bit(33) | Bit(4) | Bit(31)))}}));
  EXPECT_EQ(*FindField("rid", sent[1].fields), "5.0.0.0");
  EXPECT_EQ(sent[1].header.AccountWord(0), 7u);
}

TEST_F(SimpleRuleTest, PresetGroupIsShownSoOkWithoutAChangeKeepsItsMask) {
  // Bit 35 sits in the hidden box and bit 47 has no box at all; both must come back unchanged
  // along with the visible 0 and 20.
  const int64_t mask = Mask(Bit(0) | Bit(20) | Bit(35) | Bit(47));
  manager.GetGroupRule(5)->m_nSwitchMask = mask;
  CGroupRuleSetDlg dialog(context.m_context, 5);
  QTreeWidgetItem* root = dialog.Tree()->GetRootItem();
  ASSERT_EQ(root->childCount(), 1);  // only the preset group
  EXPECT_EQ(dialog.Tree()->currentItem(), root->child(0));
  EXPECT_TRUE(BoxOf(dialog, 1231)->isChecked());
  // The preset group is already checked, so this goes straight to the question instead of ending
  // at box 183.
  ClickOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(manager.GetGroupRule(5)->m_nSwitchMask, mask);
  ASSERT_EQ(capture.Sent().size(), 1u);
  EXPECT_EQ(*FindField("rvalue", capture.Sent()[0].fields), std::to_string(mask));
}

TEST_F(SimpleRuleTest, PresetMachineIsShownAndOkSendsItsBoxesWithTheBitsWithoutABoxClear) {
  // Bits 14 and 62 have visible boxes, 35 the hidden one and 16 none, so each way a bit can fare
  // is covered.
  const int64_t mask = Mask(Bit(14) | Bit(16) | Bit(35) | Bit(62));
  // A second machine in the same group, with another mask, shows whether the preset reaches
  // further than its own address.
  Add(Ip("10.0.5.1"), 5, 1, Mask(Bit(0)));
  Add(Ip("10.0.5.2"), 5, 2, mask);
  manager.GetGroupRule(5)->m_nSwitchMask = Mask(Bit(1));
  CIPRuleSetDlg dialog(context.m_context, 5, Ip("10.0.5.2"));
  QTreeWidgetItem* root = dialog.Tree()->GetRootItem();
  ASSERT_EQ(root->childCount(), 1);
  ASSERT_EQ(root->child(0)->childCount(), 1);  // only the preset machine
  EXPECT_TRUE(BoxOf(dialog, 1071)->isChecked());
  // Box 1081 is bit 1, which only the group's mask holds. Unchecked, it shows that the boxes
  // display the machine's own mask, not the group's.
  EXPECT_FALSE(BoxOf(dialog, 1081)->isChecked());
  ClickOk(dialog);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QString::fromUtf8("您确定要把选定的规则应用到:\r\n10.0.5.2,"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The machine's mask is made afresh from the boxes: bit 16 has no box and goes out clear; the hidden box 1242
  // followed the mask shown.
  const int64_t sentMask = mask & ~Mask(Bit(16));
  EXPECT_EQ(manager.FindMachineByIp(Ip("10.0.5.2"))->GetOwnRule().m_nSwitchMask, sentMask);
  EXPECT_EQ(manager.FindMachineByIp(Ip("10.0.5.1"))->GetOwnRule().m_nSwitchMask, Mask(Bit(0)));
  const std::vector<DecodedPacket> sent = capture.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_SET_MACHINE_RULE));
  // A machine is sent as MAC, address and decimal mask joined by slashes. The MAC ends in 02, the
  // last byte given to Add.
  EXPECT_EQ(sent[0].fields, (FieldList{{"srule", "00:1A:2B:3C:4D:02/10.0.5.2/" + std::to_string(sentMask)}}));
}

TEST_F(SimpleRuleTest, MachineDialogShowsTheMaskOfTheSelectedItem) {
  // Global, group and machine rules get one bit each, 19, 20 and 21, so the boxes tell whose mask
  // is shown.
  manager.GetGlobalRule()->m_nSwitchMask = Mask(Bit(19));
  manager.GetGroupRule(3)->m_nSwitchMask = Mask(Bit(20));
  Add(Ip("10.0.3.1"), 3, 1, Mask(Bit(21)));
  CIPRuleSetDlg dialog(context.m_context);
  EXPECT_EQ(ReadSimpleRuleBoxes(&dialog), 0u);  // nothing preset, nothing shown
  QTreeWidgetItem* root = dialog.Tree()->GetRootItem();
  // The root's children are the groups 0, 3 and 5 in that order, so index 1 is group 3.
  QTreeWidgetItem* group3 = root->child(1);
  const std::pair<QTreeWidgetItem*, uint64_t> cases[] = {
      {root, Bit(19)}, {group3, Bit(20)}, {group3->child(0), Bit(21)}};
  for (const auto& [item, bits] : cases) {
    dialog.Tree()->setCurrentItem(item);
    EXPECT_EQ(ReadSimpleRuleBoxes(&dialog), bits);
  }
  // Once the store no longer holds the records, selecting an item leaves the boxes as they stand.
  dialog.Tree()->setCurrentItem(root);
  manager.RemoveAllMachines();
  dialog.Tree()->setCurrentItem(group3->child(0));
  // Bit 19 is left from the root selected before. Had the machine's mask still been shown, this
  // would read bit 21.
  EXPECT_EQ(ReadSimpleRuleBoxes(&dialog), Bit(19));
}

TEST_F(SimpleRuleTest, WithoutAPresetTheBoxesStayUncheckedUntilAnItemIsSelected) {
  // The tree makes its root current when it takes the focus, without selecting it: nothing is shown then.
  manager.GetGlobalRule()->m_nSwitchMask = Mask(Bit(19));
  using Make = std::function<std::unique_ptr<CRuleTreeDlg>()>;
  const std::pair<const char*, Make> dialogs[] = {
      {"group rule", [&] { return std::make_unique<CGroupRuleSetDlg>(context.m_context); }},
      {"machine rule", [&] { return std::make_unique<CIPRuleSetDlg>(context.m_context); }},
  };
  for (const auto& [name, make] : dialogs) {
    SCOPED_TRACE(name);
    const std::unique_ptr<CRuleTreeDlg> dialog = make();
    dialog->show();
    dialog->activateWindow();
    // A widget gets the focus only in an active window, and activation may take a while, so the
    // test waits before it calls setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->Tree()->setFocus(Qt::TabFocusReason);
    QTreeWidgetItem* root = dialog->Tree()->GetRootItem();
    // If the focus had not made the root current, the empty boxes below would prove nothing.
    ASSERT_EQ(dialog->Tree()->currentItem(), root);
    EXPECT_EQ(ReadSimpleRuleBoxes(dialog.get()), 0u);
    // A click on the current item selects it, and its rule set is shown.
    QWidget* viewport = dialog->Tree()->viewport();
    // The root is current already, so this click changes the selection but not the current item. A
    // dialog that reacted only to a new current item would leave the boxes empty here.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, dialog->Tree()->visualItemRect(root).center());
    EXPECT_TRUE(root->isSelected());
    EXPECT_EQ(ReadSimpleRuleBoxes(dialog.get()), Bit(19));
  }
}

TEST_F(SimpleRuleTest, TheTreesOfTheDialogsFindMachinesThroughTheFindDialog) {
  // The two machines stand in different groups, so a search that checked a whole group or the
  // wrong branch would show in the result.
  Add(Ip("10.0.5.2"), 5, 2);
  Add(Ip("10.0.3.2"), 3, 3);
  using Make = std::function<std::unique_ptr<QDialog>()>;
  const std::pair<const char*, Make> dialogs[] = {
      {"machine rules", [&] { return std::make_unique<CIPRuleSetDlg>(context.m_context); }},
      {"send message", [&] { return std::make_unique<CSendMsgDlg>(nullptr, context.m_context); }},
  };
  for (const auto& [name, make] : dialogs) {
    SCOPED_TRACE(name);
    const std::unique_ptr<QDialog> dialog = make();
    // The two dialogs have only the tree class in common here, so the tree is found by its type.
    auto* tree = dialog->findChild<CMachineTreeEx*>();
    ASSERT_NE(tree, nullptr);
    DialogAnswerer answer;
    // Queued before the action is triggered, since the action is what opens the find dialog.
    answer.OnDialog<CFindMachineDlg>().SetText(ids::IDC_FIND_ADDRESS, "10.0.3.2").Ok();
    FindById<QAction>(tree, ids::ID_TREEEX_FIND_MACHINE)->trigger();
    EXPECT_TRUE(answer.Done());
    std::vector<uint32_t> checked;
    tree->GetCheckedIps(checked);
    EXPECT_EQ(checked, std::vector<uint32_t>{Ip("10.0.3.2")});
  }
}

}  // namespace
