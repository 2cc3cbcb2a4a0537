// The administration dialogs as a user works them: the account list and its batch, export and exempt
// addresses; the console user list, the add/edit dialog and the rights view; the port, network and system
// settings dialogs and the drive picker. Their rules without windows are tested in AdminRulesTest.cpp, and the
// whole way to the server stand-in and back in AdminSimGuiTest.cpp.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/AccountManager.h"
#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/PortDefine.h"
#include "common/PurViewManager.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "common/UserManager.h"
#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "editors/admin/AccountManagerDlg.h"
#include "editors/admin/AddEditUserDlg.h"
#include "editors/admin/BaseNetWordSetsDlg.h"
#include "editors/admin/PortDefineDlg.h"
#include "editors/admin/PurViewLookDlg.h"
#include "editors/admin/SelectDirDlg.h"
#include "editors/admin/SystemSetDlg.h"
#include "editors/admin/UserManagerSetDlg.h"
#include "editors/admin/core/UserRules.h"
#include "link/ServerLink.h"
#include "platform/FakeIpHelper.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

namespace {

using namespace ids;

// The parse result is dereferenced unchecked, so pass only well-formed dotted literals here.
uint32_t Ip(const char* dotted) { return *ParseIp(dotted); }

// Reads the texts in the order the rows now stand, so sorting and deleting show in the result. A
// cell must have an item, because its text is read straight from the pointer.
QStringList Column(const CEditListCtrl* list, int column) {
  QStringList texts;
  for (int row = 0; row < list->rowCount(); ++row) texts << list->item(row, column)->text();
  return texts;
}

QStringList Lines(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// The assertion leaves only this helper: after a missing button the failure is recorded and the
// calling test goes on. The click is a real press and release, so a disabled button does not react
// to it.
void Click(QWidget& dialog, int id) {
  auto* button = FindById<QPushButton>(&dialog, id);
  ASSERT_NE(button, nullptr) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the whole text at once instead of sending keys. This also works on a disabled field, so
// the call proves nothing about whether a user could type there.
void Type(QWidget& dialog, int id, const QString& text) { FindById<QLineEdit>(&dialog, id)->setText(text); }

// The viewport receives the mouse events of an item view, so both the target and the point are in
// its coordinates. The point is the centre of the first cell of the row.
void ClickRow(CEditListCtrl* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

// Works on the selection model, so several rows can be chosen without modifier keys. Row numbers
// count from 0.
void SelectRows(CEditListCtrl* list, std::initializer_list<int> rows) {
  // The calls below only add to the selection, so an earlier one has to go first.
  list->clearSelection();
  for (int row : rows)
    list->selectionModel()->select(list->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Clicks the middle of a section: one that starts at 50 and is 100 wide is hit at x = 100. The
// middle stays clear of the section borders, where a press would begin to resize the column.
void ClickHeader(CEditListCtrl* list, int column) {
  QHeaderView* header = list->horizontalHeader();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Every box a dialog shows, answered with the fixture's button unless an answerer's step takes it; the dialogs
// the frame opens are made on a context of the test's own.
class AdminDlgTest : public testing::Test {
 protected:
  // A derived fixture that overrides this must call it first, otherwise its boxes are neither
  // recorded nor answered.
  void SetUp() override {
    SetMessageBoxResponder([this](const BoxRequest& box) {
      boxes << box.text;
      // A box with only an OK button gets OK whatever the test has set. Any other set of buttons
      // gets the current value of answer, which is read when the box appears, so a test can change
      // it between two clicks.
      return box.buttons == BoxButtons::Ok ? QMessageBox::Ok : answer;
    });
  }
  // The responder holds a pointer to this fixture, so it has to be taken out before the fixture is
  // destroyed.
  void TearDown() override { SetMessageBoxResponder({}); }

  CMachineManager store;
  CServerLink link;
  // Built from the store and the link, so it must stay declared after both.
  TestContext context{store, link};
  // Collects the box texts in the order shown and is not emptied by itself. A test that checks a
  // later step clears it first.
  QStringList boxes;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
};

// The account list.

class AccountDlgTest : public AdminDlgTest {
 protected:
  void SetUp() override {
    AdminDlgTest::SetUp();
    // With the switch off the dialog disables its list, fields and buttons, and the clicks of
    // these tests would do nothing.
    settings.m_General.bAccountManager = 1;
  }
  // The dialog is shown because ClickRow and ClickHeader take their points from the laid-out rows
  // and columns.
  std::unique_ptr<CAccountManagerDlg> Open() {
    auto dialog = std::make_unique<CAccountManagerDlg>(context.m_context);
    dialog->show();
    return dialog;
  }
  // Looks up the stored password by account key, as the list shows only stars. An unknown name
  // gives an empty string, the same as an account without a password, so a test of existence needs
  // Exists().
  std::u16string Password(const std::u16string& name) const {
    std::u16string found;
    accounts.ForEach([&](uint64_t key, const std::u16string& password, const std::u16string&) {
      if (key == AccountNameToKey(name)) found = password;
    });
    return found;
  }

  // References into the context the dialog also works on, so a test sees the dialog's changes
  // without reloading anything.
  CSettingsMgr& settings = context.m_admin.settings;
  CAccountManager& accounts = context.m_admin.accounts;
};

TEST_F(AccountDlgTest, OpeningSelectsNoRowSoDeleteRemovesNothingAndTheFlagStaysClear) {
  for (const char16_t* name : {u"user01", u"user02", u"guest"}) accounts.SetAccount(name, u"pw", u"remark");
  auto dialog = Open();
  CEditListCtrl* list = dialog->List();
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(Column(list, 2), (QStringList{"******", "******", "******"}));  // passwords are never listed
  EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
  EXPECT_TRUE(FindById<QCheckBox>(dialog.get(), IDC_ACCOUNT_SWITCH)->isChecked());
  EXPECT_EQ(dialog->ChangeFlag(), 0);  // the switch ran at opening, then the flag was cleared
  (void)SaveScreenshot(*dialog, "account-manager", QSize(900, 520));

  // Nothing is selected, so the click must leave the accounts, the rows and the flag as they were.
  Click(*dialog, IDC_ACCOUNT_DELETE);
  EXPECT_EQ(accounts.GetCount(), 3u);
  EXPECT_EQ(list->rowCount(), 3);
  EXPECT_EQ(dialog->ChangeFlag(), 0);

  // Rows 2 and 3 selected: exactly those two go, without a question.
  const QStringList names = Column(list, 1);
  SelectRows(list, {1, 2});
  Click(*dialog, IDC_ACCOUNT_DELETE);
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(dialog->ChangeFlag(), 1);
  // The expected name was read from the list before the deletion, so the test does not depend on
  // the order in which the accounts are listed at opening.
  EXPECT_EQ(Column(list, 1), QStringList{names[0]});
  EXPECT_EQ(accounts.GetCount(), 1u);
  EXPECT_TRUE(accounts.Exists(names[0].toStdU16String()));
}

TEST_F(AccountDlgTest, RowsAreMatchedByKeySoBobAndLowerCaseBobStayApart) {
  accounts.SetAccount(u"Bob", u"one", u"");
  accounts.SetAccount(u"bob", u"two", u"");
  auto dialog = Open();
  CEditListCtrl* list = dialog->List();
  // The row is looked up because the order of the two is not fixed here. The search is
  // case-sensitive, so it cannot stop at "bob".
  const int bob = Column(list, 1).indexOf("Bob");
  ASSERT_GE(bob, 0);
  SelectRows(list, {bob});
  Click(*dialog, IDC_ACCOUNT_DELETE);
  EXPECT_EQ(Column(list, 1), QStringList{"bob"});
  EXPECT_FALSE(accounts.Exists(u"Bob"));
  EXPECT_TRUE(accounts.Exists(u"bob"));

  // Modify changes the one account of that key and its row.
  Type(*dialog, IDC_ACCOUNT_NAME, "bob");
  Type(*dialog, IDC_ACCOUNT_PASSWORD, "three");
  Type(*dialog, IDC_ACCOUNT_REMARK, "note");
  Click(*dialog, IDC_ACCOUNT_MODIFY);
  EXPECT_EQ(Password(u"bob"), u"three");
  EXPECT_EQ(Column(list, 3), QStringList{"note"});
  // A changed password is shown as stars in the row too.
  EXPECT_EQ(Column(list, 2), QStringList{"******"});
}

TEST_F(AccountDlgTest, AddChecksTheLimitTheLengthAndTheKey) {
  // 998 numbered accounts and Bob make 999, one below the limit of 1000, so the cases below can
  // reach the limit with a single successful add.
  for (int i = 0; i < 998; ++i) accounts.SetAccount(u"a" + FromUtf8(std::to_string(i)), u"", u"");
  accounts.SetAccount(u"Bob", u"", u"");
  auto dialog = Open();
  struct Case {
    QString name;
    QString box;  // empty: added
    size_t countAfter;
  };
  // The cases share one dialog and run in this order: the refusals leave 999 accounts, the valid
  // name makes 1000, and only then can "zed" meet the limit. The five-character name takes 10 ANSI
  // bytes and is too long, while the four-character one takes 8 and fits.
  const Case cases[] = {
      {"Bob", Str(IDS_ADMIN_ACCOUNT_EXISTS), 999},
      {"五个汉字啊", Str(IDS_ADMIN_ACCOUNT_TOO_LONG), 999},
      {"ก1", Str(IDS_BAD_NAME), 999},  // outside the code page: its key would be "?1"
      {"", "", 999},                   // an empty name adds nothing, silently
      {"四个汉字", "", 1000},          // the 1000th account, 8 ANSI bytes
      {"zed", Str(IDS_ADMIN_ACCOUNT_LIMIT), 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    boxes.clear();
    // All three fields are filled for each case, so no case depends on what the one before left in
    // them.
    Type(*dialog, IDC_ACCOUNT_NAME, c.name);
    Type(*dialog, IDC_ACCOUNT_PASSWORD, "pw");
    Type(*dialog, IDC_ACCOUNT_REMARK, "rm");
    Click(*dialog, IDC_ACCOUNT_ADD);
    // One comparison covers both outcomes: exactly the expected box, or no box at all.
    EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList{} : QStringList{c.box});
    EXPECT_EQ(accounts.GetCount(), c.countAfter);
    EXPECT_EQ(static_cast<size_t>(dialog->List()->rowCount()), c.countAfter);
  }
  // The number column counts from 0, so the 1000th row shows 999.
  EXPECT_EQ(dialog->List()->item(999, 0)->text(), "999");
  EXPECT_EQ(dialog->List()->item(999, 1)->text(), "四个汉字");
  EXPECT_EQ(Password(u"四个汉字"), u"pw");
  EXPECT_EQ(dialog->ChangeFlag(), 1);
}

TEST_F(AccountDlgTest, ARowClickShowsTheRealPasswordAndHeadersSortTheRows) {
  // Eleven names give the numbers 0 to 10. A two-digit number is needed to tell numeric order from
  // text order, where "10" would stand right after "1".
  const std::u16string names[] = {u"b", u"C", u"a", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k"};
  auto dialog = Open();
  for (const std::u16string& name : names) {
    Type(*dialog, IDC_ACCOUNT_NAME, QString::fromStdU16String(name));
    Type(*dialog, IDC_ACCOUNT_PASSWORD, QString::fromStdU16String(u"pw-" + name));
    Click(*dialog, IDC_ACCOUNT_ADD);
  }
  CEditListCtrl* list = dialog->List();
  // Row 1 is the second account added, as new rows go to the end until a header is clicked.
  ClickRow(list, 1);
  EXPECT_EQ(FindById<QLineEdit>(dialog.get(), IDC_ACCOUNT_NAME)->text(), "C");
  // The list shows stars in this row, so the text must come from the stored account and not from
  // the cell.
  EXPECT_EQ(FindById<QLineEdit>(dialog.get(), IDC_ACCOUNT_PASSWORD)->text(), "pw-C");

  // Column 0 as numbers (10 after 9), a second click reverses; the names ignoring case.
  ClickHeader(list, 0);
  ClickHeader(list, 0);
  EXPECT_EQ(Column(list, 0), (QStringList{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
  ClickHeader(list, 1);
  // With case respected, "C" would come before "a", because capitals have the lower codes. The
  // first click on this header sorts upwards, although column 0 was left in descending order.
  EXPECT_EQ(Column(list, 1).mid(0, 4), (QStringList{"a", "b", "C", "d"}));
}

TEST_F(AccountDlgTest, ExportWritesTheRowsInListOrderAndReportsAFailedWrite) {
  TempFolder folder;
  const QString path = QString::fromStdString(folder / "Account.txt");
  auto dialog = Open();
  // Runs one export to the given file. The answers are queued before the click, because the click
  // returns only when the dialogs it opened are closed.
  auto run = [&](const QString& target) {
    DialogAnswerer answer;
    answer.OnDialog<QFileDialog>()
        .Then([&](QWidget& window) {
          auto& files = static_cast<QFileDialog&>(window);
          EXPECT_EQ(files.defaultSuffix(), "txt");
          EXPECT_EQ(files.nameFilters(), QStringList{"Account (*.txt)"});
          // Typed into the name box as a user does: while the box has the focus, the dialog's folder loading
          // never puts its proposed name back.
          auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          name->setFocus();
          // Lets the event loop run for 50 ms, so that the dialog's pending work is handled before
          // the name is put in.
          QTest::qWait(50);
          name->setText(target);
        })
        .Ok();
    Click(*dialog, IDC_ACCOUNT_EXPORT);
    EXPECT_TRUE(answer.Done());
  };
  run(path);  // a new file each time, so that the save dialog asks no overwrite question
  std::ifstream empty(path.toStdString(), std::ios::binary);
  // Without accounts the file still holds two spaces. The same two spaces open the filled file
  // below, once and not for each row.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(empty), {}), "  ");

  for (const char16_t* name : {u"zed", u"amy"}) {
    Type(*dialog, IDC_ACCOUNT_NAME, QString::fromStdU16String(name));
    Type(*dialog, IDC_ACCOUNT_PASSWORD, QString::fromStdU16String(std::u16string(u"p-") + name));
    Click(*dialog, IDC_ACCOUNT_ADD);
  }
  const QString second = QString::fromStdString(folder / "two.txt");
  run(second);
  // Opened as binary so that the \r\n line ends are compared as written, without translation on
  // any platform.
  std::ifstream two(second.toStdString(), std::ios::binary);
  // The file is in the ANSI code page and is decoded before the comparison. "zed" comes before
  // "amy": the rows keep the order in which they were added and are not sorted by name.
  EXPECT_EQ(FromAnsi(std::string(std::istreambuf_iterator<char>(two), {})),
            u"  帐号:zed\t密码:p-zed\r\n帐号:amy\t密码:p-amy\r\n");

  boxes.clear();
  // The folder "missing" does not exist, so the file cannot be created. No step of the answerer
  // takes the failure box, so the fixture answers it and its text lands in boxes.
  run(QString::fromStdString(folder / "missing/Account.txt"));
  EXPECT_EQ(boxes, QStringList{Str(IDS_FILE_EXPORT_FAILED)});
}

TEST_F(AccountDlgTest, ABatchAddsItsNamesWithDrawnOrFixedPasswordsUpToTheLimit) {
  accounts.SetAccount(u"old", u"12345", u"");
  auto dialog = Open();
  {
    DialogAnswerer answer;
    answer.OnDialog(IDD_AUTO_ADD_ACCOUNT)
        .Then([](QWidget& batch) {
          EXPECT_EQ(FindById<QLineEdit>(&batch, IDC_BATCH_COUNT)->text(), "100");
          EXPECT_FALSE(FindById<QLineEdit>(&batch, IDC_BATCH_PASSWORD)->isEnabled());
        })
        .SetText(IDC_BATCH_START, "abcdefg9")
        .SetText(IDC_BATCH_COUNT, "0")
        .Ok();
    // A count of 0 is refused and the dialog stays open with its entries. The next step therefore
    // sets only the count, and the names still start at abcdefg9.
    answer.OnBox(IDS_ADMIN_BATCH_COUNT).Ok();
    answer.OnDialog(IDD_AUTO_ADD_ACCOUNT).SetText(IDC_BATCH_COUNT, "3").Ok();
    Click(*dialog, IDC_ACCOUNT_BATCH);
    EXPECT_TRUE(answer.Done());
  }
  // abcdefg10 and abcdefg11 are both abcdefg1: the second is an existing name.
  EXPECT_EQ(Column(dialog->List(), 1), (QStringList{"old", "abcdefg9", "abcdefg1"}));
  // Each batch account gets its own name as its remark, in the shortened form. The first row is
  // skipped because "old" was not made by the batch.
  EXPECT_EQ(Column(dialog->List(), 3).mid(1), (QStringList{"abcdefg9", "abcdefg1"}));
  for (const char16_t* name : {u"abcdefg9", u"abcdefg1"}) {
    // Drawn passwords are numbers from 10000 to 32767, so they have five digits.
    const int32_t number = LeadingNumber(Password(name));
    EXPECT_GE(number, 10000);
    EXPECT_LE(number, 32767);
    EXPECT_NE(Password(name), u"12345");
  }

  // A fixed password, and the limit stops the batch with box 414.
  for (int i = accounts.GetCount(); i < 998; ++i) accounts.SetAccount(u"n" + FromUtf8(std::to_string(i)), u"", u"");
  {
    DialogAnswerer answer;
    // The batch starts with 998 accounts and asks for five: x1 and x2 bring the count to 1000, x3
    // meets the limit, and the batch ends there. The accounts already added stay.
    answer.OnDialog(IDD_AUTO_ADD_ACCOUNT)
        .SetText(IDC_BATCH_START, "x1")
        .SetText(IDC_BATCH_COUNT, "5")
        .SetChecked(IDC_BATCH_DRAW_PASSWORDS, false)
        .SetText(IDC_BATCH_PASSWORD, "same")
        .Ok();
    answer.OnBox(IDS_ADMIN_ACCOUNT_LIMIT).Ok();
    Click(*dialog, IDC_ACCOUNT_BATCH);
    EXPECT_TRUE(answer.Done());
  }
  EXPECT_EQ(accounts.GetCount(), 1000u);
  EXPECT_EQ(Password(u"x1"), u"same");
  EXPECT_EQ(Password(u"x2"), u"same");
  EXPECT_FALSE(accounts.Exists(u"x3"));
}

TEST_F(AccountDlgTest, TheSwitchActsAtOnceAndExemptAddressesAreKeptInTextOrder) {
  // Stored before the dialog opens, so that the second address typed below is already exempt.
  accounts.ExemptAddresses().Add(Ip("192.168.1.2"));
  auto dialog = Open();
  auto* exempt = FindById<QListWidget>(dialog.get(), IDC_ACCOUNT_EXEMPT_LIST);
  {
    DialogAnswerer answer;
    answer.OnDialog(IDD_ADD_NO_BLOCK_IP).SetText(IDC_NO_BLOCK_IP, "192.168.1.10").Ok();
    answer.OnBox().Yes();  // the address dialog's own question
    // The steps are used up in order: the first click takes the first dialog and its question, the
    // second click takes this pair.
    answer.OnDialog(IDD_ADD_NO_BLOCK_IP).SetText(IDC_NO_BLOCK_IP, "192.168.1.2").Ok();
    answer.OnBox().Yes();
    Click(*dialog, IDC_ACCOUNT_EXEMPT_ADD);
    EXPECT_EQ(dialog->ChangeFlag(), 1);
    Click(*dialog, IDC_ACCOUNT_EXEMPT_ADD);  // already exempt: nothing
    EXPECT_TRUE(answer.Done());
  }
  EXPECT_EQ(Lines(exempt), (QStringList{"192.168.1.10", "192.168.1.2"}));
  EXPECT_EQ(accounts.ExemptAddresses().Count(), 2u);
  exempt->setCurrentRow(1);
  Click(*dialog, IDC_ACCOUNT_EXEMPT_DELETE);
  EXPECT_EQ(Lines(exempt), QStringList{"192.168.1.10"});
  EXPECT_FALSE(accounts.ExemptAddresses().Contains(Ip("192.168.1.2")));

  // The click turns the switch off, and the setting changes without any OK.
  FindById<QCheckBox>(dialog.get(), IDC_ACCOUNT_SWITCH)->click();
  EXPECT_EQ(settings.m_General.bAccountManager, 0u);
  for (int id : {IDC_ACCOUNT_LIST, IDC_ACCOUNT_NAME, IDC_ACCOUNT_ADD, IDC_ACCOUNT_EXPORT, IDC_ACCOUNT_EXEMPT_LIST,
                 IDC_ACCOUNT_EXEMPT_DELETE})
    EXPECT_FALSE(FindById<QWidget>(dialog.get(), id)->isEnabled()) << id;
}

// The console users.

class UserDlgTest : public AdminDlgTest {
 protected:
  void SetUp() override {
    AdminDlgTest::SetUp();
    // User 0 is the super administrator of these tests. Group -1 stands for all machines.
    AddUserRecord(0, "admin", u"secret", -1);
    AddUserRecord(3, "manager", u"manage", 2);
    // The highest id given out so far, so the next new user gets 4.
    users.m_nUserId = 3;
    // A group line starts with the group's number, and the strings are held in the ANSI code page,
    // hence the conversion of the Chinese names.
    settings.m_GroupList = {"-1 [] All Machine", ToAnsi(u"0 [] 默认组"), ToAnsi(u"2 [] 财务部")};
  }
  void AddUserRecord(int32_t id, const char* name, const std::u16string& password, int32_t group) {
    auto record = std::make_unique<CPurViewManager>();
    record->m_nUserId = id;
    record->SetUserName(name);
    // Only the digest is stored. Tests compare digests and never find the plain password in a
    // record.
    record->SetPassword(UserPasswordDigest(password));
    record->m_nOPGid = group;
    record->m_bReadLog = 1;
    record->m_bSetRule = 1;
    users.AddOrReplace(std::move(record));
  }
  // The pointer stays null when the id is not found, which is how a test sees that a user is gone.
  std::shared_ptr<CPurViewManager> User(int32_t id) const {
    std::shared_ptr<CPurViewManager> user;
    users.FindById(id, user);
    return user;
  }

  CSettingsMgr& settings = context.m_admin.settings;
  CUserManager& users = context.m_admin.users;
};

TEST_F(UserDlgTest, DeletingNeedsASelectedRowAndNeverTakesTheSuperAdministrator) {
  CUserManagerSetDlg dialog(context.m_context);
  CEditListCtrl* list = dialog.List();
  EXPECT_EQ(Column(list, 0), (QStringList{"0", "3"}));
  EXPECT_EQ(Column(list, 1), (QStringList{"admin", "manager"}));
  // The group column is built from the group number, not from its name in the group list: -1 gives
  // the all-machines text, 2 gives "第2组机器".
  EXPECT_EQ(Column(list, 2), (QStringList{"所有机器", "第2组机器"}));
  // The texts of the rights a user has are joined without a separator.
  EXPECT_EQ(Column(list, 3), (QStringList{"读日志设规则", "读日志设规则"}));
  EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());

  Click(dialog, IDC_USER_DELETE);
  Click(dialog, IDC_USER_EDIT);  // no dialog opens without a selection
  EXPECT_EQ(users.GetCount(), 2u);
  EXPECT_EQ(dialog.ChangeFlag(), 0);

  SelectRows(list, {0});
  Click(dialog, IDC_USER_DELETE);
  // User 0 is refused with a message and the flag stays clear, while the ordinary user below goes
  // without any question.
  EXPECT_EQ(boxes, QStringList{Str(IDS_GROUP0_KEPT)});
  EXPECT_EQ(users.GetCount(), 2u);
  EXPECT_EQ(dialog.ChangeFlag(), 0);

  boxes.clear();
  SelectRows(list, {1});
  Click(dialog, IDC_USER_DELETE);
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(Column(list, 1), QStringList{"admin"});
  EXPECT_EQ(User(3), nullptr);
  EXPECT_EQ(dialog.ChangeFlag(), 1);
}

TEST_F(UserDlgTest, ACancelledAddUsesUpItsIdAndAnAddedUserGetsARow) {
  CUserManagerSetDlg dialog(context.m_context);
  DialogAnswerer answer;
  answer.OnDialog(IDD_ADD_EDIT_USER)
      .Then([](QWidget& add) {
        // The last id was 3, so this dialog shows 4. Cancelling does not give the number back, and
        // the next dialog shows 5.
        EXPECT_EQ(FindById<QLineEdit>(&add, IDC_USER_ID)->text(), "4");
        EXPECT_EQ(add.windowTitle(), Str(IDS_ADMIN_ADD_USER_TITLE));
        // A new user has no old password to confirm.
        EXPECT_FALSE(FindById<QLineEdit>(&add, IDC_USER_OLD_PASSWORD)->isEnabled());
        EXPECT_TRUE(FindById<QCheckBox>(&add, IDC_USER_READ_LOG)->isChecked());
        EXPECT_TRUE(FindById<QCheckBox>(&add, IDC_USER_SET_RULE)->isChecked());
        EXPECT_TRUE(FindById<QPushButton>(&add, IDC_USER_LOG_TYPES)->isHidden());
      })
      .Cancel();
  answer.OnDialog(IDD_ADD_EDIT_USER)
      .Then([](QWidget& add) { EXPECT_EQ(FindById<QLineEdit>(&add, IDC_USER_ID)->text(), "5"); })
      .SetText(IDC_USER_NAME, "auditor")
      .SetText(IDC_USER_NEW_PASSWORD, "audit1")
      .SetText(IDC_USER_CONFIRMATION, "audit2")
      .Ok();
  // The differing confirmation is refused and the dialog stays open with its entries, so the next
  // step corrects the confirmation without typing the name again.
  answer.OnBox(IDS_ADMIN_PASSWORDS_DIFFER).Ok();
  answer.OnDialog(IDD_ADD_EDIT_USER)
      .SetText(IDC_USER_CONFIRMATION, "audit1")
      .SetChecked(IDC_USER_SET_RULE, false)
      .SetText(IDC_USER_GROUP, "2 [] 财务部")
      .Ok();
  Click(dialog, IDC_USER_ADD);
  // The cancelled dialog used an id but added no user, so there is nothing to report as changed.
  EXPECT_EQ(dialog.ChangeFlag(), 0);
  Click(dialog, IDC_USER_ADD);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(dialog.ChangeFlag(), 1);
  // Id 4 is missing: it went with the cancelled dialog.
  EXPECT_EQ(Column(dialog.List(), 0), (QStringList{"0", "3", "5"}));
  EXPECT_EQ(dialog.List()->item(2, 2)->text(), "第2组机器");
  // The rule right was unticked, so only the text for reading logs is left.
  EXPECT_EQ(dialog.List()->item(2, 3)->text(), "读日志");
  ASSERT_NE(User(5), nullptr);
  EXPECT_EQ(User(5)->GetPassword(), UserPasswordDigest(u"audit1"));
}

TEST_F(UserDlgTest, AnEmptyGroupListOffersOnlyTheAllGroupsLine) {
  settings.m_GroupList.clear();
  // Without a user id the dialog adds a user; with one, as in the editing test, it opens that
  // user's record.
  CAddEditUserDlg add(nullptr, settings, users);
  auto* group = FindById<QComboBox>(&add, IDC_USER_GROUP);
  ASSERT_EQ(group->count(), 1);
  EXPECT_EQ(group->itemText(0), "-1 [] All Group");
  Type(add, IDC_USER_NAME, "viewer");
  Type(add, IDC_USER_NEW_PASSWORD, "viewer1");
  Type(add, IDC_USER_CONFIRMATION, "viewer1");
  // Called directly because the dialog was never run modally; the outcome is read from result().
  add.OnOK();
  EXPECT_EQ(add.result(), QDialog::Accepted);
  // The chosen line starts with -1, and that number is stored as the group. The user has id 4, the
  // one after the fixture's 3.
  EXPECT_EQ(User(4)->m_nOPGid, -1);
}

TEST_F(UserDlgTest, EditingKeepsTheRecordUntilTheOldPasswordIsRightAndLocksUserZero) {
  {
    CAddEditUserDlg edit(nullptr, settings, users, 0);
    EXPECT_EQ(edit.windowTitle(), Str(IDS_ADMIN_EDIT_USER_TITLE));
    auto* rule = FindById<QCheckBox>(&edit, IDC_USER_SET_RULE);
    auto* group = FindById<QComboBox>(&edit, IDC_USER_GROUP);
    EXPECT_TRUE(rule->isChecked());
    // Locked while ticked, so the super administrator cannot lose the right to set rules.
    EXPECT_FALSE(rule->isEnabled());
    // User 0 has group -1, which is the first line of the fixture's group list.
    EXPECT_EQ(group->currentIndex(), 0);
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(FindById<QLineEdit>(&edit, IDC_USER_NAME)->isEnabled());
  }

  CUserManagerSetDlg dialog(context.m_context);
  SelectRows(dialog.List(), {1});
  // Copied as a string, so that the comparison below does not depend on the record staying as it
  // is.
  const std::string digest(User(3)->GetPassword());
  DialogAnswerer answer;
  answer.OnDialog(IDD_ADD_EDIT_USER)
      .Then([](QWidget& edit) {
        EXPECT_EQ(FindById<QLineEdit>(&edit, IDC_USER_NAME)->text(), "manager");
        EXPECT_EQ(FindById<QComboBox>(&edit, IDC_USER_GROUP)->currentText(), "2 [] 财务部");
      })
      .SetChecked(IDC_USER_READ_LOG, false)
      .SetText(IDC_USER_OLD_PASSWORD, "wrong!")
      .SetText(IDC_USER_NEW_PASSWORD, "newpass")
      .SetText(IDC_USER_CONFIRMATION, "newpass")
      .Ok();
  // The wrong old password is refused and the dialog stays open. The next step retypes only that
  // field; the new password and the unticked right are still in place for the accepted OK.
  answer.OnBox(IDS_ADMIN_OLD_PASSWORD_WRONG).Ok();
  answer.OnDialog(IDD_ADD_EDIT_USER)
      .Then([&](QWidget&) {
        EXPECT_EQ(User(3)->m_bReadLog, 1);  // the refused edit changed nothing
        EXPECT_EQ(User(3)->GetPassword(), digest);
      })
      .SetText(IDC_USER_OLD_PASSWORD, "manage")
      .Ok();
  Click(dialog, IDC_USER_EDIT);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(dialog.ChangeFlag(), 1);
  // The read-log right was taken away, so its text is gone from the row and only the rule right
  // remains.
  EXPECT_EQ(dialog.List()->item(1, 3)->text(), "设规则");
  EXPECT_EQ(User(3)->GetPassword(), UserPasswordDigest(u"newpass"));
}

TEST_F(UserDlgTest, TheRightsViewShowsYesOnlyForARightOfOne) {
  CPurViewManager& rights = context.m_context.m_rights;
  rights.m_bReadLog = 1;
  // Neither 0 nor 1: the view must not treat every non-zero value as a granted right, so this one
  // shows "无".
  rights.m_bSetRule = 2;
  CPurViewLookDlg view(context.m_context, u"3 [] 财务部");
  EXPECT_EQ(FindById<QLineEdit>(&view, IDC_RIGHTS_GROUP)->text(), "3 [] 财务部");
  EXPECT_EQ(FindById<QLineEdit>(&view, IDC_RIGHTS_READ_LOG)->text(), "有");
  EXPECT_EQ(FindById<QLineEdit>(&view, IDC_RIGHTS_SET_RULE)->text(), "无");
}

// The settings dialogs.

class SettingsDlgTest : public AdminDlgTest {
 protected:
  void SetUp() override {
    AdminDlgTest::SetUp();
    CSettingsMgr::Network& network = settings.m_Network;
    network.strCapIP = u"eth0";
    network.strComIP = u"eth1";
    network.strGateIP = u"192.168.1.1";
    network.strInGateIP = u"192.168.1.254";
    network.strAllNetMask = u"255.255.0.0";
    network.nProxyPort = 8080;
    network.nWorkMode = 1;
    settings.m_AdapterList = {"eth0 192.168.1.2", "eth1 10.0.0.2"};
    settings.m_SubNets.Add("192.168.3.0:255.255.255.0");
    CLogicDriverInfo drive;
    drive.m_Name = u"D:\\";
    // The drive picker shows the caption and both folders of this drive, and the log folder is
    // taken from m_sLogPath.
    drive.m_strDiskCrp = u"data";
    drive.m_sLogPath = u"D:\\ZAVODE\\LogPath";
    drive.m_sLibPath = u"D:\\ZAVODE\\LibPath";
    settings.m_Drives.m_Drives = {drive};
  }

  CSettingsMgr& settings = context.m_admin.settings;
};

TEST_F(SettingsDlgTest, TheNetworkDialogShowsTheModesAndSavesOnlyAfterYes) {
  CBaseNetWordSetsDlg dialog(context.m_context);
  auto* work = FindById<QComboBox>(&dialog, IDC_NET_WORK_MODE);
  EXPECT_EQ(work->currentIndex(), 2);  // nWorkMode 1: the transparent bridge, third line
  EXPECT_EQ(FindById<QComboBox>(&dialog, IDC_NET_CAPTURE_ADAPTER)->currentText(), "eth0 192.168.1.2");
  EXPECT_EQ(FindById<CIpAddressEdit>(&dialog, IDC_NET_GATEWAY)->text(), "192.168.1.1");
  // With the proxy off the port is shown but cannot be edited.
  EXPECT_FALSE(FindById<QLineEdit>(&dialog, IDC_NET_PROXY_PORT)->isEnabled());
  EXPECT_EQ(FindById<QLineEdit>(&dialog, IDC_NET_PROXY_PORT)->text(), "8080");

  // The subnet switch acts at once; the rest waits for Yes.
  FindById<QCheckBox>(&dialog, IDC_NET_SUBNET_SWITCH)->click();
  EXPECT_EQ(settings.m_Network.bNeedSubNetCap, 1u);
  work->setCurrentIndex(1);
  FindById<CIpAddressEdit>(&dialog, IDC_NET_INNER_GATEWAY)->Clear();
  answer = QMessageBox::No;
  // No leaves the dialog open and the settings untouched, but the entries stay. The second OnOK()
  // below saves them without new input.
  dialog.OnOK();
  EXPECT_EQ(boxes, QStringList{Str(IDS_ADMIN_SEND_QUESTION)});
  // 0 is also the value of QDialog::Rejected, so this shows only that the dialog was not accepted.
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(settings.m_Network.nWorkMode, 1u);
  EXPECT_EQ(settings.m_Network.strInGateIP, u"192.168.1.254");

  answer = QMessageBox::Yes;
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings.m_Network.nWorkMode, 2u);
  EXPECT_EQ(settings.m_Network.strInGateIP, u"192.168.1.1");  // blank: the gateway
  // Saving stores the whole line of the adapter box, so the bare "eth0" has become name and
  // address.
  EXPECT_EQ(settings.m_Network.strCapIP, u"eth0 192.168.1.2");

  // No line stands for mode 7, so the box falls back to its first line.
  settings.m_Network.nWorkMode = 7;
  CBaseNetWordSetsDlg other(context.m_context);
  EXPECT_EQ(FindById<QComboBox>(&other, IDC_NET_WORK_MODE)->currentIndex(), 0);
}

TEST_F(SettingsDlgTest, TheProxyPortIsCheckedWithTheProxyOffToo) {
  // Typed while the proxy was on, then the proxy switched off: the port is still stored, so it is refused.
  CBaseNetWordSetsDlg dialog(context.m_context);
  auto* proxy = FindById<QCheckBox>(&dialog, IDC_NET_PROXY_SWITCH);
  proxy->click();
  FindById<QLineEdit>(&dialog, IDC_NET_PROXY_PORT)->setText("70000");
  proxy->click();
  ASSERT_FALSE(proxy->isChecked());
  dialog.OnOK();
  // The port box is the only one: the check comes before the question about sending, which would
  // otherwise be recorded too.
  EXPECT_EQ(boxes, QStringList{Str(IDS_BAD_PORT)});
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(settings.m_Network.nProxyPort, 8080u);
}

TEST_F(SettingsDlgTest, SubnetsAreAddedAtOnceAndDeletedOnlyAfterTheQuestion) {
  settings.m_Network.bNeedSubNetCap = 1;
  CBaseNetWordSetsDlg dialog(context.m_context);
  auto* subnets = FindById<QListWidget>(&dialog, IDC_NET_SUBNET_LIST);
  Click(dialog, IDC_NET_SUBNET_DELETE);
  // With no row selected there is a message instead of the delete question.
  EXPECT_EQ(boxes, QStringList{Str(IDS_ADMIN_NO_SUBNET_SELECTED)});
  {
    DialogAnswerer add;
    add.OnDialog(IDD_ADD_SUBNET).SetText(IDC_SUBNET, "10.1.0.0").Ok();
    Click(dialog, IDC_NET_SUBNET_ADD);
    EXPECT_TRUE(add.Done());
  }
  // Kept in text order, so the new line goes before the old one and is row 0 for the deletion
  // below.
  EXPECT_EQ(Lines(subnets), (QStringList{"10.1.0.0:255.255.255.0", "192.168.3.0:255.255.255.0"}));
  // Already stored although OnOK() has not been called.
  EXPECT_TRUE(settings.m_SubNets.Contains("10.1.0.0:255.255.255.0"));

  boxes.clear();
  subnets->setCurrentRow(0);
  answer = QMessageBox::No;
  Click(dialog, IDC_NET_SUBNET_DELETE);
  EXPECT_EQ(boxes, QStringList{"您确定要删除子网:10.1.0.0:255.255.255.0吗?"});
  EXPECT_EQ(subnets->count(), 2);
  // The row is still selected after No, so the second click asks about the same subnet.
  answer = QMessageBox::Yes;
  Click(dialog, IDC_NET_SUBNET_DELETE);
  EXPECT_EQ(Lines(subnets), QStringList{"192.168.3.0:255.255.255.0"});
  EXPECT_FALSE(settings.m_SubNets.Contains("10.1.0.0:255.255.255.0"));
}

TEST_F(SettingsDlgTest, TheGatewayTestAsksTheInnerGatewayOnlyAfterTheGateway) {
  auto owned = std::make_unique<CFakeIpHelper>();
  // The fake is handed over to the helper setter in the next line. This plain pointer lets the
  // test change its answers and must not be used once the previous helper is back.
  CFakeIpHelper* arp = owned.get();
  std::unique_ptr<CIpHelper> previous = SetCurrentIpHelper(std::move(owned));
  CBaseNetWordSetsDlg dialog(context.m_context);

  Click(dialog, IDC_NET_TEST);
  EXPECT_EQ(boxes, QStringList{Str(IDS_ADMIN_GATEWAY_FAILED)});
  // One request only: the fake knows no neighbour, the gateway fails, and the inner gateway is not
  // asked.
  EXPECT_EQ(arp->arpRequests, 1);

  // Now the gateway answers and the inner one does not, so the failure moves on to the second box.
  arp->neighbours[Ip("192.168.1.1")] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01};
  boxes.clear();
  Click(dialog, IDC_NET_TEST);
  EXPECT_EQ(boxes, QStringList{Str(IDS_ADMIN_INNER_GATEWAY_FAILED)});

  arp->neighbours[Ip("192.168.1.254")] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x02};
  boxes.clear();
  Click(dialog, IDC_NET_TEST);
  EXPECT_EQ(boxes, QStringList{"网关MAC:AA:BB:CC:DD:EE:01;\r\n内部网关MACAA:BB:CC:DD:EE:02"});
  // The helper is shared beyond this fixture, so the previous one goes back for the tests that
  // follow.
  SetCurrentIpHelper(std::move(previous));
}

TEST_F(SettingsDlgTest, ThePortDialogAsksBeforeDeletingAndChecksTheProxyPorts) {
  CPortDefine& ports = context.m_admin.ports;
  ports.m_BTTCP.Add(6881);
  ports.m_BTTCP.Add(6882);
  CPortDefineDlg dialog(context.m_context);
  auto* tcp = FindById<QListWidget>(&dialog, IDC_PORT_TCP_LIST);
  EXPECT_EQ(Lines(tcp), (QStringList{"6881", "6882"}));
  EXPECT_EQ(FindById<QLineEdit>(&dialog, IDC_PORT_HTTP)->text(), "8080");

  tcp->setCurrentRow(0);
  answer = QMessageBox::No;
  Click(dialog, IDC_PORT_TCP_DELETE);
  EXPECT_EQ(boxes, QStringList{"您确定要删除 6881 吗?"});
  // The list on screen and the stored ports change together, and only after Yes.
  EXPECT_TRUE(ports.m_BTTCP.Contains(6881));
  answer = QMessageBox::Yes;
  Click(dialog, IDC_PORT_TCP_DELETE);
  EXPECT_FALSE(ports.m_BTTCP.Contains(6881));
  EXPECT_EQ(Lines(tcp), QStringList{"6882"});
  {
    DialogAnswerer add;
    add.OnDialog(IDD_ADD_NO_BLOCK_PORT).SetText(IDC_NO_BLOCK_PORT, "4662").Ok();
    Click(dialog, IDC_PORT_UDP_ADD);
    EXPECT_TRUE(add.Done());
  }
  // An added port is stored at once, before OnOK().
  EXPECT_TRUE(ports.m_BTUDP.Contains(4662));

  boxes.clear();
  Type(dialog, IDC_PORT_SMTP, "70000");
  Type(dialog, IDC_PORT_HTTP, "3128");
  dialog.OnOK();
  EXPECT_EQ(boxes, QStringList{Str(IDS_BAD_PORT)});  // refused before the question
  // One bad port refuses the whole dialog: the valid 3128 is not stored either.
  EXPECT_EQ(ports.m_nHttpProxyPort, 8080);
  Type(dialog, IDC_PORT_SMTP, "25");
  // Only the SMTP port was corrected. 3128 is still in its field and is saved together with it.
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ports.m_nHttpProxyPort, 3128);
  EXPECT_EQ(ports.m_nSmtpProxyPort, 25);
}

TEST_F(SettingsDlgTest, TheLogFolderComesFromTheDrivePickerAtOnceAndTheRootIsRefused) {
  settings.m_General.LogPath = u"C:\\old";
  settings.m_General.LibPath = u"D:\\ZAVODE\\LibPath";
  settings.m_General.DiskSpaceWarning = 1;
  settings.m_General.LogSaveData = 90;
  CSystemSetDlg dialog(context.m_context);
  EXPECT_EQ(FindById<QLineEdit>(&dialog, IDC_SYS_EXPORT_PATH)->text(), "D:\\ZAVODE\\LibPath");
  // The disk limit can be edited because the warning is switched on in the settings above.
  EXPECT_TRUE(FindById<QLineEdit>(&dialog, IDC_SYS_DISK_LIMIT)->isEnabled());
  (void)SaveScreenshot(dialog, "system-settings");

  DialogAnswerer pick;
  pick.OnDialog(IDD_SELECT_DIR)
      .Then([](QWidget& picker) {
        auto* tree = FindById<QTreeWidget>(&picker, IDC_SELECT_DIR_TREE);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        // The root carries the fixture's strComIP, and the drives hang below it.
        EXPECT_EQ(root->text(0), "eth1");
        EXPECT_TRUE(root->isExpanded());
        ASSERT_EQ(root->childCount(), 1);
        // The fixture gives the drive no sizes, hence 0 for the total and "未知" for the free space.
        EXPECT_EQ(root->child(0)->text(0), "D:\\ [data][磁盘大小 0 G: 0M:0 K][剩余空间 未知]");
        // The two children are the drive's log and library folders.
        ASSERT_EQ(root->child(0)->childCount(), 2);
        // The root is no drive, so OK on it leads to the bad-folder box.
        tree->setCurrentItem(root);
      })
      .Ok();
  pick.OnBox(IDS_ADMIN_BAD_FOLDER).Ok();
  pick.OnDialog(IDD_SELECT_DIR)
      .Then([](QWidget& picker) {
        auto* tree = FindById<QTreeWidget>(&picker, IDC_SELECT_DIR_TREE);
        // Choosing the drive itself is enough: the log folder becomes the one recorded for that
        // drive, D:\ZAVODE\LogPath.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
      })
      .Ok();
  Click(dialog, IDC_SYS_CHANGE_LOG_PATH);
  EXPECT_TRUE(pick.Done());
  // Changed already, before the settings dialog itself is confirmed.
  EXPECT_EQ(settings.m_General.LogPath, u"D:\\ZAVODE\\LogPath");
  EXPECT_EQ(FindById<QLineEdit>(&dialog, IDC_SYS_LOG_PATH)->text(), "D:\\ZAVODE\\LogPath");

  // No keeps only what changed at once: the folder and the disk switch.
  FindById<QCheckBox>(&dialog, IDC_SYS_DISK_WARNING)->click();
  Type(dialog, IDC_SYS_LOG_DAYS, "30");
  FindById<QCheckBox>(&dialog, IDC_SYS_CONTROL_ALL)->click();
  answer = QMessageBox::No;
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(settings.m_General.DiskSpaceWarning, 0u);
  EXPECT_EQ(settings.m_General.LogSaveData, 90u);
  EXPECT_EQ(settings.m_General.bControlAll, 0u);
  answer = QMessageBox::Yes;
  // The same dialog is confirmed again, and the 30 days and the control switch typed before the No
  // are now saved.
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings.m_General.LogSaveData, 30u);
  EXPECT_EQ(settings.m_General.bControlAll, 1u);
}

TEST_F(SettingsDlgTest, ThePickerPreselectsTheExportFolderAndGivesTheDriveRoot) {
  // Written in lower case on purpose: the folder has to be found in the tree without regard to
  // case.
  settings.m_General.strExportLibPath = u"d:\\zavode\\libpath";
  CSelectDirDlg picker(context.m_context);
  const QTreeWidgetItem* current = picker.Tree()->currentItem();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->text(0), "D:\\ZAVODE\\LibPath");
  picker.OnOK();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  // The selected item is the library folder, yet the result is the root of its drive.
  EXPECT_EQ(picker.m_path, u"D:\\");
}

}  // namespace
