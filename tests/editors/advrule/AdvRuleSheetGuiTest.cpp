// The advanced-rule sheet and its pages as a user works them: the pages of each console user, adding,
// renaming and deleting rules with their refusals, the time period and weekdays, the part editors' changes,
// and the save with its 100 ms interval, its link check and what request 278 carries.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/AdvRuleManager.h"
#include "common/MachineManager.h"
#include "common/XMLparse/XmlElement.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/Str.h"
#include "editors/advrule/AdvAppRuleDlg.h"
#include "editors/advrule/AdvRuleDlg.h"
#include "editors/advrule/AllControlsSheet.h"
#include "link/MessageTypes.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/BackupRuleIds.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/SharedIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestContext.h"

namespace {

using namespace ids;
using namespace std::chrono_literals;

constexpr int64_t Bit(int bit) { return int64_t{1} << bit; }

// The first child with a tag, or null.
const CXmlElement* Child(const CXmlElement* element, std::u16string_view tag) {
  if (!element) return nullptr;
  for (const CXmlElement* child : element->Children()) {
    if (child->IsTag(tag)) return child;
  }
  return nullptr;
}

// The question before a rule is deleted.
QString DeleteQuestion(const char* name) { return Str(IDS_DELETE_QUESTION).replace("%s", name); }

class AdvRuleSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int g : {3, 5}) manager.GetGroupRule(g)->m_nUsed = 1;
    manager.GetPurView()->m_nOPGid = -1;
    manager.GetPurView()->m_bSetRule = 1;
    manager.GetPurView()->m_nUserId = 7;
  }

  CAdvRuleManager& Rules(int32_t id) {
    return id == -1 ? *manager.GetGlobalRule()->GetAdvRules() : *manager.GetGroupRule(id)->GetAdvRules();
  }
  CAdvRule& AddRule(int32_t id, const std::string& name) {
    auto rule = std::make_unique<CAdvRule>(nullptr);
    rule->m_strName = name;
    CAdvRule& added = *rule;
    Rules(id).Add(std::move(rule));
    return added;
  }
  std::unique_ptr<CAdvRuleDlg> Page(int32_t id) {
    auto page = std::make_unique<CAdvRuleDlg>(nullptr, manager, capture.link, u"page", id == -1 ? 50 : 20, id);
    page->SetClock([this] { return now; });
    page->show();  // which sets it up
    return page;
  }
  static void Click(const QWidget& page, int id) { FindById<QAbstractButton>(&page, id)->click(); }
  static QListWidget& Names(const QWidget& page) { return *FindById<QListWidget>(&page, IDC_AR_RULE_LIST); }
  static QTimeEdit& Picker(const QWidget& page, int id) { return *FindById<QTimeEdit>(&page, id); }
  static void AnswerName(DialogAnswerer& answer, const char* name) {
    answer.OnDialog(IDD_ADD_ADV_RULE).SetText(IDC_ADV_RULE_NAME, name).Ok();
  }
  std::vector<DecodedPacket> Sent() { return sent(capture.net.Last()); }
  // Saves the page a second after the last save and takes the one request 278 it sends: the part of the first
  // rule of its list with the tag, or null.
  const CXmlElement* SavedPart(const QWidget& page, std::u16string_view tag) {
    now += 1s;
    Click(page, IDC_AR_SAVE);
    const std::vector<DecodedPacket> packets = Sent();
    const std::string* xml = packets.size() == 1 && packets[0].header.m_dwType == MSG_ADVANCED_RULE
                                 ? FindField("xml", packets[0].fields)
                                 : nullptr;
    m_saved = xml ? XmlParseBytes(xml->data(), xml->size()) : nullptr;
    return m_saved && !m_saved->Children().empty() ? Child(m_saved->Children().front(), tag) : nullptr;
  }

  CMachineManager manager;
  LinkCapture capture;
  TestContext context{manager, capture.link};
  std::chrono::steady_clock::time_point now{};
  SentSince sent;
  std::unique_ptr<CXmlElement> m_saved;  // the rule list of the last save
};

TEST_F(AdvRuleSheetTest, TheSheetHoldsThePagesTheUserMayManage) {
  manager.GetGroupRule(5)->SetName(std::string(60, 'g'));
  AddRule(-1, "work").m_nTimeEnable = 1;
  CAllControlsSheet sheet(nullptr, context.m_context);
  EXPECT_EQ(sheet.windowTitle(), Str(IDS_AR_SHEET_CAPTION));
  ASSERT_EQ(sheet.PageCount(), 4);  // the whole network, then groups 0, 3 and 5
  EXPECT_EQ(sheet.Tabs()->tabText(0), Str(IDS_ALL_MACHINES));
  EXPECT_EQ(sheet.Tabs()->tabText(3), QString(55, 'g'));
  EXPECT_EQ(sheet.Page(2)->RuleType(), 20);
  EXPECT_EQ(sheet.Page(2)->RuleId(), 3);
  sheet.show();  // which sets up the page in front
  EXPECT_EQ(FindById<QLineEdit>(sheet.Page(0), IDC_AR_NAME)->text(), "work");
  (void)SaveScreenshot(sheet, "adv-rule-sheet", QSize(820, 520));
  sheet.hide();  // so that it runs modal

  // "取消" closes the sheet.
  DialogAnswerer answer;
  answer.OnDialog<CAllControlsSheet>().Then(
      [](QWidget& window) { Click(*dynamic_cast<CAllControlsSheet&>(window).Page(1), IDC_AR_CANCEL); });
  EXPECT_EQ(sheet.exec(), QDialog::Rejected);
  EXPECT_TRUE(answer.Done());
}

TEST_F(AdvRuleSheetTest, TheCloseBoxKeepsTheSheetWhileThePageIsModified) {
  AddRule(-1, "work").m_nTimeEnable = 1;
  CAllControlsSheet sheet(nullptr, context.m_context);
  sheet.show();
  ASSERT_TRUE(sheet.Page(0)->IsModified());  // showing the first rule
  {
    DialogAnswerer answer;
    answer.OnBox(IDS_AR_CLOSE_MODIFIED).Ok();
    EXPECT_FALSE(sheet.close());
    EXPECT_TRUE(answer.Done());
  }
  EXPECT_EQ(Str(IDS_AR_CLOSE_MODIFIED), QString::fromUtf8("请先在左边选一个规则,或者添加一条规则"));
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
  // Once the page has been sent, the close box closes the sheet.
  Click(*sheet.Page(0), IDC_AR_SAVE);
  ASSERT_FALSE(sheet.Page(0)->IsModified());
  EXPECT_TRUE(sheet.close());
  EXPECT_FALSE(sheet.isVisible());
}

// The close box asks every page, not only the one shown: a modified page comes to the front with 162, the first
// holding a change of the user's before the first that only shows a rule. A page is set up, and shows its first
// rule, when it is first shown: one never shown is not modified. Esc still closes at once.
TEST_F(AdvRuleSheetTest, TheCloseBoxKeepsTheSheetWhileAnyPageIsModified) {
  // Pages: 0 the whole network, shown when the sheet opens, 1 group 0, 2 group 3, 3 group 5.
  struct Case {
    const char* name;
    std::vector<int32_t> ruleSets;  // rule sets holding a rule, whose page is modified by showing it
    std::function<void(CAllControlsSheet&)> edit;
    int shown;  // the page shown when the close box is pressed
    int front;  // the page brought to the front with 162; -1: the sheet closes
  };
  const auto tickSaturday = [](CAllControlsSheet& sheet, int page) {
    sheet.Tabs()->setCurrentIndex(page);
    Click(*sheet.Page(page), IDC_AR_MONDAY + 5);
  };
  const Case cases[] = {
      {"a weekday ticked on the whole network's page, closed from an empty group's",
       {-1},
       [&](CAllControlsSheet& sheet) { tickSaturday(sheet, 0); },
       1,
       0},
      {"a rule added on an empty group's page, closed from another",
       {},
       [](CAllControlsSheet& sheet) {
         sheet.Tabs()->setCurrentIndex(2);
         DialogAnswerer answer;
         AnswerName(answer, "night");
         Click(*sheet.Page(2), IDC_AR_ADD);
         EXPECT_TRUE(answer.Done());
       },
       3,
       2},
      {"rules only on pages never shown", {3, 5}, {}, 1, -1},
      {"rules on the page shown and on a page never shown", {3, 5}, {}, 3, 3},
      {"rules on the first page, shown when the sheet opened, and on a page never shown", {-1, 5}, {}, 1, 0},
      {"a change on a later page, the first page only shown",
       {-1, 3},
       [&](CAllControlsSheet& sheet) { tickSaturday(sheet, 2); },
       1,
       2},
      {"no page modified", {}, {}, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t id : {-1, 0, 3, 5}) Rules(id).Clear();
    for (int32_t id : c.ruleSets) AddRule(id, "r").m_nTimeEnable = 1;
    CAllControlsSheet sheet(nullptr, context.m_context);
    sheet.show();
    if (c.edit) c.edit(sheet);
    sheet.Tabs()->setCurrentIndex(c.shown);
    DialogAnswerer answer;
    if (c.front >= 0) answer.OnBox(IDS_AR_CLOSE_MODIFIED).Ok();
    EXPECT_EQ(sheet.close(), c.front < 0);
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(sheet.isVisible(), c.front >= 0);
    if (c.front < 0) continue;
    EXPECT_EQ(sheet.Tabs()->currentIndex(), c.front);
    // Esc closes over the modified pages, with no box.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
  }
}

TEST_F(AdvRuleSheetTest, WithoutAPageTheCommandShowsWhyAndNoSheet) {
  manager.GetPurView()->m_bSetRule = 0;
  for (uint32_t state : {CServerLink::kLoggedIn, CServerLink::kConnected}) {
    capture.link.SetState(state);
    DialogAnswerer answer;  // a sheet would fail the test
    answer.OnBox(state == CServerLink::kLoggedIn ? IDS_NO_RIGHT : IDS_NOT_LOGGED_IN).Ok();
    RunAllControlsSheet(context.m_context);
    EXPECT_TRUE(answer.Done());
  }
}

TEST_F(AdvRuleSheetTest, ANameThatBeginsAnEntryIsRefused) {
  AddRule(-1, "abc");
  const auto page = Page(-1);
  struct Case {
    const char* name;
    bool refused;
  };
  for (const Case& c : {Case{"ab", true}, Case{"ABC", true}, Case{"abcd", false}}) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answer;
    AnswerName(answer, c.name);
    if (c.refused) answer.OnBox(IDS_AR_NAME_TAKEN).Ok();
    Click(*page, IDC_AR_ADD);
    EXPECT_TRUE(answer.Done());
  }
  EXPECT_EQ(Rules(-1).Count(), 2u);
  ASSERT_NE(page->CurrentRule(), nullptr);
  EXPECT_EQ(page->CurrentRule()->m_strName, "abcd");
  EXPECT_EQ(Names(*page).currentItem()->text(), "abcd");

  Names(*page).setCurrentRow(0);
  DialogAnswerer answer;
  AnswerName(answer, "ab");
  answer.OnBox(IDS_AR_NAME_TAKEN).Ok();
  AnswerName(answer, "night");
  Click(*page, IDC_AR_RENAME);
  Click(*page, IDC_AR_RENAME);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Rules(-1).FindByName("abc"), nullptr);
  ASSERT_NE(Rules(-1).FindByName("night"), nullptr);
  EXPECT_EQ(page->CurrentRule(), Rules(-1).FindByName("night"));
  EXPECT_EQ(Names(*page).count(), 2);
  EXPECT_EQ(FindById<QLineEdit>(page.get(), IDC_AR_NAME)->text(), "night");
}

TEST_F(AdvRuleSheetTest, AListHoldsTwentyRules) {
  for (int i = 0; i < 19; ++i) AddRule(3, "rule" + std::to_string(i + 10));
  const auto page = Page(3);
  DialogAnswerer answer;
  AnswerName(answer, "last");
  answer.OnBox(IDS_AR_TOO_MANY_RULES).Ok();  // the name dialog does not open
  Click(*page, IDC_AR_ADD);
  Click(*page, IDC_AR_ADD);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Rules(3).Count(), 20u);
  EXPECT_EQ(Names(*page).count(), 20);
}

TEST_F(AdvRuleSheetTest, WithoutARuleEveryRuleControlShows159) {
  const auto page = Page(5);
  EXPECT_EQ(Names(*page).count(), 0);
  EXPECT_FALSE(page->IsModified());
  const int controls[] = {IDC_AR_IP_RULE,     IDC_AR_PORT_RULE, IDC_AR_KEY_WORD,     IDC_AR_FILE_DOWN,
                          IDC_AR_FILE_UP,     IDC_AR_SEND_MAIL, IDC_AR_RECEIVE_MAIL, IDC_AR_APP_RULE,
                          IDC_AR_BACKUP_RULE, IDC_AR_USE_TIME,  IDC_AR_RENAME};
  for (int id : controls) {
    DialogAnswerer answer;
    answer.OnBox(IDS_AR_NO_RULE).Ok();
    Click(*page, id);
    EXPECT_TRUE(answer.Done()) << id;
  }
  for (int day = 0; day < 7; ++day) {
    DialogAnswerer answer;
    answer.OnBox(IDS_AR_NO_RULE).Ok();
    Click(*page, IDC_AR_MONDAY + day);
    EXPECT_TRUE(answer.Done()) << day;
  }
  EXPECT_FALSE(FindById<QCheckBox>(page.get(), IDC_AR_USE_TIME)->isChecked());  // put back
  EXPECT_FALSE(page->IsModified());
  Click(*page, IDC_AR_SAVE);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(AdvRuleSheetTest, AfterNoToTheDeleteQuestionThereIsNoCurrentRule) {
  AddRule(-1, "keep").m_nTimeEnable = 1;
  const auto page = Page(-1);
  DialogAnswerer answer;
  answer.OnBox(DeleteQuestion("keep")).No();
  answer.OnBox(IDS_AR_NO_RULE).Ok();
  Click(*page, IDC_AR_DELETE);
  Click(*page, IDC_AR_MONDAY + 2);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Names(*page).count(), 1);
  EXPECT_EQ(Rules(-1).Count(), 1u);
  EXPECT_EQ(Rules(-1).FindByName("keep")->m_nWeekdays, 31);

  // Selecting the entry again makes it current; Yes deletes it.
  Names(*page).clearSelection();
  Names(*page).setCurrentRow(0);
  ASSERT_NE(page->CurrentRule(), nullptr);
  DialogAnswerer yes;
  yes.OnBox(DeleteQuestion("keep")).Yes();
  Click(*page, IDC_AR_DELETE);
  EXPECT_TRUE(yes.Done());
  EXPECT_EQ(Rules(-1).Count(), 0u);
  EXPECT_EQ(Names(*page).count(), 0);
  EXPECT_EQ(page->CurrentRule(), nullptr);
}

TEST_F(AdvRuleSheetTest, RenameAndDeleteActOnTheRuleOfTheSelectedEntry) {
  // A name whose bytes are no text of the code page: its entry still finds it.
  AddRule(-1, "odd\xFF");
  AddRule(-1, "other");
  const auto page = Page(-1);
  ASSERT_NE(page->CurrentRule(), nullptr);
  EXPECT_EQ(page->CurrentRule()->m_strName, "odd\xFF");
  // The rule behind the second entry goes (as with a list the server replaced): selecting its entry leaves the
  // first rule shown, and a rename renames no rule but the selected entry's.
  Rules(-1).RemoveByName("other");
  Names(*page).setCurrentRow(1);
  EXPECT_EQ(page->CurrentRule()->m_strName, "odd\xFF");
  DialogAnswerer answer;
  AnswerName(answer, "renamed");
  Click(*page, IDC_AR_RENAME);
  EXPECT_TRUE(answer.Done());
  EXPECT_NE(Rules(-1).FindByName("odd\xFF"), nullptr);
  EXPECT_EQ(Rules(-1).FindByName("renamed"), nullptr);

  Names(*page).setCurrentRow(0);
  DialogAnswerer yes;
  yes.OnBox().Yes();
  Click(*page, IDC_AR_DELETE);
  EXPECT_TRUE(yes.Done());
  EXPECT_EQ(Rules(-1).Count(), 0u);
}

TEST_F(AdvRuleSheetTest, DigitsTypedAfterAClickIntoTheStartTimeSetItsHour) {
  CAdvRule& rule = AddRule(-1, "day");
  rule.m_nTimeEnable = 1;
  const auto page = Page(-1);
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  auto* edit = Picker(*page, IDC_AR_START_TIME).findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->contentsRect().left() + 3, edit->height() / 2));
  QCoreApplication::processEvents();
  QTest::keyClicks(edit, "10");
  EXPECT_EQ(rule.m_nStartHour, 10);
}

TEST_F(AdvRuleSheetTest, TheEndTimeIsTakenOnlyAfterTheStartsMinute) {
  CAdvRule& rule = AddRule(-1, "day");
  rule.m_nTimeEnable = 1;
  const auto page = Page(-1);
  QTimeEdit& start = Picker(*page, IDC_AR_START_TIME);
  QTimeEdit& end = Picker(*page, IDC_AR_END_TIME);
  EXPECT_TRUE(start.isEnabled());
  start.setTime(QTime(9, 0, 10));
  EXPECT_EQ(rule.m_nStartSecond, 10);
  {
    DialogAnswerer answer;
    answer.OnBox(IDS_BAD_TIME_RANGE).Ok();
    end.setTime(QTime(9, 0, 50));
    EXPECT_TRUE(answer.Done());
  }
  // The picker shows what the rule keeps.
  EXPECT_EQ(end.time(), QTime(18, 0, 0));
  EXPECT_EQ(rule.m_nEndHour, 18);
  DialogAnswerer answer;  // a box would fail the test
  start.setTime(QTime(9, 0, 59));
  end.setTime(QTime(9, 1, 0));
  EXPECT_EQ(rule.m_nEndHour, 9);
  EXPECT_EQ(rule.m_nEndMinute, 1);
  EXPECT_EQ(rule.m_nEndSecond, 0);
  // The time-period box disables the weekdays and the pickers.
  Click(*page, IDC_AR_USE_TIME);
  EXPECT_EQ(rule.m_nTimeEnable, 0);
  EXPECT_FALSE(start.isEnabled());
  EXPECT_FALSE(FindById<QWidget>(page.get(), IDC_AR_MONDAY)->isEnabled());
}

TEST_F(AdvRuleSheetTest, SavingSendsTheListOnceAndNotWithinAHundredMilliseconds) {
  struct Case {
    int32_t id;
    const char* rtype;
    const char* rid;
  };
  for (const Case& c : {Case{-1, "50", "-1"}, Case{3, "20", "3"}}) {
    SCOPED_TRACE(c.id);
    AddRule(c.id, "r").m_nTimeEnable = 1;
    const auto page = Page(c.id);
    EXPECT_TRUE(page->IsModified());  // showing the first rule
    Click(*page, IDC_AR_SAVE);
    const std::vector<DecodedPacket> packets = Sent();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].header.m_dwType, static_cast<uint32_t>(MSG_ADVANCED_RULE));
    EXPECT_EQ(packets[0].header.AccountWord(0), 7u);
    EXPECT_EQ(*FindField("rtype", packets[0].fields), c.rtype);
    EXPECT_EQ(*FindField("rid", packets[0].fields), c.rid);
    EXPECT_EQ(FindField("xml", packets[0].fields)->rfind("<CAdvRuleManager>", 0), 0u);
    EXPECT_FALSE(page->IsModified());
    Click(*page, IDC_AR_SAVE);  // nothing changed
    EXPECT_TRUE(Sent().empty());

    now += 50ms;
    Click(*page, IDC_AR_MONDAY);
    Click(*page, IDC_AR_SAVE);  // too soon
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(page->IsModified());
    now += 50ms;
    Click(*page, IDC_AR_SAVE);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Rules(c.id).FindByName("r")->m_nWeekdays, 30);
    now += 1s;
  }
}

TEST_F(AdvRuleSheetTest, ANewRuleGoesOutWithTheDefaultTimeRule) {
  const auto page = Page(5);
  DialogAnswerer answer;
  AnswerName(answer, "night");
  Click(*page, IDC_AR_ADD);
  EXPECT_TRUE(answer.Done());
  const CXmlElement* time = SavedPart(*page, u"TimeRule");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(m_saved->Children().size(), 1u);
  EXPECT_EQ(time->GetAttribute(u"TR"), u"0/31/8/0/0/18/0/0/night");
}

TEST_F(AdvRuleSheetTest, AnEditorClosedWithCancelMarksThePageSoItsAddressGoesWithTheNextSave) {
  AddRule(-1, "r");
  const auto page = Page(-1);
  Click(*page, IDC_AR_SAVE);
  ASSERT_EQ(Sent().size(), 1u);
  ASSERT_FALSE(page->IsModified());

  DialogAnswerer answer;
  answer.OnDialog(IDD_ADV_IP_RULE).SetChecked(IDC_MODE_ALLOW, true).Press(IDC_IP_ADD).Cancel();
  answer.OnDialog(IDD_ADD_NO_BLOCK_IP).SetText(IDC_NO_BLOCK_IP, "10.0.0.7").Ok();
  answer.OnBox().Yes();
  Click(*page, IDC_AR_IP_RULE);
  EXPECT_TRUE(answer.Done());
  EXPECT_TRUE(page->IsModified());
  const CXmlElement* ip = SavedPart(*page, u"IPRule");
  ASSERT_NE(ip, nullptr);
  EXPECT_EQ(ip->GetAttribute(u"m_nCtrlType"), u"1");
  EXPECT_EQ(Child(ip, u"CIPMangager")->GetAttribute(u"V"), u"10.0.0.7");
}

TEST_F(AdvRuleSheetTest, ASaveWhileNotLoggedInShows140AndKeepsThePageModified) {
  AddRule(-1, "r");
  const auto page = Page(-1);
  capture.link.SetState(CServerLink::kConnected);
  DialogAnswerer answer;
  answer.OnBox(140).Ok();
  Click(*page, IDC_AR_SAVE);
  EXPECT_TRUE(answer.Done());
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(page->IsModified());
  capture.link.SetState(CServerLink::kLoggedIn);
  Click(*page, IDC_AR_SAVE);  // at once: nothing went out before
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_FALSE(page->IsModified());
}

TEST(AdvAppRuleDlgTest, OkChangesOnlyTheBoxedBitsOfTheMaskAndCancelNothing) {
  CAdvRule rule(nullptr);
  const int64_t stored = Bit(0) | Bit(16) | Bit(35) | Bit(63);
  rule.m_nAS = stored;
  {
    CAdvAppRuleDlg dialog(nullptr, [&rule] { return &rule; });
    dialog.show();
    EXPECT_EQ(dialog.findChild<CMachineTreeEx*>(), nullptr);
    QCheckBox* skype = FindById<QCheckBox>(&dialog, 1242);
    EXPECT_FALSE(skype->isVisible());
    EXPECT_TRUE(skype->isChecked());
    FindById<QCheckBox>(&dialog, 1291)->setChecked(true);
    dialog.reject();
  }
  EXPECT_EQ(rule.m_nAS, stored);
  CAdvAppRuleDlg dialog(nullptr, [&rule] { return &rule; });
  FindById<QCheckBox>(&dialog, 1073)->setChecked(false);
  FindById<QCheckBox>(&dialog, 1291)->setChecked(true);
  FindById<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(rule.m_nAS, Bit(16) | Bit(31) | Bit(35) | Bit(63));
}

TEST_F(AdvRuleSheetTest, TheMaskEditorsMarkThePageOnlyOnOk) {
  CAdvRule& rule = AddRule(-1, "r");
  const auto page = Page(-1);
  Click(*page, IDC_AR_SAVE);
  ASSERT_EQ(Sent().size(), 1u);
  DialogAnswerer answer;
  answer.OnDialog(IDD_ADV_APP_RULE).SetChecked(1291, true).Cancel();
  answer.OnDialog(IDD_ADV_INFO_BACK_RULE).Cancel();
  Click(*page, IDC_AR_APP_RULE);
  Click(*page, IDC_AR_BACKUP_RULE);
  EXPECT_TRUE(answer.Done());
  EXPECT_FALSE(page->IsModified());
  EXPECT_EQ(rule.m_nAS, 0);

  answer.OnDialog(IDD_ADV_APP_RULE).SetChecked(1291, true).Ok();
  answer.OnDialog(IDD_ADV_INFO_BACK_RULE).SetChecked(1240, false).Ok();  // bit 49
  Click(*page, IDC_AR_APP_RULE);
  Click(*page, IDC_AR_BACKUP_RULE);
  EXPECT_TRUE(answer.Done());
  EXPECT_TRUE(page->IsModified());
  const CXmlElement* app = SavedPart(*page, u"AppRule");
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetAttribute(u"AS"), u"2147483648");
  EXPECT_EQ(app->GetAttribute(u"AB"), QString::number(CAdvRule::kDefaultBackupMask & ~Bit(49)).toStdU16String());
}

}  // namespace
