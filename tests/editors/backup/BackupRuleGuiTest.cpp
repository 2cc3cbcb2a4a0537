// The backup-rule editors' windows: the bit of every box, what the machine and full-page dialogs show for their
// presets, store and send, the full-page dialog's list of machines and its limit. Their window-free
// core is tested in BackupRuleRequestsTest.cpp.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QPlainTextEdit>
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
#include "console/controls/Str.h"
#include "editors/backup/BackupRulePage.h"
#include "editors/backup/IPSimpleBackRuleDlg.h"
#include "editors/backup/IPWebPageBackRuleDlg.h"
#include "editors/backup/core/BackupRuleBits.h"
#include "editors/simplerule/SimpleRulePage.h"
#include "link/MessageTypes.h"
#include "res/StringTable.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestContext.h"

namespace {

// Follows a 64-bit backup mask from a stored rule into check boxes and back, then into the
// machines' rules and the packets that carry them. The first tests work on bare pages. Those on
// the fixture open dialogs over an in-memory store, tick boxes and tree items, click OK and
// compare the message texts, the stored masks and the captured packets. The fixture's responder
// answers the message boxes, so a test has to set its answer before it clicks OK.
constexpr uint64_t Bit(int bit) { return uint64_t{1} << bit; }
// Bits are combined unsigned and turned signed only at the end, since the rules hold int64_t; a
// mask with bit 63 set comes out negative.
constexpr int64_t Mask(uint64_t bits) { return static_cast<int64_t>(bits); }
// Add gives this mask to a machine unless told otherwise. Bit 1 is clear in it, so a test that
// switches full-page backup on sees the stored value change.
constexpr int64_t kDefault = CRule::kMachineBackupMask;

// Bit, check box and whether the bit is set in the default mask, as the table of the backup mask gives them.
struct BitBox {
  int bit;
  int id;
  bool byDefault;
};
// The 49 rows here and the 15 bits of kUnboxed cover the 64 bits once each. A box added to the
// page needs a row here and its bit taken out of kUnboxed.
constexpr BitBox kTable[] = {
    {0, 1476, false},  {2, 1477, false},  {3, 1093, true},   {4, 1097, true},   {5, 1096, true},  {8, 1386, false},
    {9, 1388, false},  {10, 1079, false}, {11, 1080, false}, {12, 1076, true},  {13, 1090, true}, {14, 1089, true},
    {15, 1465, true},  {16, 1471, true},  {17, 1113, true},  {18, 1123, true},  {19, 1088, true}, {20, 1231, true},
    {21, 1232, true},  {22, 1236, true},  {23, 1234, true},  {24, 1468, false}, {25, 1482, true}, {26, 1235, true},
    {27, 1233, true},  {32, 1470, true},  {34, 1478, false}, {35, 1479, false}, {36, 1440, true}, {37, 1439, true},
    {38, 1441, true},  {39, 1438, true},  {40, 1242, true},  {41, 1448, true},  {42, 1472, true}, {44, 1474, true},
    {45, 1239, true},  {46, 1241, true},  {47, 1480, false}, {48, 1095, true},  {49, 1240, true}, {50, 1098, true},
    {51, 1475, false}, {52, 1483, true},  {54, 1238, true},  {56, 1481, false}, {57, 1094, true}, {58, 1092, true},
    {59, 1091, true},
};
// Bit 1 (the full-page dialog's) and the fourteen bits that no editor changes.
constexpr uint64_t kUnboxed = Bit(1) | Bit(6) | Bit(7) | Bit(28) | Bit(29) | Bit(30) | Bit(31) | Bit(33) | Bit(43) |
                              Bit(53) | Bit(55) | Bit(60) | Bit(61) | Bit(62) | Bit(63);

// Takes well-formed addresses only, as the parse result is dereferenced unchecked. The value is in
// network byte order, which is why Add runs it through ntohl.
uint32_t Ip(const std::string& text) { return *ParseIp(text); }

// Gives null when the dialog has no such box; NothingCheckedOrNoStaysOpenAndChangesNothing tells
// the two dialogs apart by that.
QCheckBox* BoxOf(const QWidget& dialog, int id) { return FindById<QCheckBox>(&dialog, id); }

TEST(BackupRuleBitsTest, EveryBoxSetsItsOwnBitAndNoOther) {
  ASSERT_EQ(std::size(kTable), kBackupRuleBoxCount);
  CBackupRulePage page;
  // Collects the bits of the rows marked as default, so that the last check ties the table to
  // CRule's constant: a default bit without a row would fail it just like a wrong flag.
  uint64_t defaults = 0;
  for (const BitBox& row : kTable) {
    SCOPED_TRACE(row.id);
    ASSERT_NE(page.Box(row.id), nullptr);
    // Clears the box left checked by the row before, otherwise the mask read below would hold two
    // bits.
    BackupRuleToDialog(&page, 0);
    page.Box(row.id)->setChecked(true);
    // Starts at 0 because BackupRuleFromDialog leaves bits without a box as they were; any of them
    // set here would spoil the comparison with a single bit.
    int64_t mask = 0;
    BackupRuleFromDialog(&page, mask);
    EXPECT_EQ(static_cast<uint64_t>(mask), Bit(row.bit));
    // And back: the bit checks that box alone.
    BackupRuleToDialog(&page, Mask(Bit(row.bit)));
    EXPECT_EQ(ReadBackupRuleBoxes(&page), Bit(row.bit));
    if (row.byDefault) defaults |= Bit(row.bit);
  }
  EXPECT_EQ(defaults, static_cast<uint64_t>(kDefault));
}

TEST(BackupRuleBitsTest, BitsWithoutABoxKeepTheirValueAndEveryBoxShows) {
  CBackupRulePage page;
  // isVisible() is false for the children of a window that has not been shown, so the page has to
  // be shown before the boxes are asked.
  page.show();
  BackupRuleToDialog(&page, -1);
  EXPECT_EQ(ReadBackupRuleBoxes(&page), ~kUnboxed);
  for (const BitBox& row : kTable) EXPECT_TRUE(page.Box(row.id)->isVisible()) << row.id;  // 1242 too
  BackupRuleToDialog(&page, 0);
  // Starts with all 64 bits set while the boxes are all clear: the 49 bits with a box must drop to
  // 0 and the other 15 must survive.
  int64_t mask = -1;
  BackupRuleFromDialog(&page, mask);
  EXPECT_EQ(static_cast<uint64_t>(mask), kUnboxed);
}

// Control 1240 shows bit 49 of the backup mask and bit 43 of the switch mask.
TEST(BackupRuleBitsTest, AnIdSharedWithTheSwitchPageStandsForAnotherBit) {
  CBackupRulePage backup;
  CSimpleRulePage switches;
  // Each page looks the id up among its own controls, and the layout of that page decides the bit.
  // An id therefore means nothing without its page.
  backup.Box(1240)->setChecked(true);
  switches.Box(1240)->setChecked(true);
  EXPECT_EQ(ReadBackupRuleBoxes(&backup), Bit(49));
  EXPECT_EQ(ReadSimpleRuleBoxes(&switches), Bit(43));
}

// Holds the store, the captured link and the scripted message box that the dialogs work on. Each
// test gets a new instance, so masks, packets and box texts start afresh, but within one test they
// pile up across its cases unless the case clears them or counts from a saved size.
class BackupRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int g : {3, 5}) manager.GetGroupRule(g)->m_nUsed = 1;
    manager.GetPurView()->m_nOPGid = -1;
    manager.GetPurView()->m_bSetRule = 1;
    // The responder reads the member when a box comes up, not now, so a test can change its answer
    // between two clicks.
    SetMessageBoxResponder([this](const BoxRequest& request) {
      boxes.push_back(request.text);
      return answer;
    });
  }
  // The responder captured this fixture and would outlive it, so it has to be taken out before the
  // fixture is destroyed.
  void TearDown() override { SetMessageBoxResponder({}); }

  // Fills the record completely before handing it to the store, which takes ownership; the
  // returned pointer is only borrowed.
  CMachineItem* Add(uint32_t ip, int group, int64_t backupMask = kDefault) {
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = ip;
    const uint32_t host = ntohl(ip);
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, static_cast<uint8_t>(host >> 8), static_cast<uint8_t>(host)};
    record->SetMac(mac);
    record->m_nGroup = group;
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(group);
    record->GetOwnRule().m_nBackupMask = backupMask;
    return manager.AddMachine(std::move(record));
  }
  int64_t BackupOf(const std::string& ip) { return manager.FindMachineByIp(Ip(ip))->GetOwnRule().m_nBackupMask; }
  static void ClickOk(QWidget& dialog) { QTest::mouseClick(FindById<QPushButton>(&dialog, 1), Qt::LeftButton); }
  static std::vector<uint32_t> Checked(const CRuleTreeDlg& dialog) {
    std::vector<uint32_t> addresses;
    dialog.Tree()->GetCheckedIps(addresses);
    return addresses;
  }

  CMachineManager manager;
  LinkCapture capture;
  // Declared after manager and capture because members are built in order of declaration and this
  // one is given both.
  TestContext context{manager, capture.link};
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  QStringList boxes;
};

TEST_F(BackupRuleTest, PresetsCheckAndShowTheirItem) {
  // Every item gets a numbered box of its own (0 for the network, 2 and 3 for the groups, 4, 5 and
  // 8 for the machines), so the one box that is checked names the item whose mask is shown. Bit 1
  // is added to some of them for the full-page dialog and must not turn up in the machine dialog.
  manager.GetGlobalRule()->m_nBackupMask = Mask(Bit(0) | Bit(1));
  manager.GetGroupRule(3)->m_nBackupMask = Mask(Bit(2) | Bit(1));
  manager.GetGroupRule(5)->m_nBackupMask = Mask(Bit(3));
  Add(Ip("10.0.3.1"), 3, Mask(Bit(4) | Bit(1)));
  Add(Ip("10.0.5.1"), 5, Mask(Bit(5)));
  Add(Ip("10.0.5.2"), 5, Mask(Bit(8) | Bit(1)));
  constexpr int32_t kNone = CRuleTreeDlg::kNoGroup;
  constexpr uint32_t kNoIp = CRuleTreeDlg::kNoAddress;
  struct Case {
    int32_t group;
    uint32_t address;
    std::vector<uint32_t> checked;
    uint64_t machineBoxes;  // what the machine dialog's boxes show
    bool fullPage;          // what box 1442 of the full-page dialog shows
  };
  const Case cases[] = {
      // Without a preset the machine dialog checks the first machine; the full-page dialog checks nothing.
      {kNone, kNoIp, {Ip("10.0.3.1")}, Bit(4), false},
      {5, kNoIp, {Ip("10.0.5.1"), Ip("10.0.5.2")}, Bit(3), false},
      {3, kNoIp, {Ip("10.0.3.1")}, Bit(2), true},
      {5, Ip("10.0.5.2"), {Ip("10.0.5.2")}, Bit(8), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " " << IpToString(c.address));
    CIPSimpleBackRuleDlg machine(context.m_context, c.group, c.address);
    EXPECT_EQ(Checked(machine), c.checked);
    EXPECT_EQ(ReadBackupRuleBoxes(&machine), c.machineBoxes);
    CIPWebPageBackRuleDlg fullPage(context.m_context, c.group, c.address);
    // Without a preset the full-page dialog also leaves box 1442 clear, although both the
    // network's mask and the first machine's have bit 1 set.
    EXPECT_EQ(Checked(fullPage), c.group == kNone ? std::vector<uint32_t>{} : c.checked);
    EXPECT_EQ(BoxOf(fullPage, 1442)->isChecked(), c.fullPage);
  }
  EXPECT_TRUE(capture.Sent().empty());
}

TEST_F(BackupRuleTest, MachineDialogShowsTheMaskOfTheSelectedItemAndSendsItUnchanged) {
  manager.GetGlobalRule()->m_nBackupMask = Mask(Bit(19));
  manager.GetGroupRule(3)->m_nBackupMask = Mask(Bit(20));
  Add(Ip("10.0.3.1"), 3, kDefault | Mask(Bit(1)));
  Add(Ip("10.0.3.2"), 3);
  CIPSimpleBackRuleDlg dialog(context.m_context, 3);
  EXPECT_EQ(ReadBackupRuleBoxes(&dialog), Bit(20));
  QTreeWidgetItem* root = dialog.Tree()->GetRootItem();
  // Moving the selection changes the mask shown but not the check marks, so both machines of the
  // preset group are still checked when OK is clicked.
  dialog.Tree()->setCurrentItem(root);
  EXPECT_EQ(ReadBackupRuleBoxes(&dialog), Bit(19));
  dialog.Tree()->setCurrentItem(root->child(0)->child(1));
  EXPECT_EQ(ReadBackupRuleBoxes(&dialog), static_cast<uint64_t>(kDefault));
  (void)SaveScreenshot(dialog, "backup-rule-machine", QSize(1280, 720));

  // Both machines get the default mask of 10.0.3.2 as shown; 10.0.3.1 keeps its bit 1.
  ClickOk(dialog);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QString::fromUtf8("您确定要把选定的规则应用到:\r\n10.0.3.1,10.0.3.2,"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(BackupOf("10.0.3.1"), kDefault | Mask(Bit(1)));
  EXPECT_EQ(BackupOf("10.0.3.2"), kDefault);
  const std::vector<DecodedPacket> sent = capture.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_SET_BACKUP_RULE));
  // The packet carries each machine's whole resulting mask, not the boxes alone: the value ending
  // in 058 is the default ending in 056 plus 2 for the kept bit 1.
  EXPECT_EQ(sent[0].fields, (FieldList{{"srule", "00:1A:2B:3C:03:01/10.0.3.1/1033426516727296058"},
                                       {"srule", "00:1A:2B:3C:03:02/10.0.3.2/1033426516727296056"}}));
}

TEST_F(BackupRuleTest, NothingCheckedOrNoStaysOpenAndChangesNothing) {
  Add(Ip("10.0.3.1"), 3);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CRuleTreeDlg>()> make;
  };
  const Case cases[] = {
      {"machine", [&] { return std::make_unique<CIPSimpleBackRuleDlg>(context.m_context); }},
      {"full page", [&] { return std::make_unique<CIPWebPageBackRuleDlg>(context.m_context); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<CRuleTreeDlg> dialog = c.make();
    QTreeWidgetItem* root = dialog->Tree()->GetRootItem();
    // Unchecking the root clears the machines below it too, so OK finds nothing checked and shows
    // message 164 instead of the question.
    root->setCheckState(0, Qt::Unchecked);
    boxes.clear();
    ClickOk(*dialog);
    EXPECT_EQ(boxes, QStringList{Str(164)});
    root->setCheckState(0, Qt::Checked);
    // A change that would show if it were applied.
    if (QCheckBox* fullPage = BoxOf(*dialog, 1442)) {
      fullPage->setChecked(true);
    } else {
      BackupRuleToDialog(dialog.get(), 0);
    }
    // Only the second click is refused. The answer goes back to Yes afterwards because the next
    // dialog in the loop uses the same fixture.
    answer = QMessageBox::No;
    ClickOk(*dialog);
    answer = QMessageBox::Yes;
    EXPECT_EQ(boxes.size(), 2);
    // A dialog's result starts at 0 and stays there until it is closed, so neither click has
    // accepted it.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(BackupOf("10.0.3.1"), kDefault);
  }
  EXPECT_TRUE(capture.Sent().empty());
}

TEST_F(BackupRuleTest, FullPageDialogChangesBit1OnlyAndListsTheMachines) {
  // The first three cover bit 1 clear, bit 1 set beside a bit without a box, and all bits set. The
  // fourth machine is unchecked before OK and must keep its default.
  const int64_t masks[] = {0, Mask(Bit(1) | Bit(7)), -1, kDefault};
  for (int n = 0; n < 4; ++n) Add(Ip("10.0.5." + std::to_string(n + 1)), 5, masks[n]);
  // Has bit 1 set and is unchecked by open(), so the pass that switches the bit off would show up
  // here if it reached unchecked machines.
  Add(Ip("10.0.5.9"), 5, Mask(Bit(1)));
  // Group 5 preset, its fifth machine unchecked again.
  auto open = [&] {
    auto dialog = std::make_unique<CIPWebPageBackRuleDlg>(context.m_context, 5);
    dialog->Tree()->GetRootItem()->child(0)->child(4)->setCheckState(0, Qt::Unchecked);
    return dialog;
  };
  {
    // Selecting an item shows its bit 1 and lists the checked machines, four to a line.
    const std::unique_ptr<CIPWebPageBackRuleDlg> dialog = open();
    // Group 5 is the root's first child: group 3 is marked as used too, but has no machine in this
    // test.
    QTreeWidgetItem* group5 = dialog->Tree()->GetRootItem()->child(0);
    dialog->Tree()->setCurrentItem(group5->child(1));
    EXPECT_TRUE(BoxOf(*dialog, 1442)->isChecked());
    EXPECT_EQ(FindById<QPlainTextEdit>(dialog.get(), 1087)->toPlainText(), "10.0.5.1, 10.0.5.2, 10.0.5.3, 10.0.5.4\n");
    (void)SaveScreenshot(*dialog, "backup-rule-full-page", QSize(1000, 600));
    dialog->Tree()->setCurrentItem(group5->child(0));
    EXPECT_FALSE(BoxOf(*dialog, 1442)->isChecked());
  }
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    const std::unique_ptr<CIPWebPageBackRuleDlg> dialog = open();
    auto* list = FindById<QPlainTextEdit>(dialog.get(), 1087);
    BoxOf(*dialog, 1442)->setChecked(on);
    dialog->Tree()->GetRootItem()->child(0)->child(3)->setCheckState(0, Qt::Unchecked);
    // Emptied so that the text compared below can only come from the click on OK, not from an
    // earlier selection.
    list->clear();
    boxes.clear();
    // Answering No first leaves the dialog open with its check marks, so the same dialog can be
    // confirmed by the second click.
    answer = QMessageBox::No;
    ClickOk(*dialog);
    // OK lists the machines the rule goes to, in the edit and in the question.
    EXPECT_EQ(list->toPlainText(), "10.0.5.1, 10.0.5.2, 10.0.5.3, ");
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("您确定要把选定的规则应用到:\r\n10.0.5.1,10.0.5.2,10.0.5.3,")});
    answer = QMessageBox::Yes;
    ClickOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    for (int n = 0; n < 3; ++n) {
      const int64_t expected = on ? masks[n] | Mask(Bit(1)) : masks[n] & ~Mask(Bit(1));
      EXPECT_EQ(BackupOf("10.0.5." + std::to_string(n + 1)), expected) << n;
    }
    EXPECT_EQ(BackupOf("10.0.5.4"), kDefault);
    EXPECT_EQ(BackupOf("10.0.5.9"), Mask(Bit(1)));
  }
  const std::vector<DecodedPacket> sent = capture.Sent();
  // One packet for each pass, sent after the Yes; the clicks answered with No added none.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].header.m_dwType, static_cast<uint32_t>(MSG_SET_BACKUP_RULE));
  // The masks of the second pass, with bit 1 cleared: 0 stays 0, 130 becomes 128 and -1 becomes
  // -3.
  EXPECT_EQ(sent[1].fields, (FieldList{{"srule", "00:1A:2B:3C:05:01/10.0.5.1/0"},
                                       {"srule", "00:1A:2B:3C:05:02/10.0.5.2/128"},
                                       {"srule", "00:1A:2B:3C:05:03/10.0.5.3/-3"}}));
}

TEST_F(BackupRuleTest, FullPageDialogTakesAtMost200Machines) {
  for (int n = 1; n <= 200; ++n) Add(Ip("10.0.3." + std::to_string(n)), 3);
  Add(Ip("10.0.5.1"), 5);
  struct Case {
    int32_t group;  // preset and checked; -1: every machine checked
    size_t machines;
  };
  // The order matters: the accepted case sets bit 1 on the 200 machines of group 3, and the
  // refused case then checks that this state is left alone.
  for (const Case& c : {Case{3, 200}, Case{-1, 201}}) {
    SCOPED_TRACE(c.machines);
    CIPWebPageBackRuleDlg dialog(context.m_context, c.group);
    if (c.group == -1) dialog.Tree()->CheckAll();
    BoxOf(dialog, 1442)->setChecked(true);
    boxes.clear();
    // The capture keeps the packet of the first case, so the second case counts from here.
    const size_t before = capture.Sent().size();
    ClickOk(dialog);
    // One box in either case: up to the limit it is the question, above it message 361 appears in
    // its place and nothing is asked.
    ASSERT_EQ(boxes.size(), 1);
    if (c.machines > 200) {
      EXPECT_EQ(boxes[0], Str(361));
      EXPECT_EQ(dialog.result(), 0);
      EXPECT_EQ(capture.Sent().size(), before);
      EXPECT_EQ(BackupOf("10.0.3.1"), kDefault | Mask(Bit(1)));  // as the 200 left it
      EXPECT_EQ(BackupOf("10.0.5.1"), kDefault);
    } else {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      const std::vector<DecodedPacket> sent = capture.Sent();
      ASSERT_EQ(sent.size(), before + 1);
      EXPECT_EQ(sent.back().fields.size(), 200u);
    }
  }
}

}  // namespace
