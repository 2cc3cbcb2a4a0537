// The machine dialogs over a store and a command link on a fake transport: the group lists, the MAC query
// against a fake NetBIOS responder, adding a machine and moving a range with their checks and exact requests,
// the find dialog's kinds, and the modify dialog's changes, moves and typed MAC.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <arpa/inet.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeNbtResponder.h"
#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/machines/AddMachineDlg.h"
#include "console/machines/FindMachineDlg.h"
#include "console/machines/MotifyMachineInfoDlg.h"
#include "console/machines/core/MachineDlgChecks.h"
#include "link/MessageTypes.h"
#include "res/ids/MachineDlgIds.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestContext.h"

namespace {

// This id goes into both the rights record and the request composer in SetUp, and SentOne expects
// it in account word 0 of the request it checks.
constexpr uint32_t kUserId = 7;

uint32_t Ip(const char* text) { return inet_addr(text); }
// Records and requests hold bytes in the ANSI code page, where one of the Chinese characters used
// here takes two bytes, so lengths in these tests are counted after this conversion.
std::string Ansi(const char16_t* text) { return ToAnsi(text); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds names longer than a field can hold. Zero or fewer times gives an empty string.
std::u16string Repeat(std::u16string_view piece, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Each test gets its own store, link and box log. Dialogs are built inside the test bodies, so
// they are gone before the members they use. The declaration order matters too: the context refers
// to the manager and the link, and the link is part of the capture.
class MachineDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    // The groups have to exist before the loop below, which looks up the rules of groups 3 and 5
    // and writes through the results at once.
    manager.CreateDefaultGroups();
    for (const auto& [group, name] : {std::pair{3, Ansi(u"销售部")}, std::pair{5, std::string("lab")}}) {
      // A group is listed once it is marked as used. With group 0 this makes three lines in the
      // lists: index 0 is group 0, index 1 is group 3 and index 2 is group 5. Tests select by
      // these indexes.
      manager.GetGroupRule(group)->m_nUsed = 1;
      manager.SetGroupName(group, name);
    }
    CPurViewManager& rights = *manager.GetPurView();
    rights.m_nUserId = kUserId;
    rights.m_bSetRule = 1;
    // No limit to one group. Tests put a group number here to turn the user into one who may
    // manage just that group.
    rights.m_nOPGid = -1;
    // The responder answers in place of a modal box, so a click on a button returns at once
    // instead of waiting for a person. A yes/no question gets the test's answer, other boxes get
    // OK, and each text is kept in the order shown.
    SetMessageBoxResponder([this](const BoxRequest& box) {
      boxes.push_back(box.text);
      return box.buttons == BoxButtons::YesNo ? answer : QMessageBox::Ok;
    });

    link.Composer().SetSessionUserId(kUserId);
  }
  // The responder holds a pointer to this fixture, so it has to go before the fixture does, or the
  // next box would call into a destroyed object.
  void TearDown() override { SetMessageBoxResponder({}); }

  // What the link has sent since the last call.
  std::vector<DecodedPacket> Sent() {
    // The packets are decoded first and the written bytes are dropped afterwards, so a call uses
    // up what it reports. A check that nothing was sent covers the time since the previous call,
    // not the whole test.
    std::vector<DecodedPacket> packets = capture.Sent();
    capture.net.Last().written.clear();
    return packets;
  }
  // The one request sent since the last call, of type.
  FieldList SentOne(uint32_t type) {
    // A wrong count is reported and ends in an empty list instead of an index past the end. The
    // checks are EXPECT because the ASSERT forms can't be used in a function that returns a value.
    const auto packets = Sent();
    EXPECT_EQ(packets.size(), 1u);
    if (packets.size() != 1) return {};
    EXPECT_EQ(packets[0].header.m_dwType, type);
    EXPECT_EQ(packets[0].header.AccountWord(0), kUserId);
    return packets[0].fields;
  }
  // Hands the list out and leaves it empty, so a box that one step didn't expect shows up in the
  // next comparison at the latest.
  std::vector<QString> Boxes() { return std::exchange(boxes, {}); }

  CMachineItem& AddRecord(const char* ip, const uint8_t* mac, const char16_t* name, const char16_t* mark,
                          int group = 0) {
    // Puts a record straight into the store, with no request on the link. The bound address starts
    // equal to the address, and a null mac leaves the record without one, the state that makes the
    // modify dialog ask for a MAC. The group must be one that the store has a rule for.
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = Ip(ip);
    record->m_dwBoundIp = Ip(ip);
    if (mac) record->SetMac(mac);
    record->SetMachineName(Ansi(name));
    record->SetMarkName(Ansi(mark));
    record->m_nGroup = group;
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(group);
    // The store takes the record over here. The reference is to the store's own object and lasts
    // as long as the store keeps it.
    return *manager.AddMachine(std::move(record));
  }

  // The range moves the dialog reports.
  void Watch(CAddMachineDlg& dialog) {
    // The connection has no receiver object, so it ends with the dialog that sends the signal. The
    // lambda writes into this fixture, which outlives the dialogs of its tests.
    QObject::connect(&dialog, &CAddMachineDlg::IpRangeMoved, [this](uint32_t first, uint32_t last, int32_t group) {
      moves.push_back({first, last, group});
    });
  }

  // The two addresses are in host byte order, unlike those from Ip. The defaulted comparison lets
  // whole vectors of moves be compared in one check.
  struct Move {
    uint32_t first, last;
    int32_t group;
    bool operator==(const Move&) const = default;
  };

  CMachineManager manager;
  LinkCapture capture;
  CServerLink& link = capture.link;
  TestContext context{manager, link};
  std::vector<QString> boxes;
  // Tests that want a question refused set this to No before the click.
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  std::vector<Move> moves;
};

TEST_F(MachineDlgTest, GroupListsLeaveOutTheAllLineAndSelectTheGroup) {
  CAddMachineDlg dialog(nullptr, context.m_context);
  Watch(dialog);
  auto* target = FindById<QComboBox>(&dialog, ids::IDC_ADD_GROUP);
  auto* rangeTarget = FindById<QComboBox>(&dialog, ids::IDC_ADD_RANGE_GROUP);
  ASSERT_TRUE(target && rangeTarget);
  ASSERT_EQ(target->count(), 3);
  EXPECT_EQ(target->itemText(0), Q("0 [] 默认组0"));
  // Opened from the root: the last line in both lists.
  EXPECT_EQ(target->currentText(), "5 [] lab");
  EXPECT_EQ(rangeTarget->currentText(), "5 [] lab");

  // Group 3 is the second of the three listed groups, hence index 1. The call fills both lists
  // afresh: the count below is still 3 after further calls, so nothing is appended to the old
  // lines.
  dialog.FillGroupCombos(3);
  EXPECT_EQ(dialog.Group(), 3);
  EXPECT_EQ(target->currentText(), Q("3 [] 销售部"));
  EXPECT_EQ(rangeTarget->currentIndex(), 1);
  // A group that isn't listed clears the selection and doesn't fall back to the first line, while
  // the list itself stays complete.
  dialog.FillGroupCombos(42);
  EXPECT_EQ(target->currentIndex(), -1);
  EXPECT_EQ(target->count(), 3);

  // A list line starts with its group number, and this reads the number back with its sign. Text
  // without one gives 0, which is also the number of a real group.
  EXPECT_EQ(LeadingNumber(u"12 [] x"), 12);
  EXPECT_EQ(LeadingNumber(u"-1 [] All"), -1);
  EXPECT_EQ(LeadingNumber(u""), 0);
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_ADD_MAC)->text(), "00:00:00:00:00:00");
}

TEST_F(MachineDlgTest, QueryFillsMacAndHostFromTheNodeStatusAnswer) {
  CAddMachineDlg dialog(nullptr, context.m_context, 3);
  Watch(dialog);
  SaveScreenshot(dialog, "add-machine-dialog");
  // The responder listens on this host and stands in for the machine being asked, so both the port
  // in the options and the typed address must lead to it.
  FakeNbtResponder responder(NbtEcho);
  NbtQueryOptions options;
  options.port = responder.Port();
  // Generous, for a busy test host, because an answer is expected here. The second half expects
  // none and waits just 50 ms.
  options.wait = std::chrono::milliseconds(5000);
  dialog.SetNbtQueryOptions(options);
  FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_ADDRESS)->SetText(u"127.0.0.1");
  QTest::mouseClick(FindById<QPushButton>(&dialog, ids::IDC_ADD_QUERY_MAC), Qt::LeftButton);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_ADD_MAC)->text(), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_ADD_HOST)->text(), "PC01");
  EXPECT_EQ(dialog.QueriedHostName(), u"PC01");
  EXPECT_EQ(dialog.QueriedAddress(), Ip("127.0.0.1"));
  // The query fills in the fields and goes to the machine itself. The server link carries nothing
  // until the machine is added.
  EXPECT_TRUE(Sent().empty());

  // No answer: box 137, the fields stay; a blank address: box 136.
  options.port = responder.Port();  // answered once already
  options.wait = std::chrono::milliseconds(50);
  dialog.SetNbtQueryOptions(options);
  dialog.OnQueryMac();
  FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_ADDRESS)->Clear();
  dialog.OnQueryMac();
  EXPECT_EQ(Boxes(), (std::vector<QString>{Str(137), Str(136)}));
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_ADD_HOST)->text(), "PC01");
}

TEST_F(MachineDlgTest, AddMachineChecksThenSendsRequest18) {
  struct Case {
    const char* what;
    AddMachineEntry entry;
    uint32_t box;
  };
  // An entry with nothing wrong in its fields. Each case below spoils one field of a copy, so the
  // number returned can be put down to that field.
  const AddMachineEntry good{u"192.168.1.7", u"00:ab:0a:0b:0c:1d", u"pc-7", 3};
  auto with = [&](auto change) {
    AddMachineEntry e = good;
    change(e);
    return e;
  };
  // AddMachine shows no box itself but returns the number of the one to show. A MAC that is too
  // short gives 138, while one of full length that is zero or has letters outside the hex digits
  // gives 139.
  const std::vector<Case> cases = {
      {"blank address", with([](auto& e) { e.address = u"0.0.0.0"; }), 136},
      {"short MAC", with([](auto& e) { e.mac = u"00:ab:0a"; }), 138},
      {"zero MAC", with([](auto& e) { e.mac = u"00:00:00:00:00:00"; }), 139},
      {"not a MAC", with([](auto& e) { e.mac = u"zz:ab:0a:0b:0c:1d"; }), 139},
      {"empty host", with([](auto& e) { e.host = u""; }), 133},
      {"host with a slash", with([](auto& e) { e.host = u"pc/7"; }), 133},
      {"host with a tab", with([](auto& e) { e.host = u"pc\t7"; }), 133},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddMachine(manager, link, c.entry), c.box) << c.what;
  }
  // The entry is for group 3 and the user is now limited to group 5, so the rights check refuses
  // it.
  manager.GetPurView()->m_nOPGid = 5;
  EXPECT_EQ(AddMachine(manager, link, good), 143u);
  // The limit is lifted again so that the next refusal can come from the link alone.
  manager.GetPurView()->m_nOPGid = -1;
  link.SetState(CServerLink::kDisconnected);
  EXPECT_EQ(AddMachine(manager, link, good), 140u);
  // Back to logged in, because the dialog below has to get its request out. The check after it
  // covers the refused calls together: none of them wrote to the wire.
  link.SetState(CServerLink::kLoggedIn);
  EXPECT_TRUE(Sent().empty());

  // Through the dialog: the typed MAC goes out in upper case; a host name is cut at a character boundary.
  CAddMachineDlg dialog(nullptr, context.m_context, 3);
  Watch(dialog);
  FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_ADDRESS)->SetText(u"192.168.1.7");
  FindById<QLineEdit>(&dialog, ids::IDC_ADD_MAC)->setText("00:ab:0a:0b:0c:1d");
  // Twelve double-byte characters make 24 bytes. The request is expected to carry eleven of them,
  // 22 bytes, and no half of the twelfth.
  FindById<QLineEdit>(&dialog, ids::IDC_ADD_HOST)->setText(QString::fromStdU16String(Repeat(u"机", 12)));
  QTest::mouseClick(FindById<QPushButton>(&dialog, ids::IDC_ADD_MACHINE), Qt::LeftButton);
  EXPECT_TRUE(Boxes().empty());
  const FieldList expected = {
      {"ip", "192.168.1.7"}, {"mac", "00:AB:0A:0B:0C:1D"}, {"host", Ansi(Repeat(u"机", 11).c_str())}, {"gid", "3"}};
  EXPECT_EQ(SentOne(MSG_ADD_MACHINE), expected);
  EXPECT_EQ(manager.FindMachineByIp(Ip("192.168.1.7")), nullptr);  // the server's reply adds it
}

TEST_F(MachineDlgTest, RangeEndFollowsTheTypedStart) {
  CAddMachineDlg dialog(nullptr, context.m_context);
  Watch(dialog);
  dialog.show();
  dialog.activateWindow();
  // Key events below go to the widget with the focus, and an application has one only while one of
  // its windows is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  auto* start = FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_RANGE_START);
  start->FieldEdit(0)->setFocus();
  // The focus moves on between the address fields as the text is typed, so the receiver is looked
  // up again for each character. Keeping the first field would send the whole address to the first
  // octet.
  for (const char c : std::string("192.168.1.7")) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  EXPECT_EQ(start->text(), "192.168.1.7");
  EXPECT_EQ(FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_RANGE_END)->text(), "192.168.1.255");
  EXPECT_EQ(RangeEndOf(Ip("10.20.30.40")), Ip("10.20.30.255"));
}

TEST_F(MachineDlgTest, RangeMoveAsksThenSendsRequest258AndMovesTheTree) {
  CAddMachineDlg dialog(nullptr, context.m_context, 3);
  Watch(dialog);
  dialog.show();
  auto* start = FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_RANGE_START);
  auto* end = FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_RANGE_END);
  auto* press = FindById<QPushButton>(&dialog, ids::IDC_ADD_RANGE);

  // A start of .20 with an end of .10 runs backwards and gives box 134. With the end cleared it is
  // the missing address that is reported, with box 136.
  start->SetText(u"192.168.1.20");
  end->SetText(u"192.168.1.10");
  QTest::mouseClick(press, Qt::LeftButton);
  EXPECT_EQ(Boxes(), std::vector<QString>{Str(134)});
  end->Clear();
  QTest::mouseClick(press, Qt::LeftButton);
  EXPECT_EQ(Boxes(), std::vector<QString>{Str(136)});

  end->SetText(u"192.168.1.30");
  // Refusing the question must leave no trace: no request, no signal to the tree, and the dialog
  // still open with its entries.
  answer = QMessageBox::No;
  QTest::mouseClick(press, Qt::LeftButton);
  EXPECT_EQ(Boxes(), std::vector<QString>{Q("注意:从 开始IP地址:192.168.1.20 到结束IP:192.168.1.30 "
                                            "之间所有IP地址都被转移到本组中,你确定要转移吗?")});
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(moves.empty());
  EXPECT_TRUE(dialog.isVisible());

  answer = QMessageBox::Yes;
  // The dialog was opened for group 3, so the 5 in the request and in the signal shows that the
  // list's current line decides and not the group it was opened with.
  FindById<QComboBox>(&dialog, ids::IDC_ADD_RANGE_GROUP)->setCurrentIndex(2);  // "5 [] lab"
  QTest::mouseClick(press, Qt::LeftButton);
  EXPECT_EQ(Boxes().size(), 1u);
  const FieldList expected = {{"stip", "192.168.1.20"}, {"eip", "192.168.1.30"}, {"gid", "5"}};
  EXPECT_EQ(SentOne(MSG_ADD_IP_RANGE), expected);
  // The signal carries host byte order, in which addresses of a range compare as numbers: .20 is
  // 0xC0A80114 and .30 is 0xC0A8011E. Ip returns network order, hence ntohl.
  EXPECT_EQ(moves, (std::vector<Move>{{ntohl(Ip("192.168.1.20")), ntohl(Ip("192.168.1.30")), 5}}));
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MachineDlgTest, RangeMoveNeedsAnAdministratorAndTheLink) {
  CAddMachineDlg dialog(nullptr, context.m_context, 3);
  Watch(dialog);
  // A valid range is typed first so that the address checks pass, and the three refusals below
  // come from the rights or the link.
  FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_RANGE_START)->SetText(u"192.168.1.1");
  FindById<CIpAddressEdit>(&dialog, ids::IDC_ADD_RANGE_END)->SetText(u"192.168.1.9");
  manager.GetPurView()->m_nOPGid = 3;  // rule right on group 3, but limited to it
  dialog.OnAddIpRange();
  // Each step puts back what the one before it changed, so a single condition fails at a time:
  // first the group limit, then the missing rule right, then the link.
  manager.GetPurView()->m_nOPGid = -1;
  manager.GetPurView()->m_bSetRule = 0;
  dialog.OnAddIpRange();
  manager.GetPurView()->m_bSetRule = 1;
  link.SetState(CServerLink::kDisconnected);
  dialog.OnAddIpRange();
  // Three boxes for three calls: no question was asked, so rights and link are checked before the
  // user has to confirm.
  EXPECT_EQ(Boxes(), (std::vector<QString>{Str(143), Str(143), Str(140)}));
  EXPECT_TRUE(moves.empty());
}

TEST_F(MachineDlgTest, FindDialogEnablesTheFieldOfItsKind) {
  CFindMachineDlg dialog(nullptr);
  // The order is that of the flags in the expectations below: address, MAC, name, mark.
  const int fields[] = {ids::IDC_FIND_ADDRESS, ids::IDC_FIND_MAC, ids::IDC_FIND_NAME, ids::IDC_FIND_MARK};
  auto enabled = [&] {
    std::vector<bool> out;
    for (int id : fields) out.push_back(FindById<QWidget>(&dialog, id)->isEnabled());
    return out;
  };
  EXPECT_TRUE(FindById<QRadioButton>(&dialog, ids::IDC_FIND_BY_ADDRESS)->isChecked());
  EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_FIND_MAC)->text(), "00:00:00:00:00:00");

  // A blank address box is an empty address, not one to look for.
  dialog.OnOK();
  EXPECT_EQ(Boxes(), std::vector<QString>{Str(136)});
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  dialog.show();
  QTest::mouseClick(FindById<QRadioButton>(&dialog, ids::IDC_FIND_BY_MAC), Qt::LeftButton);
  EXPECT_EQ(dialog.Kind(), 1);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, false}));
  // Too short to be a MAC. The dialog refuses it with box 138 and puts the field back to zeros, so
  // the next try starts from a complete pattern.
  FindById<QLineEdit>(&dialog, ids::IDC_FIND_MAC)->setText("00:11");
  dialog.OnOK();
  EXPECT_EQ(Boxes(), std::vector<QString>{Str(138)});
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_FIND_MAC)->text(), "00:00:00:00:00:00");
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  // The mark field is still empty, which the name and mark rule refuses with box 133.
  QTest::mouseClick(FindById<QRadioButton>(&dialog, ids::IDC_FIND_BY_MARK), Qt::LeftButton);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, true}));
  dialog.OnOK();
  EXPECT_EQ(Boxes(), std::vector<QString>{Str(133)});
  FindById<QLineEdit>(&dialog, ids::IDC_FIND_MARK)->setText(Q("前台"));
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The kind isn't the position in the list of fields above: the mark is at index 3 there but is
  // kind 4.
  EXPECT_EQ(dialog.Kind(), 4);
  EXPECT_EQ(dialog.Text(), u"前台");

  EXPECT_EQ(CheckFindEntry(kFindByAddress, u"1.2."), 136u);
  EXPECT_EQ(CheckFindEntry(kFindByAddress, u"0.0.0.0"), 136u);
  EXPECT_EQ(CheckFindEntry(kFindByAddress, u"1.2.3.4"), 0u);
  EXPECT_EQ(CheckFindEntry(kFindByName, u"x"), 0u);
}

class ModifyMachineTest : public MachineDlgTest {
 protected:
  void SetUp() override {
    // The base has to run first, since AddRecord looks up the global rule and the rule of group 0
    // in the store.
    MachineDlgTest::SetUp();
    AddRecord("192.168.1.10", kMac, u"pc-ten", u"前台");
  }
  // Opens the dialog on address, lets change fill its fields and presses OK.
  CMachineItem* RunDialog(const char* address, const std::function<void(CMotifyMachineInfoDlg&)>& change,
                          bool* accepted = nullptr) {
    // The dialog is never executed as a modal one: the click runs its OK handler directly, and the
    // result is read before the dialog goes out of scope. The record returned is used after that,
    // so it has to be one the store owns and not part of the dialog.
    CMotifyMachineInfoDlg dialog(nullptr, context.m_context, Ip(address));
    change(dialog);
    QTest::mouseClick(FindById<QPushButton>(&dialog, ids::IDC_MACHINE_OK), Qt::LeftButton);
    if (accepted) *accepted = dialog.result() == QDialog::Accepted;
    return dialog.Record();
  }
  static void SetLine(CMotifyMachineInfoDlg& dialog, int id, const QString& text) {
    FindById<QLineEdit>(&dialog, id)->setText(text);
  }
  static void SetAddress(CMotifyMachineInfoDlg& dialog, int id, const char16_t* text) {
    FindById<CIpAddressEdit>(&dialog, id)->SetText(text);
  }

  // The two MACs differ in their last byte only, so they belong to different machines for a lookup
  // by MAC.
  static constexpr uint8_t kMac[6] = {0x00, 0x0C, 0x29, 0xAB, 0xCD, 0x10};
  static constexpr uint8_t kOtherMac[6] = {0x00, 0x0C, 0x29, 0xAB, 0xCD, 0x11};
};

TEST_F(ModifyMachineTest, ShowsTheRecordAndSendsNothingWithoutAChange) {
  CMotifyMachineInfoDlg dialog(nullptr, context.m_context, Ip("192.168.1.10"));
  SaveScreenshot(dialog, "modify-machine-dialog");
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_MODIFY_MARK)->text(), Q("前台"));
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_MODIFY_NAME)->text(), "pc-ten");
  EXPECT_EQ(FindById<CIpAddressEdit>(&dialog, ids::IDC_MODIFY_ADDRESS)->text(), "192.168.1.10");
  EXPECT_EQ(FindById<CIpAddressEdit>(&dialog, ids::IDC_MODIFY_BOUND)->text(), "192.168.1.10");
  EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_MODIFY_MAC)->text(), "00:0C:29:AB:CD:10");
  EXPECT_TRUE(FindById<QLineEdit>(&dialog, ids::IDC_MODIFY_MAC)->isReadOnly());
  EXPECT_TRUE(FindById<CIpAddressEdit>(&dialog, ids::IDC_MODIFY_ADDRESS)->isEnabled());
  // A machine that has a MAC is edited as kind 1, and this number goes out as rtype. One without a
  // MAC is kind 5, tested further down.
  EXPECT_EQ(dialog.Edit().ChangeKind(), 1);

  bool accepted = false;
  // A different machine name alone doesn't count as a change: the dialog closes as accepted, sends
  // nothing and leaves the name in the store.
  RunDialog(
      "192.168.1.10", [](auto& d) { SetLine(d, ids::IDC_MODIFY_NAME, "renamed"); }, &accepted);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(manager.FindMachineByIp(Ip("192.168.1.10"))->GetMachineName(), "pc-ten");
}

TEST_F(ModifyMachineTest, MarkAndBoundChangesGoOutAsRequest21) {
  CMachineItem* record = RunDialog("192.168.1.10", [](auto& d) {
    SetLine(d, ids::IDC_MODIFY_MARK, QString::fromStdU16String(Repeat(u"标", 12)));
    SetAddress(d, ids::IDC_MODIFY_BOUND, u"192.168.1.99");
  });
  ASSERT_NE(record, nullptr);
  // Twelve double-byte characters are 24 bytes: the mark keeps the eleven that fit in 23.
  const std::string mark = Ansi(Repeat(u"标", 11).c_str());
  EXPECT_EQ(record->GetMarkName(), mark);
  EXPECT_EQ(record->m_dwBoundIp, Ip("192.168.1.99"));
  // The request describes the whole machine, not just the two changed values. The new mark travels
  // as uhost and the new bound address as bip, while ip, mac and host repeat what the record had.
  const FieldList expected = {{"rtype", "1"},          {"ip", "192.168.1.10"},
                              {"bip", "192.168.1.99"}, {"mac", "00:0C:29:AB:CD:10"},
                              {"host", "pc-ten"},      {"uhost", mark}};
  EXPECT_EQ(SentOne(MSG_MODIFY_MACHINE), expected);
}

TEST_F(ModifyMachineTest, RefusedEntriesChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(CMotifyMachineInfoDlg&)> change;
    uint32_t box;
  };
  // Occupies the address that the third case tries to take.
  AddRecord("192.168.1.11", kOtherMac, u"pc-eleven", u"");
  // The length check goes by characters and not by bytes: sixteen single-byte letters are refused
  // here, while twelve double-byte characters, 24 bytes, pass in the test above and are then cut.
  const std::vector<Case> cases = {
      {"mark of 16 characters", [](auto& d) { SetLine(d, ids::IDC_MODIFY_MARK, QString(16, u'x')); }, 171},
      {"mark with a star", [](auto& d) { SetLine(d, ids::IDC_MODIFY_MARK, "a*b"); }, 133},
      {"address of another machine", [](auto& d) { SetAddress(d, ids::IDC_MODIFY_ADDRESS, u"192.168.1.11"); },
       ids::IDS_MACHINE_ADDRESS_TAKEN},
      {"blank address", [](auto& d) { FindById<CIpAddressEdit>(&d, ids::IDC_MODIFY_ADDRESS)->Clear(); },
       ids::IDS_MACHINE_ADDRESS_TAKEN},
  };
  for (const Case& c : cases) {
    // Starts as true so that the false below has to come from the dialog's result.
    bool accepted = true;
    RunDialog("192.168.1.10", c.change, &accepted);
    EXPECT_FALSE(accepted) << c.what;
    EXPECT_EQ(Boxes(), std::vector<QString>{Str(c.box)}) << c.what;
  }
  // The entry itself is valid this time, so box 140 is due to the link.
  link.SetState(CServerLink::kDisconnected);
  RunDialog("192.168.1.10", [](auto& d) { SetLine(d, ids::IDC_MODIFY_MARK, "new"); });
  EXPECT_EQ(Boxes(), std::vector<QString>{Str(140)});

  const CMachineItem* record = manager.FindMachineByIp(Ip("192.168.1.10"));
  EXPECT_EQ(record->GetMarkName(), Ansi(u"前台"));
  // A record is retired when its machine gets a new address. Zero here shows that the refused
  // addresses didn't start such a move halfway.
  EXPECT_EQ(record->m_nRetired, 0);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ModifyMachineTest, NewAddressMovesTheMachineInTheStore) {
  CMachineItem* record = RunDialog("192.168.1.10", [](auto& d) {
    SetAddress(d, ids::IDC_MODIFY_ADDRESS, u"192.168.1.50");
    SetAddress(d, ids::IDC_MODIFY_BOUND, u"192.168.1.50");
    SetLine(d, ids::IDC_MODIFY_MARK, "moved");
  });
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_dwIp, Ip("192.168.1.50"));
  EXPECT_EQ(record->GetMachineName(), "pc-ten");
  EXPECT_EQ(record->GetMarkName(), "moved");
  EXPECT_EQ(manager.FindMachineByMac(kMac), record);
  EXPECT_EQ(manager.FindMachineByIp(Ip("192.168.1.10"))->m_nRetired, 1);
  const FieldList expected = {{"rtype", "1"},          {"ip", "192.168.1.50"},
                              {"bip", "192.168.1.50"}, {"mac", "00:0C:29:AB:CD:10"},
                              {"host", "pc-ten"},      {"uhost", "moved"}};
  EXPECT_EQ(SentOne(MSG_MODIFY_MACHINE), expected);
}

TEST_F(ModifyMachineTest, MachineWithoutMacSendsATypedMacAlone) {
  AddRecord("192.168.1.20", nullptr, u"new-pc", u"");
  {
    CMotifyMachineInfoDlg dialog(nullptr, context.m_context, Ip("192.168.1.20"));
    // Kind 5 turns the dialog round: the address is locked and the MAC can be typed, the opposite
    // of a machine whose MAC is known.
    EXPECT_EQ(dialog.Edit().ChangeKind(), 5);
    EXPECT_FALSE(FindById<CIpAddressEdit>(&dialog, ids::IDC_MODIFY_ADDRESS)->isEnabled());
    EXPECT_FALSE(FindById<QLineEdit>(&dialog, ids::IDC_MODIFY_MAC)->isReadOnly());
  }
  // Left at zeros, nothing changed; a malformed MAC is refused.
  RunDialog("192.168.1.20", [](auto&) {});
  RunDialog("192.168.1.20", [](auto& d) { SetLine(d, ids::IDC_MODIFY_MAC, "00:11:22:33:44:zz"); });
  // One box for two runs, so the run that left the zeros alone showed none. A malformed MAC is box
  // 138 here, whereas adding a machine answers a full-length one with 139.
  EXPECT_EQ(Boxes(), std::vector<QString>{Str(138)});
  EXPECT_TRUE(Sent().empty());

  bool accepted = false;
  RunDialog(
      "192.168.1.20", [](auto& d) { SetLine(d, ids::IDC_MODIFY_MAC, "00:11:22:aa:bb:cc"); }, &accepted);
  EXPECT_TRUE(accepted);
  // The MAC was typed partly in lower case and goes out in upper case. The other fields repeat the
  // record, and the empty mark is sent as an empty uhost.
  const FieldList expected = {{"rtype", "5"},          {"ip", "192.168.1.20"},
                              {"bip", "192.168.1.20"}, {"mac", "00:11:22:AA:BB:CC"},
                              {"host", "new-pc"},      {"uhost", ""}};
  EXPECT_EQ(SentOne(MSG_MODIFY_MACHINE), expected);
}

}  // namespace
