// The administration dialogs' rules without windows: account names and batches, drawn passwords and the
// export file; the console user checks and records; what the settings dialogs store and the drive picker's
// texts. The dialogs over them are tested in AdminDlgGuiTest.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/AccountManager.h"
#include "common/LogicDriverInfo.h"
#include "common/PortDefine.h"
#include "common/PurViewManager.h"
#include "common/SettingsMgr.h"
#include "common/UserManager.h"
#include "editors/admin/core/AccountRules.h"
#include "editors/admin/core/SettingsRules.h"
#include "editors/admin/core/UserRules.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"
#include "tests/support/FifoTrap.h"
#include "tests/support/TempFolder.h"

namespace {

using Names = std::vector<std::u16string>;

// Text before the first digit is the base and the digits there are the number; a start without
// digits counts as number 1. So ab99 gives base ab and goes on with 100, and abc goes on with
// abc2. The first name is the start itself, and later ones are base plus number, cut to the 8
// bytes of an account key.
TEST(AccountRulesTest, NamesOfABatchCountOnFromTheStartsNumberAndAreCutToTheKey) {
  struct Case {
    std::u16string start;
    int32_t count;
    Names names;
  };
  // The byte limit counts the ANSI code page: 汉字汉10 is three characters of two bytes plus two
  // digits, exactly 8 bytes, so it stays whole.
  const Case cases[] = {
      {u"ab99", 3, {u"ab99", u"ab100", u"ab101"}},
      {u"7", 3, {u"7", u"8", u"9"}},
      {u"abc", 3, {u"abc", u"abc2", u"abc3"}},
      // abcdefg10 and abcdefg11 both keep 8 bytes: the batch add skips the second as an existing name.
      {u"abcdefg9", 3, {u"abcdefg9", u"abcdefg1", u"abcdefg1"}},
      // An empty start is no account: Add refuses an empty name.
      {u"", 3, {u"2", u"3"}},
      {u"a1b", 2, {u"a1b", u"a2"}},  // the digits at the first digit make the base
      {u"汉字汉9", 2, {u"汉字汉9", u"汉字汉10"}},
      {u"x", 1, {u"x"}},
  };
  for (const Case& c : cases) {
    // The trace just labels a failing row. It narrows each UTF-16 unit to one char, so a Chinese
    // start does not read as text there; the comparison below uses the full string.
    SCOPED_TRACE(std::string(c.start.begin(), c.start.end()));
    EXPECT_EQ(BatchAccountNames(c.start, c.count), c.names);
  }
}

// A check returns 0 for a name it accepts and otherwise the string id of the box to show. Length
// is measured in code page bytes, not characters.
TEST(AccountRulesTest, NamesAndCountsOutsideTheirLimitsAreRefusedWithTheirBoxes) {
  EXPECT_EQ(CheckAccountName(u"四个汉字"), 0u);  // 8 bytes in the ANSI code page
  // Five characters of two bytes make 10 bytes, over the limit of 8.
  EXPECT_EQ(CheckAccountName(u"五个汉字啊"), static_cast<uint32_t>(ids::IDS_ADMIN_ACCOUNT_TOO_LONG));
  EXPECT_EQ(CheckAccountName(u"abcdefgh"), 0u);
  EXPECT_EQ(CheckAccountName(u"abcdefghi"), static_cast<uint32_t>(ids::IDS_ADMIN_ACCOUNT_TOO_LONG));
  // Outside the code page: the key would read "?1" for both.
  EXPECT_EQ(CheckAccountName(u"ก1"), static_cast<uint32_t>(ids::IDS_BAD_NAME));
  EXPECT_EQ(CheckAccountName(u"ข1"), static_cast<uint32_t>(ids::IDS_BAD_NAME));

  struct Case {
    std::u16string start;
    std::u16string count;
    uint32_t box;
  };
  // Counts from 1 to 500 pass, and a blank count is refused like a number out of range. An empty
  // start passes here because BatchAccountNames leaves the empty first name out. No row has both a
  // bad start and a bad count, so the order of those two checks is not fixed by this test.
  const Case cases[] = {
      {u"a", u"0", ids::IDS_ADMIN_BATCH_COUNT},
      {u"a", u"501", ids::IDS_ADMIN_BATCH_COUNT},
      {u"a", u"-3", ids::IDS_ADMIN_BATCH_COUNT},
      {u"a", u"", ids::IDS_ADMIN_BATCH_COUNT},
      {u"a", u"1", 0},
      {u"", u"500", 0},
      {u"abcdefghi", u"5", ids::IDS_ADMIN_ACCOUNT_TOO_LONG},
      {u"ก", u"5", ids::IDS_BAD_NAME},
  };
  for (const Case& c : cases) {
    // An output argument, given afresh for each row; the test compares just the returned box.
    int32_t count = 0;
    EXPECT_EQ(CheckBatchEntry(c.start, c.count, count), c.box);
  }
}

// A draw below 10000 gets 10000 added, which makes it five digits long. A result that is already
// an account's password is dropped and the next draw is taken.
TEST(AccountRulesTest, DrawnPasswordsRiseAboveTenThousandAndAvoidThoseInUse) {
  // The script spends 5, 10005 and 20000 on numbers in use, turns 12345, 9999 and 30000 into the
  // three passwords, and leaves the 0 behind.
  std::deque<int32_t> draws = {5, 10005, 20000, 12345, 9999, 30000, 0};
  // The queue is captured by reference, so refilling it below feeds the same fake again. Calling
  // front on an empty deque is undefined, so a script must hold at least as many values as the
  // code draws.
  const PasswordDraw fake = [&draws] {
    const int32_t value = draws.front();
    draws.pop_front();
    return value;
  };
  // 5 becomes 10005, which is in use like 20000; 9999 becomes 19999.
  EXPECT_EQ(DrawBatchPasswords(3, {"10005", "20000"}, fake), (Names{u"12345", u"19999", u"30000"}));
  // The remaining 0 shows that drawing stops as soon as the third password is found.
  EXPECT_EQ(draws, std::deque<int32_t>{0});

  // Numbers of one batch may repeat; only the accounts' passwords are avoided.
  draws = {4, 10004};
  // 4 becomes 10004, the same as the second draw, and both are kept.
  EXPECT_EQ(DrawBatchPasswords(2, {}, fake), (Names{u"10004", u"10004"}));

  // When every number a draw can give is taken, no draw could end the batch.
  std::unordered_set<std::string> all;
  // Draws run from 0 to 32767 and those below 10000 are lifted to 10000 to 19999, so the reachable
  // passwords are exactly the 22768 numbers from 10000 to 32767.
  for (int32_t number = 10000; number <= 32767; ++number) all.insert(std::to_string(number));
  // This source would give 10000 for ever, which is taken. The empty result is how the function
  // reports that it cannot fill the batch; without that way out the retry loop would hang the
  // test.
  EXPECT_TRUE(DrawBatchPasswords(1, all, [] { return 0; }).empty());
}

TEST(AccountRulesTest, TheSecureSourceDrawsOverTheWholeRange) {
  const PasswordDraw draw = SecurePasswordDraw();
  int32_t lowest = 32767, highest = 0;
  // With even draws, about 61 of the 2000 should land in the lowest thousand values and as many in
  // the highest. The chance of missing either end is far below one in a billion billion, so the
  // two checks after the loop do not fail by bad luck.
  for (int i = 0; i < 2000; ++i) {
    const int32_t value = draw();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  EXPECT_LT(lowest, 1000);
  EXPECT_GT(highest, 31767);
}

TEST(AccountRulesTest, ExportBytesAreTwoSpacesThenOneGbkLinePerRow) {
  // The two leading spaces are written even without rows, so the export of an empty list is not an
  // empty file.
  EXPECT_EQ(AccountExportBytes({}), "  ");
  // The second row has an empty password: its label, the colon and the line end are still there.
  // The spaces stand once at the start of the file, not on each line.
  EXPECT_EQ(AccountExportBytes({{u"bob", u"123"}, {u"汉", u""}}),
            "  \xD5\xCA\xBA\xC5:bob\t\xC3\xDC\xC2\xEB:123\r\n"
            "\xD5\xCA\xBA\xC5:\xBA\xBA\t\xC3\xDC\xC2\xEB:\r\n");
}

TEST(AccountRulesTest, TheExportFileIsWrittenForItsOwnerOnly) {
  TempFolder folder;
  const std::string path = folder.Path() + "/Account.txt";
  {
    // The old content is longer than the new one, so a write that did not truncate or replace the
    // file would leave a tail for the read below to find.
    std::ofstream existing(path);
    existing << "an older and longer export";
  }
  // The mode is set explicitly, whatever the umask was. A creation mode has no effect on a file
  // that already exists, so 0600 afterwards means that the export also deals with an existing
  // file's permissions.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(WriteAccountExport(path, "  x"));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "  x");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A missing folder is not created: the write reports false.
  EXPECT_FALSE(WriteAccountExport(folder.Path() + "/missing/Account.txt", "  "));

  // A FIFO at the chosen path is replaced by the file, not opened and waited on.
  const std::string pipe = folder.Path() + "/pipe.txt";
  FifoTrap trap(pipe);
  ASSERT_TRUE(trap.Made());
  EXPECT_TRUE(WriteAccountExport(pipe, "  x"));
  // Release tells whether something had opened the FIFO and was waiting on it, so false is the
  // good answer here.
  EXPECT_FALSE(trap.Release()) << "the export waited on the FIFO";
  // The path must now lead to a regular file; a true result from the write alone would not show
  // that the FIFO is gone.
  ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST(AccountRulesTest, AnAccountIsFoundByItsKey) {
  CAccountManager accounts;
  accounts.SetAccount(u"Bob", u"pw", u"remark");
  AccountEntry entry;
  ASSERT_TRUE(FindAccount(accounts, u"Bob", entry));
  EXPECT_EQ(entry.password, u"pw");
  EXPECT_EQ(entry.remark, u"remark");
  // The key is matched with its case, so bob does not find Bob.
  EXPECT_FALSE(FindAccount(accounts, u"bob", entry));
  // The passwords come back as a set of narrow strings, the same type that DrawBatchPasswords
  // takes as the numbers to avoid.
  EXPECT_EQ(PasswordsInUse(accounts), (std::unordered_set<std::string>{"pw"}));
}

// The console users: "admin" (user 0) with the password "secret".
class UserRulesTest : public testing::Test {
 protected:
  // Every test starts with one record, the super administrator with id 0. Records hold the digest
  // of a password, so SetPassword gets UserPasswordDigest's result and not the plain text.
  void SetUp() override {
    auto admin = std::make_unique<CPurViewManager>();
    admin->m_nUserId = 0;
    admin->SetUserName("admin");
    admin->SetPassword(UserPasswordDigest(u"secret"));
    admin->m_bReadLog = 1;
    admin->m_bSetRule = 1;
    users.AddOrReplace(std::move(admin));
    users.m_nUserId = 0;
  }
  // The braces follow the field order of UserEntry: name, old password, new password,
  // confirmation, read-log right, rule right, group line. The old password stays empty because
  // adding a user does not ask for it; edits fill it in afterwards.
  static UserEntry Entry(std::u16string name, std::u16string password, std::u16string confirmation) {
    return {std::move(name), u"", std::move(password), std::move(confirmation), true, false, u"3 [] 财务部"};
  }
  // FindById's own result is not looked at, so a test that is not sure of the id must check the
  // pointer for null.
  std::shared_ptr<CPurViewManager> User(int32_t id) const {
    std::shared_ptr<CPurViewManager> user;
    users.FindById(id, user);
    return user;
  }

  CUserManager users;
};

TEST_F(UserRulesTest, AddRefusesInTheOrderOfItsChecks) {
  struct Case {
    std::u16string name;
    std::u16string password;
    std::u16string confirmation;
    uint32_t box;
  };
  // The first row breaks two rules at once and shows that the name is checked before the passwords
  // are compared. Passwords may be 6 to 16 characters long: 5 and 17 are refused here, while 6 and
  // 16 are accepted below. The last name has 11 characters, 22 bytes against the 20 of the record.
  const Case cases[] = {
      {u"", u"abcdef", u"abcdeg", ids::IDS_BAD_NAME},
      {u"bob", u"abcdef", u"abcdeg", ids::IDS_ADMIN_PASSWORDS_DIFFER},
      // Exactly: the digest is taken of one field only.
      {u"bob", u"Secret1", u"secret1", ids::IDS_ADMIN_PASSWORDS_DIFFER},
      {u"bob", u"abcde", u"abcde", ids::IDS_ADMIN_PASSWORD_LENGTH},
      {u"bob", u"abcdefghijklmnopq", u"abcdefghijklmnopq", ids::IDS_ADMIN_PASSWORD_LENGTH},
      {u"admin", u"secret1", u"secret1", ids::IDS_ADMIN_USER_EXISTS},
      // The record keeps 20 bytes: a longer name would merge with another user's.
      {u"abcdefghijklmnopqrstu", u"secret1", u"secret1", ids::IDS_BAD_NAME},
      {u"十一个汉字的名字长长长", u"secret1", u"secret1", ids::IDS_BAD_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // The same id can be offered for every row because a refused add stores nothing; the count
    // after the loop confirms it.
    EXPECT_EQ(AddUser(users, 1, 0, Entry(c.name, c.password, c.confirmation)), c.box);
  }
  EXPECT_EQ(users.GetCount(), 1u);

  // The name search is by exact bytes: "Admin" is another user.
  ASSERT_EQ(AddUser(users, 1, 0x55, Entry(u"Admin", u"abcdefghijklmnop", u"abcdefghijklmnop")), 0u);
  ASSERT_EQ(AddUser(users, 2, 0, Entry(u"名字有十个汉字长长长", u"secret", u"secret")), 0u);  // 20 bytes
  const auto added = User(1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetUserName(), "Admin");
  EXPECT_EQ(added->GetPassword(), UserPasswordDigest(u"abcdefghijklmnop"));
  EXPECT_EQ(added->m_nReadLogPurview, 0x55);  // the log-type mask is carried
  EXPECT_EQ(added->m_bReadLog, 1);
  EXPECT_EQ(added->m_bSetRule, 0);
  // The group id is read from the number that starts the group line, here 3.
  EXPECT_EQ(added->m_nOPGid, 3);
}

TEST_F(UserRulesTest, TheDigestIsTheFirstTwentyCharactersOfTheAnsiTextsMd5) {
  // An MD5 digest is 32 hex characters long; the record keeps the first 20, which stand for 10 of
  // the 16 digest bytes.
  EXPECT_EQ(UserPasswordDigest(u"abc"), "905e16dd1ad469a40fb1");
  ASSERT_EQ(AddUser(users, 1, 0, Entry(u"carol", u"abcdef", u"abcdef")), 0u);
  EXPECT_EQ(User(1)->GetPassword(), "e83052d5adc45a3d407f");
}

// The edit changes both rights and the group besides the password. If EditUser wrote fields before
// its last check had passed, one of the comparisons after the two refusals would differ.
TEST_F(UserRulesTest, ARefusedEditLeavesTheRecordExactlyAsItWas) {
  ASSERT_EQ(AddUser(users, 1, 7, Entry(u"dave", u"oldpass", u"oldpass")), 0u);
  // Copied by value: User gives a pointer to a record that may change under the test.
  const CPurViewManager before = *User(1);
  UserEntry edit = Entry(u"dave", u"newpass", u"newpass");
  edit.setRule = true;
  edit.readLog = false;
  edit.groupLine = u"-1 [] All Machine";
  edit.oldPassword = u"wrong";
  EXPECT_EQ(EditUser(users, 1, edit), static_cast<uint32_t>(ids::IDS_ADMIN_OLD_PASSWORD_WRONG));
  edit.oldPassword = u"oldpass";
  // Both fields get the same five characters, so the refusal comes from the length and not from a
  // mismatch.
  edit.confirmation = edit.password = u"short";
  EXPECT_EQ(EditUser(users, 1, edit), static_cast<uint32_t>(ids::IDS_ADMIN_PASSWORD_LENGTH));
  const CPurViewManager after = *User(1);
  EXPECT_EQ(after.m_bReadLog, before.m_bReadLog);
  EXPECT_EQ(after.m_bSetRule, before.m_bSetRule);
  EXPECT_EQ(after.m_nOPGid, before.m_nOPGid);
  EXPECT_EQ(after.m_nReadLogPurview, before.m_nReadLogPurview);
  // The whole buffers are compared, including the bytes behind the terminator.
  EXPECT_EQ(std::memcmp(after.m_pszUserName, before.m_pszUserName, sizeof before.m_pszUserName), 0);
  EXPECT_EQ(std::memcmp(after.m_pszPassWord, before.m_pszPassWord, sizeof before.m_pszPassWord), 0);

  edit.confirmation = edit.password = u"newpass";
  ASSERT_EQ(EditUser(users, 1, edit), 0u);
  const auto changed = User(1);
  EXPECT_EQ(changed->GetPassword(), UserPasswordDigest(u"newpass"));
  EXPECT_EQ(changed->m_bSetRule, 1);
  EXPECT_EQ(changed->m_bReadLog, 0);
  EXPECT_EQ(changed->m_nOPGid, -1);
  // The log-type mask was given to AddUser and is not part of UserEntry, so an edit has to carry
  // the record's own value over.
  EXPECT_EQ(changed->m_nReadLogPurview, 7);
  EXPECT_EQ(EditUser(users, 9, edit), kUserNotListed);
}

// The edit of user 0 asks for no rule right and for group 3. It is accepted, yet the record ends
// with the right set and group -1, so the super administrator cannot be locked out of the rules by
// an edit.
TEST_F(UserRulesTest, TheSuperAdministratorKeepsTheRuleRightOverAllGroups) {
  UserEntry edit = Entry(u"admin", u"secret", u"secret");
  edit.oldPassword = u"secret";
  edit.setRule = false;
  edit.groupLine = u"3 [] 财务部";
  ASSERT_EQ(EditUser(users, 0, edit), 0u);
  EXPECT_EQ(User(0)->m_bSetRule, 1);
  EXPECT_EQ(User(0)->m_nOPGid, -1);
}

TEST(UserTextsTest, ColumnsRightsAndGroupLines) {
  EXPECT_EQ(UserGroupText(-1), u"所有机器");
  EXPECT_EQ(UserGroupText(5), u"第5组机器");
  CPurViewManager user;
  EXPECT_EQ(UserRightsText(user), u"");
  user.m_bReadLog = 1;
  user.m_bSetRule = 2;  // not 0: listed, though the console grants only 1
  EXPECT_EQ(UserRightsText(user), u"读日志设规则");
  // The mark compares with 1 while the rights text above tests for not 0, so a stored 2 is listed
  // as a right but marked 无.
  EXPECT_EQ(RightMark(1), u"有");
  EXPECT_EQ(RightMark(2), u"无");
  EXPECT_EQ(RightMark(0), u"无");

  CSettingsMgr settings;
  // Settings without groups yield one default line, and the call also stores it in m_GroupList, so
  // it changes the settings it is given.
  EXPECT_EQ(UserGroupLines(settings), Names{u"-1 [] All Group"});
  EXPECT_EQ(settings.m_GroupList, std::vector<std::string>{"-1 [] All Group"});
  const Names lines = {u"-1 [] All Machine", u"0 [] 默认组", u"3 [] 财务部"};
  EXPECT_EQ(UserGroupLineIndex(lines, -1), 0);
  EXPECT_EQ(UserGroupLineIndex(lines, 3), 2);
  // A group that is not in the list selects the first line.
  EXPECT_EQ(UserGroupLineIndex(lines, 7), 0);
}

TEST(SettingsRulesTest, ModeLinesAndTheLineEachModeSelects) {
  Names work;
  for (const ModeLine& line : kWorkModeLines) work.push_back(ModeLineText(line));
  EXPECT_EQ(work, (Names{u"0 [] 旁路侦听", u"2 [] 防火墙", u"1 [] 透明网桥"}));
  Names network;
  for (const ModeLine& line : kNetworkModeLines) network.push_back(ModeLineText(line));
  EXPECT_EQ(network, (Names{u"0 [] 正常网络模式", u"1 [] 安全网络模式"}));
  // The lines are not in the order of their numbers: mode 1 stands at index 2 and mode 2 at index
  // 1. A combo index must therefore not be stored as a mode; saving reads the number at the start
  // of the line. The unknown mode 7 falls back to the first line.
  EXPECT_EQ(WorkModeLineIndex(1), 2);
  EXPECT_EQ(WorkModeLineIndex(2), 1);
  EXPECT_EQ(WorkModeLineIndex(7), 0);
  EXPECT_EQ(NetworkModeLineIndex(0), 0);
  // Unlike an unknown work mode, 5 does not fall back to the first line here.
  EXPECT_EQ(NetworkModeLineIndex(5), 1);
}

TEST(SettingsRulesTest, TheNetworkSaveKeepsWhatIsLeftEmptyAndFollowsTheGateway) {
  // The starting values differ from those entered, so the checks can tell a kept field from a
  // written one. Both saves below work on this same object.
  CSettingsMgr::Network network;
  network.strCapIP = u"cap";
  network.strComIP = u"com";
  network.strGateIP = u"192.168.1.1";
  network.strProxyIP = u"10.0.0.8";
  network.bHaveProxy = 1;
  NetworkEntry entry;
  entry.proxyPort = u"3128";
  entry.communicationAdapter = u"eth1 192.168.1.2";
  entry.gateway = u"192.168.1.254";
  entry.mask = u"255.255.255.0";
  entry.mirror = true;
  entry.proxyAddress = u"10.0.0.9";
  entry.workModeLine = u"2 [] 防火墙";
  entry.networkModeLine = u"1 [] 安全网络模式";
  ASSERT_EQ(CheckNetwork(entry), 0u);
  SaveNetwork(entry, network);
  EXPECT_EQ(network.strCapIP, u"cap");  // an empty capture combo keeps the adapter
  EXPECT_EQ(network.strComIP, u"eth1 192.168.1.2");
  EXPECT_EQ(network.strGateIP, u"192.168.1.254");
  EXPECT_EQ(network.strInGateIP, u"192.168.1.254");  // a blank inner gateway is the gateway
  EXPECT_EQ(network.strAllNetMask, u"255.255.255.0");
  EXPECT_EQ(network.bMirror, 1u);
  // The entry's proxy switch was left off, which clears the 1 set at the start.
  EXPECT_EQ(network.bHaveProxy, 0u);
  EXPECT_EQ(network.strProxyIP, u"10.0.0.8");  // kept while the proxy is off
  EXPECT_EQ(network.nProxyPort, 3128u);
  EXPECT_EQ(network.nWorkMode, 2u);
  EXPECT_EQ(network.bNetWorkMode, 1u);

  // No gateway at all is different from a new one: the stored address stays. The inner gateway is
  // now filled in, so it no longer follows the gateway.
  entry.gateway.reset();
  entry.innerGateway = u"10.1.1.1";
  entry.proxy = true;
  SaveNetwork(entry, network);
  EXPECT_EQ(network.strGateIP, u"192.168.1.254");
  EXPECT_EQ(network.strInGateIP, u"10.1.1.1");
  EXPECT_EQ(network.strProxyIP, u"10.0.0.9");
  EXPECT_EQ(network.bHaveProxy, 1u);
}

TEST(SettingsRulesTest, ProxyPortsOutsideTheirRangeAreRefused) {
  struct Case {
    std::u16string port;
    uint32_t box;
  };
  // 0 and 65535 are the accepted ends of the range. 8080x passes because the number is read up to
  // the first character that is not a digit; the last value does not even fit into 32 bits.
  const Case cases[] = {{u"0", 0},
                        {u"65535", 0},
                        {u"8080x", 0},
                        {u"65536", ids::IDS_BAD_PORT},
                        {u"-1", ids::IDS_BAD_PORT},
                        {u"99999999999", ids::IDS_BAD_PORT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port.begin(), c.port.end()));
    EXPECT_EQ(CheckProxyPorts({u"8080", u"2100", c.port, u"1100"}), c.box);
    NetworkEntry entry;
    entry.proxyPort = c.port;
    // The port is stored with the proxy off too, so it is checked then as well.
    EXPECT_EQ(CheckNetwork(entry), c.box);
    entry.proxy = true;
    EXPECT_EQ(CheckNetwork(entry), c.box);
  }
  CPortDefine ports;
  // The fields are HTTP, FTP, SMTP and POP3 in this order; four different numbers would show a
  // swap.
  SaveProxyPorts({u"81", u"21", u"25", u"110"}, ports);
  EXPECT_EQ(ports.m_nHttpProxyPort, 81);
  EXPECT_EQ(ports.m_nFtpProxyPort, 21);
  EXPECT_EQ(ports.m_nSmtpProxyPort, 25);
  EXPECT_EQ(ports.m_nPop3ProxyPort, 110);
}

TEST(SettingsRulesTest, TheSystemSaveReadsCountsAndSwitches) {
  CSettingsMgr::General general;
  general.bControlAll = 1;
  // A negative count is stored as 0: the field is unsigned, and -5 would otherwise wrap to a huge
  // size. bControlAll starts at 1 so that writing the false is visible.
  SaveSystem({u"30", u"-5", false, true, true}, general);
  EXPECT_EQ(general.LogSaveData, 30u);
  EXPECT_EQ(general.DiskSpaceSize, 0u);
  EXPECT_EQ(general.bControlAll, 0u);
  EXPECT_EQ(general.bSecurityCheck, 1u);
  EXPECT_EQ(general.bForbidenRomoteManager, 1u);
}

TEST(SettingsRulesTest, DriveNodesTextsAndTheRootsTheyGive) {
  CLogicDriverInfo drive;
  drive.m_Name = u"D:\\";
  drive.m_strDiskCrp = u"数据盘";
  // 500 times 2^30 plus 3 times 2^20 bytes, which the text splits into 500 G, 3 M and 0 K.
  drive.m_u64TotoalSpaceSize = (uint64_t{500} << 30) + (uint64_t{3} << 20);
  drive.m_u64FreeSpaceSize = uint64_t{412} << 30;
  EXPECT_EQ(DriveNodeText(drive), u"D:\\ [数据盘][磁盘大小 500 G: 3M:0 K][剩余空间 412 G: 0M:0 K]");
  // The free space is optional, and without a value the text says 未知 rather than showing 0.
  drive.m_u64FreeSpaceSize.reset();
  EXPECT_EQ(DriveNodeText(drive), u"D:\\ [数据盘][磁盘大小 500 G: 3M:0 K][剩余空间 未知]");

  struct Case {
    std::u16string node;
    std::optional<std::u16string> root;
  };
  const Case cases[] = {
      {u"D:\\ [data][...]", u"D:\\"}, {u"c:\\ZAVODE\\LogPath", u"c:\\"},
      {u"127.0.0.1", std::nullopt},   {u"D:/x", std::nullopt},
      {u"D:", std::nullopt},          {u"1:\\", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveRootOfNode(c.node), c.root);
  EXPECT_EQ(LogFolderOnDrive(u"D:\\"), u"D:\\ZAVODE\\LogPath");

  CSettingsMgr settings;
  // With no communication address stored, the root node shows the loopback address.
  EXPECT_EQ(DrivePickerRootText(settings), u"127.0.0.1");
  settings.m_Network.strComIP = u"192.168.1.2";
  EXPECT_EQ(DrivePickerRootText(settings), u"192.168.1.2");
}

}  // namespace
