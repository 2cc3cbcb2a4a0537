// The query dialogs with a runner of the test's own in place of the log transfer program: the time range, the
// masks of their boxes, the local query, the exact command lines and the waits, what a failed start leaves, the
// account picker, and the log query's viewer on a folder of stored records.
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "common/AccountManager.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/session/RegistryHelper.h"
#include "logs/query/LogQueryDlgs.h"
#include "logs/query/SelectAccountDlg.h"
#include "logs/records/LogViewerKind.h"
#include "logs/transfer/LogTransfer.h"
#include "logs/viewers/LookLogDlg.h"
#include "res/ids/AdminIds.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/LogViewerIds.h"
#include "res/ids/MainFrameIds.h"
#include "res/ids/SharedIds.h"
#include "tests/logs/FakeTransferRunner.h"
#include "tests/logs/StoredLogs.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestContext.h"

namespace {

using namespace ids;

// The tests expect this bit in a condition's service mask when every machine is queried. The one
// is widened to 64 bits before the shift, since shifting a plain int by 63 is undefined.
constexpr uint64_t kBit63 = uint64_t{1} << 63;
// The parse result is dereferenced without a check, so the text must be a valid address. The
// callers pass literals and fixed addresses only.
uint32_t Ip(const char* text) { return *ParseIp(text); }

// A dialog whose viewer only records the condition it was given.
template <typename Dialog>
class Recording : public Dialog {
 public:
  using Dialog::Dialog;
  // Grows in step with transfers: the same index in both belongs to one opening of the viewer.
  std::vector<LogCondition> viewed;
  std::vector<std::shared_ptr<const CLogTransfer>> transfers;

 protected:
  // Takes the place of the real viewer window, so a click on the start button returns without a
  // modal dialog to answer. Keeping the shared pointer lets a test go on asking the transfer for
  // its state after the viewer has "opened".
  void OpenViewer(const LogCondition& condition, std::shared_ptr<const CLogTransfer> transfer) override {
    viewed.push_back(condition);
    transfers.push_back(std::move(transfer));
  }
};

// Gives each test a store with one machine in group 3 and one in group 4, a user who may read
// logs, settings for a remote server, and a message box responder that answers Ok and keeps each
// text in boxes.
class LogQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before AddMachine, which dereferences the rule of the machine's group.
    store.CreateDefaultGroups();
    AddMachine("10.0.3.1", 1, 3);
    AddMachine("10.0.4.1", 2, 4);
    store.GetPurView()->m_bReadLog = 1;
    store.GetPurView()->m_bSetRule = 1;
    // The responder captures the fixture, so the one it replaces is kept and put back in TearDown,
    // before boxes is destroyed.
    m_previous = SetMessageBoxResponder([this](const BoxRequest& box) {
      boxes.push_back(box.text);
      return QMessageBox::Ok;
    });
    CConsoleSettings& settings = context.m_settings;
    settings.strServer = u"192.168.0.1";
    settings.ServerName = u"192.168.0.1";
    settings.strUserName = u"admin";
    // The space here and the one in the log folder's name show that a value with a space still
    // reaches the program as one argument.
    settings.TypedPassword = u"pass word";
    settings.LogPath = FromUtf8(context.m_folder.Path()) + u"/log folder";
    settings.Path = u"/opt/console";
  }
  void TearDown() override { SetMessageBoxResponder(m_previous); }
  // Builds a machine whose hardware address differs from the others only in its last byte, so mac
  // has to be unique in the store. The group must be one that CreateDefaultGroups made.
  void AddMachine(const char* ip, uint8_t mac, int32_t group) {
    auto record = std::make_unique<CMachineItem>(&store);
    record->m_dwIp = Ip(ip);
    const uint8_t bytes[6] = {0, 0x11, 0x22, 0x33, 0x44, mac};
    record->SetMac(bytes);
    record->m_nGroup = group;
    store.GetGroupRule(group)->m_nUsed = 1;
    record->m_pGlobalRule = store.GetGlobalRule();
    record->m_pGroupRule = store.GetGroupRule(group);
    store.AddMachine(std::move(record));
  }
  // Sets the context's flag first, because the dialog already shows its effect when its
  // constructor returns: with 1 the local box is checked and the folder is the server's. Extra
  // arguments go to the dialog's constructor, as the preset group and address do.
  template <typename Dialog, typename... Extra>
  std::unique_ptr<Recording<Dialog>> Open(int consoleOnServer = 0, Extra... extra) {
    context.m_context.m_consoleOnServer = consoleOnServer;
    return std::make_unique<Recording<Dialog>>(context.m_context, extra...);
  }
  static void Type(QWidget& dialog, const QString& text) {
    FindById<QLineEdit>(&dialog, IDC_QUERY_TEXT)->setText(text);
  }
  // Runs the slot before it returns, so a test can check the outcome on the next line. Qt ignores
  // click() on a disabled button, so a box has to be enabled first.
  static void Click(QWidget& dialog, int id) { FindById<QAbstractButton>(&dialog, id)->click(); }
  static QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

  // The store and the capture are declared before the context, which is built from them. Members
  // are destroyed in reverse order, so the context goes first.
  CMachineManager store;
  LinkCapture capture;
  TestContext context{store, capture.link};
  FakeTransferRunner runner;
  std::vector<QString> boxes;
  BoxResponder m_previous;
};

// Both dates stay as the dialog opened them and only the times are set. 12:00:00 to 12:00:00 is
// accepted as a range of a single moment, while an end at 11:59:59, one second earlier, is
// refused.
TEST_F(LogQueryTest, TheRangeMayEndAtItsStartButNotBeforeIt) {
  auto dialog = Open<CLogQueryDlg>();
  Click(*dialog, IDC_QUERY_LOCAL);
  Type(*dialog, QStringLiteral("10.0.3.1"));
  auto* startTime = FindById<QDateTimeEdit>(dialog.get(), IDC_QUERY_START_TIME);
  auto* endTime = FindById<QDateTimeEdit>(dialog.get(), IDC_QUERY_END_TIME);
  startTime->setTime(QTime(12, 0, 0));
  endTime->setTime(QTime(12, 0, 0));
  Click(*dialog, IDC_QUERY_START);
  ASSERT_EQ(dialog->viewed.size(), 1u);
  EXPECT_EQ(dialog->viewed[0].start, dialog->viewed[0].end);
  EXPECT_TRUE(boxes.empty());

  endTime->setTime(QTime(11, 59, 59));
  Click(*dialog, IDC_QUERY_START);
  // The count is still the one of the first start: the refused range opened no viewer.
  EXPECT_EQ(dialog->viewed.size(), 1u);
  EXPECT_EQ(boxes, std::vector<QString>{Str(IDS_BAD_TIME_RANGE)});
  EXPECT_TRUE(runner.Starts().empty());
}

TEST_F(LogQueryTest, TheBoxesAsTheyOpenGiveEachDialogsMask) {
  // Takes the dialog by value and so owns it for one query. It uses EXPECT and a fallback of 0,
  // because an ASSERT cannot be used in a function that returns a value.
  auto mask = [&](auto dialog) {
    Click(*dialog, IDC_QUERY_LOCAL);
    Type(*dialog, QStringLiteral("10.0.3.1"));
    // The dialogs do not share one start button. FindById gives null for an id that the dialog
    // lacks, and IDC_QUERY_OK is then the one to click.
    const int start = FindById<QAbstractButton>(dialog.get(), IDC_QUERY_START) ? IDC_QUERY_START : IDC_QUERY_OK;
    Click(*dialog, start);
    EXPECT_EQ(dialog->viewed.size(), 1u);
    return dialog->viewed.empty() ? 0 : dialog->viewed[0].serviceMask;
  };
  // Bits 0 to 18, 20 and 21; bit 19 is not set.
  EXPECT_EQ(mask(Open<CLogQueryDlg>()), 0x37FFFFu);
  // Bits 6 to 9, 12 to 15 and 21 to 26. The four bits of 0xF000 are in all the masks of this test.
  EXPECT_EQ(mask(Open<CQueryChatLogDlg>()), 0x7E0F3C0u);
  EXPECT_EQ(mask(Open<CWebPageQueryDlg>()), 0x10000F000u);
  EXPECT_EQ(mask(Open<CMailLogQueryDlg>()), (uint64_t{1} << 4) | (uint64_t{1} << 5) | (uint64_t{1} << 35) | 0xF000);
  // The administrator with the whole tree checked queries all machines.
  auto all = Open<CLogQueryDlg>();
  // The tree has to be checked before the start. The lambda types an address as well, and that
  // does not take bit 63 away.
  all->Tree()->CheckAll();
  EXPECT_EQ(mask(std::move(all)), 0x37FFFF | kBit63);

  // Checking 1089 enables the log query's boxes with its own choice checked.
  auto dialog = Open<CLogQueryDlg>();
  auto* ftpDownload = FindById<QCheckBox>(dialog.get(), 1093);
  EXPECT_FALSE(ftpDownload->isEnabled());
  Click(*dialog, IDC_QUERY_SPECIFY);
  // Enabling a box does not check it: of the two boxes looked at here, 1090 is checked and 1093 is
  // not.
  EXPECT_TRUE(ftpDownload->isEnabled());
  EXPECT_TRUE(FindById<QCheckBox>(dialog.get(), 1090)->isChecked());
  EXPECT_FALSE(ftpDownload->isChecked());
  (void)SaveScreenshot(*dialog, "log-query");
  (void)SaveScreenshot(*Open<CWarnLogQueryDlg>(), "log-query-alarms");
  (void)SaveScreenshot(*Open<CFluxQueryDlg>(), "log-query-flux");
}

// The folder edit can be changed only while the local box is checked. The query then reads exactly
// the typed path, without the server's name that a transfer adds to it.
TEST_F(LogQueryTest, ALocalQueryStartsNothingAndReadsTheFolderOfTheEdit) {
  auto dialog = Open<CLogQueryDlg>();
  auto* folder = FindById<QLineEdit>(dialog.get(), IDC_QUERY_FOLDER);
  EXPECT_FALSE(folder->isEnabled());
  Click(*dialog, IDC_QUERY_LOCAL);
  EXPECT_TRUE(folder->isEnabled());
  folder->setText(QStringLiteral("/srv/exported logs"));
  Type(*dialog, QStringLiteral("10.0.3.1"));
  Click(*dialog, IDC_QUERY_START);
  EXPECT_TRUE(runner.Starts().empty());
  ASSERT_EQ(dialog->viewed.size(), 1u);
  EXPECT_EQ(dialog->viewed[0].folder, std::filesystem::path("/srv/exported logs"));
  EXPECT_EQ(dialog->transfers[0], nullptr);  // nothing fills the folder

  // On the server's machine the server's own log folder is read where it lies.
  context.m_admin.settings.m_General.LogPath = u"/srv/server logs";
  // With the flag at 1 the dialog opens with the local box already checked and the edit filled
  // from the server's general settings, not from the console's own log path.
  auto onServer = Open<CLogQueryDlg>(1);
  EXPECT_TRUE(FindById<QCheckBox>(onServer.get(), IDC_QUERY_LOCAL)->isChecked());
  EXPECT_EQ(FindById<QLineEdit>(onServer.get(), IDC_QUERY_FOLDER)->text(), QStringLiteral("/srv/server logs"));
}

TEST_F(LogQueryTest, ABrowsedFolderBecomesTheLogFolderAndIsSavedAtOnce) {
  const std::string chosen = context.m_folder / "chosen";
  // The folder has to exist by the time the file dialog opens, so that it can be picked there.
  std::filesystem::create_directories(chosen);
  auto dialog = Open<CLogQueryDlg>();
  // The answer is set up before OnBrowse, which does not return until its dialog has been closed.
  DialogAnswerer answer;
  AnswerSaveDialog(answer, QString::fromStdString(chosen),
                   [](QFileDialog& files) { EXPECT_EQ(files.windowTitle(), Str(IDS_QUERY_FOLDER_TITLE)); });
  dialog->OnBrowse();
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(FindById<QLineEdit>(dialog.get(), IDC_QUERY_FOLDER)->text(), QString::fromStdString(chosen));
  EXPECT_EQ(context.m_settings.LogPath, FromUtf8(chosen));
  // Reads the stored value back, so a change that reached only the settings in memory would fail
  // here.
  EXPECT_EQ(CRegistryHelper::ReadString(u"", u"LogPath"), FromUtf8(chosen));
}

// One click starts two programs, WEB and then MAIL, whose arguments differ only in SUBTYPE. The
// fake runner ends neither of them by itself, so the test decides when and how each one ends.
TEST_F(LogQueryTest, AStartRunsTheProgramWithOneTokenAnArgumentThenTheViewerOnItsFolder) {
  auto dialog = Open<CQueryHttpFileDlg>();
  Type(*dialog, QStringLiteral("10.0.3.1"));
  Click(*dialog, IDC_QUERY_OK);
  const QString folder = QString::fromStdU16String(context.m_settings.LogPath) + QStringLiteral("/192.168.0.1");
  // Each list element is one argument with no quotes around it, and the comparison covers the
  // order as well as the text.
  auto expected = [&](const char* subtype) {
    return QStringList{QStringLiteral("IP:192.168.0.1"),
                       QStringLiteral("PORT:8084"),
                       "SDATE:" + Today(),
                       "EDATE:" + Today(),
                       "PATH:" + folder,
                       QStringLiteral("TYPE:LOG"),
                       QStringLiteral("SUBTYPE:") + subtype,
                       QStringLiteral("USER:admin"),
                       QStringLiteral("PW:pass word")};
  };
  ASSERT_EQ(runner.Starts().size(), 2u);
  EXPECT_EQ(runner.Starts()[0].program, QStringLiteral("/opt/console/Haulmark.exe"));
  EXPECT_EQ(runner.Starts()[0].arguments, expected("WEB"));
  EXPECT_EQ(runner.Starts()[1].arguments, expected("MAIL"));
  EXPECT_EQ(FindById<QLineEdit>(dialog.get(), IDC_QUERY_FOLDER)->text(), folder);
  // The settings were saved before the start; the dialog waits, disabled, and then opens the viewer.
  EXPECT_EQ(CRegistryHelper::ReadString(u"sUserInfo", u"strServer"), u"192.168.0.1");
  EXPECT_TRUE(dialog->Waiting());
  EXPECT_FALSE(dialog->isEnabled());
  // The viewer opens once the wait is over, although both programs are still running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->viewed.size() == 1; }, 5000));
  EXPECT_TRUE(dialog->isEnabled());
  EXPECT_EQ(dialog->viewed[0].folder, std::filesystem::path(folder.toStdString()));

  // The viewer follows both programs as one transfer, which runs until the last has ended.
  ASSERT_TRUE(dialog->transfers[0]);
  // The reference stays valid because the dialog's transfers hold the object.
  const CLogTransfer& transfer = *dialog->transfers[0];
  EXPECT_TRUE(transfer.IsRunning());

  // How the program ended is told when it ends, after the viewer has opened.
  runner.End(1, 3, false, QStringLiteral("Haulmark: 用户名或密码错误"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].startsWith(Str(IDS_TRANSFER_FAILED).replace(QStringLiteral("%d"), QStringLiteral("3"))));
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("用户名或密码错误")));
  EXPECT_TRUE(transfer.IsRunning());
  runner.End(0, 0);
  EXPECT_FALSE(transfer.IsRunning());
  // One failed program fails the whole transfer, even though the other ended with code 0.
  EXPECT_FALSE(transfer.Succeeded());
  // A box that was still queued would appear now, so the count after it shows that there is none.
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.size(), 1u);  // a run that succeeds gives none

  // The variable replaces the default port of 8084. It is unset right after the start, so later
  // tests in the process get the default again.
  setenv(kLogPortVariable, "9084", 1);
  auto mail = Open<CMailLogQueryDlg>();
  Type(*mail, QStringLiteral("10.0.3.1"));
  Click(*mail, IDC_QUERY_OK);
  unsetenv(kLogPortVariable);
  ASSERT_EQ(runner.Starts().size(), 3u);
  EXPECT_EQ(runner.Starts()[2].arguments[1], QStringLiteral("PORT:9084"));
  // The mail dialog adds a single start. Index 1 holds the port and index 6 the subtype, in the
  // order of the list above.
  EXPECT_EQ(runner.Starts()[2].arguments[6], QStringLiteral("SUBTYPE:MAIL"));
}

TEST_F(LogQueryTest, OnlyTheFirstOfTwoLogQueriesInAMinuteWaitsWhileAlarmQueriesAlwaysDo) {
  auto log = Open<CLogQueryDlg>();
  Type(*log, QStringLiteral("10.0.3.1"));
  Click(*log, IDC_QUERY_START);
  EXPECT_TRUE(log->Waiting());
  ASSERT_TRUE(QTest::qWaitFor([&] { return log->viewed.size() == 1; }, 5000));
  // This start falls within a minute of the first, so the viewer opens during the click. The
  // program is started all the same, as the count at the end shows.
  Click(*log, IDC_QUERY_START);
  EXPECT_FALSE(log->Waiting());
  EXPECT_EQ(log->viewed.size(), 2u);  // at once

  // The last start is the settings', shared by every dialog.
  auto ftp = Open<CQueryFtpFileDlg>();
  Type(*ftp, QStringLiteral("10.0.3.1"));
  Click(*ftp, IDC_QUERY_OK);
  EXPECT_EQ(ftp->viewed.size(), 1u);

  auto alarms = Open<CWarnLogQueryDlg>();
  Type(*alarms, QStringLiteral("10.0.3.1"));
  Click(*alarms, IDC_QUERY_START);
  EXPECT_TRUE(alarms->Waiting());
  // Two starts of the log query, one of the FTP query and one of the alarm query: skipping the
  // wait never skips the transfer.
  EXPECT_EQ(runner.Starts().size(), 4u);
}

TEST_F(LogQueryTest, AProgramThatDoesNotStartOpensNoViewer) {
  runner.FailStarts();
  auto dialog = Open<CQueryHttpFileDlg>();
  Type(*dialog, QStringLiteral("10.0.3.1"));
  Click(*dialog, IDC_QUERY_OK);
  // This dialog otherwise starts two programs, WEB and MAIL. After the first fails, the second is
  // not tried.
  EXPECT_EQ(runner.Starts().size(), 1u);  // no second start either
  EXPECT_FALSE(dialog->Waiting());
  // Leaves time for a viewer that opens late, which a check made at once would miss.
  QTest::qWait(1100);
  EXPECT_TRUE(dialog->viewed.empty());
}

TEST_F(LogQueryTest, AMissingProgramGivesItsBoxAndNoViewer) {
  // Takes the fake runner away, so the dialog has to look for the program in the folder of the
  // settings. That folder is the test's own and holds no such file.
  SetTransferRunner(nullptr);
  context.m_settings.Path = FromUtf8(context.m_folder.Path());
  auto dialog = Open<CLogQueryDlg>();
  Type(*dialog, QStringLiteral("10.0.3.1"));
  Click(*dialog, IDC_QUERY_START);
  const QString program = QString::fromStdString(context.m_folder.Path()) + QStringLiteral("/Haulmark.exe");
  EXPECT_EQ(boxes, std::vector<QString>{Str(IDS_PROGRAM_MISSING).replace(QStringLiteral("%s"), program)});
  EXPECT_FALSE(dialog->Waiting());
  EXPECT_TRUE(dialog->viewed.empty());
}

TEST_F(LogQueryTest, AFailedStartLeavesNothingForTheNext) {
  store.GetPurView()->m_nOPGid = 3;
  auto dialog = Open<CLogQueryDlg>();
  Click(*dialog, IDC_QUERY_LOCAL);
  Type(*dialog, QStringLiteral("10.0.4.1"));  // of a group the user may not read
  Click(*dialog, IDC_QUERY_START);
  EXPECT_EQ(boxes, std::vector<QString>{Str(IDS_LOG_NO_RIGHT)});
  Type(*dialog, QStringLiteral("10.0.3.1"));
  Click(*dialog, IDC_QUERY_START);
  ASSERT_EQ(dialog->viewed.size(), 1u);
  // Exactly one address: anything kept from the refused start would appear here as a second one.
  EXPECT_EQ(dialog->viewed[0].ips, std::unordered_set<uint32_t>{Ip("10.0.3.1")});
  EXPECT_EQ(dialog->viewed[0].serviceMask & kBit63, 0u);
}

// No address is typed, so the only machine in the condition comes from the preset group and
// address given to the constructor.
TEST_F(LogQueryTest, APresetMachineIsTheOneCheckedAndNeverAllMachines) {
  auto dialog = Open<CLogQueryDlg>(0, int32_t{4}, Ip("10.0.4.1"));
  Click(*dialog, IDC_QUERY_LOCAL);
  Click(*dialog, IDC_QUERY_START);
  ASSERT_EQ(dialog->viewed.size(), 1u);
  EXPECT_EQ(dialog->viewed[0].ips, std::unordered_set<uint32_t>{Ip("10.0.4.1")});
  EXPECT_EQ(dialog->viewed[0].serviceMask & kBit63, 0u);
}

class AccountPickerTest : public LogQueryTest {
 protected:
  void SetUp() override {
    LogQueryTest::SetUp();
    // The names are added out of alphabetical order, so that a sort by name has something to
    // change.
    for (const char16_t* name : {u"carol", u"alice", u"bob"}) accounts().SetAccount(name, u"secret", u"");
  }
  CAccountManager& accounts() { return context.m_admin.accounts; }
  // Reads the names from the top row down, in the order in which the list shows them at that
  // moment.
  std::vector<std::u16string> Names(CSelectAccountDlg& picker) {
    std::vector<std::u16string> names;
    for (int row = 0; row < picker.List()->rowCount(); ++row)
      names.push_back(picker.List()->item(row, CSelectAccountDlg::kName)->text().toStdU16String());
    return names;
  }
};

TEST_F(AccountPickerTest, EveryRowStartsSelectedWithItsPasswordHidden) {
  CSelectAccountDlg picker(nullptr, accounts());
  ASSERT_EQ(picker.List()->rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(picker.List()->item(row, CSelectAccountDlg::kPassword)->text(), Str(IDS_ADMIN_HIDDEN_PASSWORD));
    EXPECT_EQ(picker.List()->item(row, CSelectAccountDlg::kNumber)->text(), QString::number(row));
  }
  // Taken from the list itself, so the test does not depend on the order in which the accounts are
  // stored. The result must have the same order.
  const std::vector<std::u16string> listed = Names(picker);
  picker.OnOK();
  EXPECT_EQ(picker.Result(), listed);
}

TEST_F(AccountPickerTest, NothingSelectedPicksNothingAndTheResultFollowsTheSort) {
  CSelectAccountDlg none(nullptr, accounts());
  // Every row starts selected, so the selection has to be cleared to pick nothing.
  none.List()->clearSelection();
  none.OnOK();
  EXPECT_TRUE(none.Result().empty());

  CSelectAccountDlg sorted(nullptr, accounts());
  sorted.OnColumnClick(CSelectAccountDlg::kName);
  sorted.OnOK();
  EXPECT_EQ(sorted.Result(), (std::vector<std::u16string>{u"alice", u"bob", u"carol"}));
  CSelectAccountDlg reversed(nullptr, accounts());
  reversed.OnColumnClick(CSelectAccountDlg::kName);
  // The first click on the column sorts upwards and the second turns the order round. The result
  // follows the rows as they are shown.
  reversed.OnColumnClick(CSelectAccountDlg::kName);
  reversed.OnOK();
  EXPECT_EQ(reversed.Result(), (std::vector<std::u16string>{u"carol", u"bob", u"alice"}));
}

TEST_F(AccountPickerTest, PickedAccountsJoinTheQueryByAccount) {
  auto dialog = Open<CLogQueryDlg>();
  auto* select = FindById<QPushButton>(dialog.get(), IDC_QUERY_SELECT_ACCOUNT);
  EXPECT_FALSE(select->isEnabled());
  Click(*dialog, IDC_QUERY_BY_ACCOUNT);
  EXPECT_TRUE(select->isEnabled());
  {
    DialogAnswerer answer;
    // Ok without touching the list picks all three accounts, because every row starts selected.
    answer.OnDialog(IDD_SELECT_ACCOUNT).Ok();
    dialog->OnSelectAccount();
    EXPECT_TRUE(answer.Done());
  }
  Click(*dialog, IDC_QUERY_LOCAL);
  // The accounts alone are not enough: a query by account that has no machine is refused.
  dialog->Tree()->CheckAll();
  // The typed name joins the three picked ones, so four keys are expected.
  Type(*dialog, QStringLiteral("dave"));
  Click(*dialog, IDC_QUERY_START);
  ASSERT_EQ(dialog->viewed.size(), 1u);
  std::unordered_set<uint64_t> expected;
  for (const char16_t* name : {u"alice", u"bob", u"carol", u"dave"}) expected.insert(AccountNameToKey(name));
  EXPECT_EQ(dialog->viewed[0].accounts, expected);
  EXPECT_EQ(dialog->viewed[0].kind, LogCondition::kByAccount);
}

// Uses the real dialog and not the recording one, so the start opens the actual viewer, which
// reads three records stored for the machine. Two of them must be listed.
TEST_F(LogQueryTest, OnlyFtpDownloadsListsStoredDownloadsAndCommandsNotUploads) {
  stored::QueryFolder folder;
  const uint64_t noon = CDayFiles::FileTime(2024, 1, 15, 12, 0, 0);
  std::vector<LiveRecord> records;
  for (uint32_t service : {180u, 190u, 193u})
    records.push_back(stored::Record(kRecordWeb, service, {{"tp", stored::kTp}}, noon));
  ASSERT_TRUE(folder.Days().Append("20240115", ".data", records));

  context.m_context.m_consoleOnServer = 0;
  CLogQueryDlg dialog(context.m_context);
  Click(dialog, IDC_QUERY_LOCAL);
  FindById<QLineEdit>(&dialog, IDC_QUERY_FOLDER)->setText(QString::fromStdString(folder.Path().string()));
  FindById<QDateTimeEdit>(&dialog, IDC_QUERY_START_DATE)->setDate(QDate(2024, 1, 15));
  FindById<QDateTimeEdit>(&dialog, IDC_QUERY_END_DATE)->setDate(QDate(2024, 1, 15));
  Click(dialog, IDC_QUERY_SPECIFY);
  // A click toggles a box. 1090, for one, is checked once the services are specified, so this
  // turns it off, and the click on 1093 after the loop turns that one on.
  for (int box : {1090, 1091, 1386, 1388, 1097, 1096, 1231, 1232}) Click(dialog, box);
  Click(dialog, 1093);
  Type(dialog, QString::fromStdString(IpToString(stored::kMachine)));

  std::vector<QString> services;
  DialogAnswerer answer;
  // Set up before the start is clicked, because the viewer keeps that click from returning until
  // it is closed. The cast relies on this dialog id belonging to CLookLogDlg.
  answer.OnDialog(IDD_LOOK_LOG)
      .Then([&](QWidget& window) {
        auto& viewer = static_cast<CLookLogDlg&>(window);
        // The rows are complete only after the reader has ended. A failed ASSERT leaves just this
        // lambda, services then stays empty, and the size check below fails too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Core().IsReading(); }, 10000));
        QTest::qWait(150);  // the counter's last turn
        for (int row = 0; row < viewer.List()->rowCount(); ++row)
          services.push_back(viewer.List()->item(row, record_row::kService + 1)->text());
      })
      .Ok();
  Click(dialog, IDC_QUERY_START);
  EXPECT_TRUE(answer.Done());
  ASSERT_EQ(services.size(), 2u);
  EXPECT_EQ(services, (std::vector<QString>{QStringLiteral("Ftp DownLoad"), QStringLiteral("Ftp Command")}));
}

}  // namespace
