// The send-message dialog: its checks, one note per checked machine through the messenger, hiding after a
// send, and a tree of only the groups the console user may manage.
#include "console/machines/SendMessageDlg.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/session/NoteMessenger.h"
#include "link/ServerLink.h"
#include "platform/Pelicast.h"
#include "res/StringTable.h"
#include "res/ids/SendMessageIds.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestContext.h"

namespace {

// ParseIp's result is dereferenced unchecked, so pass well-formed address literals only.
uint32_t Ip(const char* text) { return *ParseIp(text); }

class SendMessageDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Groups 3 and 5 are marked used by hand and group 0 is not, yet the tree test expects group 0
    // beside them.
    for (int g : {3, 5}) manager.GetGroupRule(g)->m_nUsed = 1;
    // Group 3's machines are added in descending order, .2 before .1, so the ascending notes
    // expected later cannot simply follow the order of adding.
    Add("10.0.3.2", 3, 2);
    Add("10.0.3.1", 3, 1);
    Add("10.0.5.1", 5, 3);
    Add("10.0.0.9", 0, 4);
    SetRights(-1, 1);
    // Answering Ok at once keeps a box from waiting for a user, and the stored texts let a test
    // check which boxes came up and in what order.
    SetMessageBoxResponder([this](const BoxRequest& request) {
      boxes.push_back(request.text);
      return QMessageBox::Ok;
    });
    // The note list is reached through free functions and is not part of the fixture, so it is
    // emptied here to keep an earlier test's notes out of the counts.
    PelicastClearNotes();
    CNoteMessenger::Instance().Init();
  }
  // The responder captures this fixture, so it has to be removed before the fixture is destroyed.
  void TearDown() override { SetMessageBoxResponder({}); }

  // Fills the record completely before handing it over, because the manager owns it after the last
  // line. The rule pointers are borrowed from the same manager, and a different macEnd gives each
  // machine its own MAC.
  void Add(const char* ip, int group, uint8_t macEnd) {
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = Ip(ip);
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, macEnd};
    record->SetMac(mac);
    record->m_nGroup = group;
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(group);
    manager.AddMachine(std::move(record));
  }
  // Writes straight into the manager's rights. As the tree test shows, group -1 with setRule 1
  // opens every group in use, a group number narrows the tree to that group, and setRule 0 empties
  // it. A dialog that already exists shows the change only after RebuildTree.
  void SetRights(int32_t group, int32_t setRule) {
    manager.GetPurView()->m_nOPGid = group;
    manager.GetPurView()->m_bSetRule = setRule;
  }
  // Reads the keys of the root's direct children in display order, so comparing the result also
  // checks how the groups are sorted.
  std::vector<int32_t> Groups(const CSendMsgDlg& dialog) const {
    std::vector<int32_t> groups;
    QTreeWidgetItem* root = dialog.GetMachineTree()->GetRootItem();
    for (int i = 0; i < root->childCount(); ++i) groups.push_back(CMachineTreeEx::GetItemKey(root->child(i)));
    return groups;
  }
  static QLineEdit* Edit(const CSendMsgDlg& dialog, int id) { return FindById<QLineEdit>(&dialog, id); }
  static QPlainTextEdit* Text(const CSendMsgDlg& dialog) {
    return FindById<QPlainTextEdit>(&dialog, ids::IDC_SEND_TEXT);
  }
  static void ClickSend(const CSendMsgDlg& dialog) {
    QTest::mouseClick(FindById<QPushButton>(&dialog, ids::IDC_SEND_BUTTON), Qt::LeftButton);
  }

  CMachineManager manager;
  CServerLink link;
  // Built from manager and link, so it must stay declared after them; members are constructed in
  // this order and destroyed in reverse.
  TestContext context{manager, link};
  QStringList boxes;
};

TEST_F(SendMessageDlgTest, NicknamesUpTo14AndTextsUpTo1024CharactersPass) {
  // Each of these characters is one UTF-16 unit but two bytes in GBK. That 14 of them pass shows
  // the limit counts characters and not ANSI bytes, which would be 28.
  const std::u16string ok14(14, u'名');
  const std::u16string long15(15, u'名');
  const std::u16string text1024(1024, u'字');
  const std::u16string text1025(1025, u'字');
  struct Case {
    std::u16string sender, receiver, text;
    // 0 means accepted; any other value is the string number of the box to show, as the next test
    // confirms with LoadStr.
    uint32_t refusal;
  };
  // Each refused row has a single fault. Empty and over-long names share 133, and empty and
  // over-long texts share 141.
  const Case cases[] = {
      {ok14, ok14, text1024, 0}, {long15, ok14, u"hi", 133},  {ok14, long15, u"hi", 133}, {u"", ok14, u"hi", 133},
      {ok14, u"", u"hi", 133},   {ok14, ok14, text1025, 141}, {ok14, ok14, u"", 141},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSendMsgDlg::CheckTexts(c.sender, c.receiver, c.text), c.refusal)
        << c.sender.size() << " " << c.receiver.size() << " " << c.text.size();
  }
}

TEST_F(SendMessageDlgTest, RefusedTextsShowTheirBoxAndSendNothing) {
  CSendMsgDlg dialog(nullptr, context.m_context);
  dialog.show();
  ClickSend(dialog);  // nothing checked
  dialog.GetMachineTree()->CheckAll();
  Edit(dialog, ids::IDC_SEND_SENDER)->setText(QString(15, u'a'));
  ClickSend(dialog);
  // The sender returns to a length that passes, so the text of 1025 characters is the only fault
  // left for the third click.
  Edit(dialog, ids::IDC_SEND_SENDER)->setText(QString(14, u'a'));
  Text(dialog)->setPlainText(QString(1025, u'x'));
  ClickSend(dialog);
  ASSERT_EQ(boxes.size(), 3);
  EXPECT_EQ(boxes[0].toStdU16String(), LoadStr(164));
  EXPECT_EQ(boxes[1].toStdU16String(), LoadStr(133));
  EXPECT_EQ(boxes[2].toStdU16String(), LoadStr(141));
  EXPECT_TRUE(PelicastSentNotes().empty());
  // A refused send leaves the dialog open so the user can correct it; only a completed send hides
  // it.
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SendMessageDlgTest, ThreeCheckedMachinesGetThreeNotesWithTheirOwnTicksThenTheDialogHides) {
  CSendMsgDlg dialog(nullptr, context.m_context);
  uint32_t tick = 1000;
  // The lambda adds 7 before it returns, so the first reading is 1007, then 1014 and 1021. The
  // exact comparison below would fail if the clock were read an extra time between notes, or once
  // for all of them.
  dialog.SetTickSource([&] { return tick += 7; });
  EXPECT_EQ(Edit(dialog, ids::IDC_SEND_SENDER)->text().toStdU16String(), LoadStr(108));
  EXPECT_EQ(Edit(dialog, ids::IDC_SEND_RECEIVER)->text().toStdU16String(), LoadStr(109));
  EXPECT_EQ(Text(dialog)->toPlainText(), QString::fromUtf8("一起去吃饭吧,兄弟们!\n"));
  EXPECT_TRUE(dialog.GetMachineTree()->GetRootItem()->isExpanded());
  (void)SaveScreenshot(dialog, "send-message", QSize(640, 360));

  dialog.GetMachineTree()->CheckGroup(3);
  dialog.GetMachineTree()->CheckMachineByIp(Ip("10.0.5.1"));
  Text(dialog)->setPlainText(QString::fromUtf8("开会了"));
  ClickSend(dialog);
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_FALSE(dialog.isVisible());

  const std::vector<PelicastNote> notes = PelicastSentNotes();
  ASSERT_EQ(notes.size(), 3u);
  const char* addresses[] = {"10.0.3.1", "10.0.3.2", "10.0.5.1"};
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].address, addresses[i]);
    // The names were not edited, so the defaults loaded from the string table are what is sent,
    // converted from UTF-16 to ANSI bytes.
    EXPECT_EQ(notes[i].sender, ToAnsi(LoadStr(108)));
    EXPECT_EQ(notes[i].receiver, ToAnsi(LoadStr(109)));
    EXPECT_EQ(notes[i].text, ToAnsi(u"开会了"));
    EXPECT_EQ(notes[i].tick, 1007u + 7 * i);
    EXPECT_EQ(notes[i].flag, 1u);
  }

  // Shown again, it keeps its texts; the tree is built anew.
  dialog.show();
  dialog.RebuildTree();
  EXPECT_EQ(Text(dialog)->toPlainText(), QString::fromUtf8("开会了"));
  EXPECT_EQ(CMachineTreeEx::GetState(dialog.GetMachineTree()->GetRootItem()), Qt::Unchecked);
}

TEST_F(SendMessageDlgTest, TheTreeOffersOnlyTheGroupsTheUserMayManage) {
  CSendMsgDlg all(nullptr, context.m_context);
  EXPECT_EQ(Groups(all), (std::vector<int32_t>{0, 3, 5}));
  SetRights(5, 1);
  // A new dialog picks up the changed rights because its constructor builds the tree; further down
  // the same dialog needs RebuildTree to see the next change.
  CSendMsgDlg limited(nullptr, context.m_context);
  EXPECT_EQ(Groups(limited), (std::vector<int32_t>{5}));
  SetRights(-1, 0);
  limited.RebuildTree();
  EXPECT_TRUE(Groups(limited).empty());
}

TEST_F(SendMessageDlgTest, CloseButtonHidesTheDialog) {
  CSendMsgDlg dialog(nullptr, context.m_context);
  dialog.show();
  QTest::mouseClick(FindById<QPushButton>(&dialog, ids::IDC_SEND_CLOSE), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  // Called on the hidden dialog, OnClose brings it back, so it switches visibility and is not a
  // one-way hide.
  dialog.OnClose();
  EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
