// The console users: ids, the XML they read and write, finds and replacements, and the encrypted users file.
#include "common/UserManager.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "common/codec/Blowfish.h"
#include "tests/support/FifoTrap.h"
#include "tests/support/XmlSame.h"

namespace {

namespace fs = std::filesystem;
using xmltest::Parse;
using xmltest::SameXml;

// Sets just these three fields; the others keep what the constructor gave them. A mask of 0 is a
// real value here, so a test about masks has to pass one.
std::unique_ptr<CPurViewManager> User(int32_t id, const char* name, int64_t mask = 0) {
  auto user = std::make_unique<CPurViewManager>();
  user->m_nUserId = id;
  user->SetUserName(name);
  user->m_nReadLogPurview = mask;
  return user;
}

// Flattens the list to "id:name " in index order, so one comparison checks ids, names and places
// together. Each entry ends in a space, the last one too: users 1 and 2 give "1:boss 2:guest ".
std::string Ids(const CUserManager& users) {
  std::string out;
  for (size_t i = 0; i < users.GetCount(); ++i) {
    std::shared_ptr<CPurViewManager> user;
    EXPECT_TRUE(users.GetAt(i, user));
    out += std::to_string(user->m_nUserId) + ":" + std::string(user->GetUserName()) + " ";
  }
  return out;
}

// Gives each test a folder named after the process id and the test, so tests running side by side
// do not share files. SetUp removes the folder before making it, because a process that had the
// same id may have left one behind.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lw_users_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string Path(const char* name) const { return (dir_ / name).u16string(); }
  // Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string,
  // so a caller should check the size or existence first.
  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

// Reads an unsigned little-endian number: bytes 10 01 (hex) give 0x10 + (0x01 << 8) = 272. The
// range must lie inside the string, and size must not exceed 8, the width of the result.
uint64_t Le(const std::string& bytes, size_t offset, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= uint64_t(uint8_t(bytes[offset + i])) << (8 * i);
  return value;
}

TEST(UserManager, FreshManagerAndUserIds) {
  CUserManager users;
  EXPECT_EQ(users.GetCount(), 0u);
  EXPECT_EQ(users.m_nUserId, -1);
  EXPECT_EQ(users.GetUsersFileName(), u"");
  // The counter holds the last id given out, not the next one. It starts at -1, so the first id is
  // 0; after 7 is read from XML the next id is 8, and 8 is what ToXml stores.
  EXPECT_EQ(users.NewUserId(), 0);
  EXPECT_EQ(users.NewUserId(), 1);
  ASSERT_TRUE(users.FromXml(Parse(u"<CUserManager m_nUserId=\"7\"/>").get()));
  EXPECT_EQ(users.NewUserId(), 8);
  const auto element = users.ToXml();
  EXPECT_TRUE(SameXml(Parse(u"<CUserManager m_nUserId=\"8\"/>").get(), element.get()));
}

TEST(UserManager, ParsesFixtureAndWritesItBack) {
  const auto fixture = Parse(
      u"<CUserManager m_nUserId=\"4\">"
      u"<CPurViewManager m_pszUserName=\"admin\" m_pszPassWord=\"21791513adf6eb95bb93\" m_nOPGid=\"-1\" "
      u"m_nUserId=\"0\" m_bReadLog=\"1\" m_bSetRule=\"1\" m_nReadLogPurview=\"2251795518570447\"/>"
      u"<CPurViewManager m_pszUserName=\"李四\" m_pszPassWord=\"e1cfbf4d0c6d3c6c8c19\" m_nOPGid=\"3\" "
      u"m_nUserId=\"4\" m_bReadLog=\"1\" m_bSetRule=\"0\" m_nReadLogPurview=\"3\"/>"
      u"</CUserManager>");
  CUserManager users;
  ASSERT_TRUE(users.FromXml(fixture.get()));
  EXPECT_EQ(users.m_nUserId, 4);
  // GetUserName returns bytes in the ANSI code page, not UTF-8, so the expected name goes through
  // ToAnsi.
  EXPECT_EQ(Ids(users), "0:admin 4:" + ToAnsi(u"李四") + " ");
  std::shared_ptr<CPurViewManager> user;
  ASSERT_TRUE(users.FindById(4, user));
  EXPECT_EQ(user->m_nOPGid, 3);
  EXPECT_EQ(user->GetPassword(), "e1cfbf4d0c6d3c6c8c19");
  EXPECT_TRUE(SameXml(fixture.get(), users.ToXml().get()));
}

TEST(UserManager, ReadRulesForDuplicatesOtherChildrenAndTheSuperAdministrator) {
  CUserManager users;
  // This user must be gone after the read: FromXml replaces the list instead of merging into it.
  // The root tag below is in lower case because its name is matched without regard to case.
  users.AddOrReplace(User(9, "stale"));
  ASSERT_TRUE(users.FromXml(Parse(u"<cusermanager m_nUserId=\"5\">"
                                  u"<CPurViewManager m_nUserId=\"2\" m_pszUserName=\"first\"/>"
                                  u"<CPurViewManager m_nUserId=\"0\" m_pszUserName=\"root\" m_nReadLogPurview=\"0\"/>"
                                  u"<Other m_nUserId=\"6\"/>"
                                  u"<CPurViewManager m_nUserId=\"3\" m_pszUserName=\"plain\" m_nReadLogPurview=\"0\"/>"
                                  u"<CPurViewManager m_nUserId=\"2\" m_pszUserName=\"second\"/>"
                                  u"</cusermanager>")
                                .get()));
  EXPECT_EQ(Ids(users), "2:second 0:root 3:plain ");  // the second user 2 in the first one's place
  std::shared_ptr<CPurViewManager> user;
  ASSERT_TRUE(users.FindById(0, user));
  // An administrator (id 0) read with a mask of 0 gets the full mask. User 3 below keeps its 0,
  // and a nonzero mask such as 5 stays as it is even for id 0.
  EXPECT_EQ(user->m_nReadLogPurview, CUserManager::kSuperAdminLogMask);
  ASSERT_TRUE(users.FindById(3, user));
  EXPECT_EQ(user->m_nReadLogPurview, 0);

  ASSERT_TRUE(users.FromXml(
      Parse(u"<CUserManager><CPurViewManager m_nUserId=\"0\" m_nReadLogPurview=\"5\"/></CUserManager>").get()));
  ASSERT_TRUE(users.FindById(0, user));
  EXPECT_EQ(user->m_nReadLogPurview, 5);

  // A wrong root tag and a null element are both refused before the list is touched, so the one
  // user from the previous read is still there.
  EXPECT_FALSE(users.FromXml(Parse(u"<CPurViewManager m_nUserId=\"1\"/>").get()));
  EXPECT_FALSE(users.FromXml(nullptr));
  EXPECT_EQ(users.GetCount(), 1u);
}

TEST(UserManager, FindReplaceRemove) {
  CUserManager users;
  EXPECT_TRUE(users.AddOrReplace(User(1, "admin")));
  EXPECT_TRUE(users.AddOrReplace(User(2, "guest")));
  EXPECT_TRUE(users.AddOrReplace(User(1, "boss")));  // keeps its place
  EXPECT_EQ(Ids(users), "1:boss 2:guest ");

  std::shared_ptr<CPurViewManager> user;
  EXPECT_TRUE(users.FindByName("guest", user));
  EXPECT_EQ(user->m_nUserId, 2);
  EXPECT_FALSE(users.FindByName("Guest", user));  // byte comparison
  EXPECT_FALSE(users.FindById(7, user));
  EXPECT_FALSE(users.GetAt(2, user));

  // Removing an id that is not in the list counts as success; the result tells whether saving
  // worked, not whether a user was found.
  EXPECT_TRUE(users.RemoveById(7));
  EXPECT_EQ(users.GetCount(), 2u);
  EXPECT_TRUE(users.RemoveById(1));
  EXPECT_EQ(Ids(users), "2:guest ");
  // RemoveAll leaves the counter alone, so ids of removed users are not given out again: the next
  // one here would be 6.
  users.m_nUserId = 5;
  users.RemoveAll();
  EXPECT_EQ(users.GetCount(), 0u);
  EXPECT_EQ(users.m_nUserId, 5);
}

TEST(UserManager, HeldRecordsOutliveReloadAndReplacement) {
  CUserManager users;
  users.AddOrReplace(User(1, "admin"));
  std::shared_ptr<CPurViewManager> held;
  ASSERT_TRUE(users.FindById(1, held));
  users.AddOrReplace(User(1, "other"));
  users.FromXml(Parse(u"<CUserManager><CPurViewManager m_nUserId=\"1\" m_pszUserName=\"new\"/></CUserManager>").get());
  users.RemoveAll();
  // Replacing a user must put a new record in the list, not write into the old one, or this name
  // would have changed to "other". The use count of 1 shows that the manager has let go of its own
  // reference.
  EXPECT_EQ(held->GetUserName(), "admin");
  EXPECT_EQ(held.use_count(), 1);
}

TEST(UserManager, BodyIsPaddedToWholeBlocks) {
  CUserManager users;
  std::string body;
  // Sixteen characters fill two 8-byte blocks exactly and get no extra block. Seventeen need a
  // third, so the body grows to 24 bytes, the last 7 of them zero.
  ASSERT_TRUE(users.EncryptBody(u"0123456789abcdef", body));
  EXPECT_EQ(body.size(), 16u);
  ASSERT_TRUE(users.EncryptBody(u"0123456789abcdefg", body));
  ASSERT_EQ(body.size(), 24u);
  // The cipher takes the first eight characters of the key, so decrypting with that prefix must
  // give the text back. Input and output may be the same buffer.
  const std::string key(CUserManager::kDefaultUsersFileKey.substr(0, 8));
  CBlowfish cipher(key.data(), 8, 0, 0);
  auto* bytes = reinterpret_cast<uint8_t*>(body.data());
  ASSERT_TRUE(cipher.Decrypt(bytes, bytes, body.size(), CBlowfish::kEcb));
  EXPECT_EQ(body, std::string("0123456789abcdefg") + std::string(7, '\0'));
}

TEST_F(TempDir, UsersFileRoundTrip) {
  CUserManager users;
  users.m_nUserId = 3;
  users.AddOrReplace(User(0, "admin", CUserManager::kSuperAdminLogMask));
  users.AddOrReplace(User(3, "王五", 12));
  const std::u16string path = Path("users.dat");
  ASSERT_TRUE(users.WriteFile(path));
  EXPECT_FALSE(fs::exists(fs::path(path + u".tmp")));

  std::string file = ReadAll(fs::path(path));
  ASSERT_GE(file.size(), CUserManager::kFileHeaderBytes);
  // The header fields follow one another without gaps: magic at 0, thirty zero bytes from 4, the
  // time at 34, the body length at 42, and the body from 46. The stored length counts the padding,
  // hence the multiple of 8.
  EXPECT_EQ(Le(file, 0, 4), CUserManager::kFileMagic);
  EXPECT_EQ(file.substr(4, 30), std::string(30, '\0'));  // type, service, account, address, MAC, flags
  EXPECT_EQ(Le(file, 34, 8), CUserManager::kFileTime);
  const uint64_t bodyLength = Le(file, 42, 4);
  EXPECT_EQ(bodyLength % 8, 0u);
  ASSERT_EQ(file.size(), CUserManager::kFileHeaderBytes + bodyLength);

  std::string body = file.substr(CUserManager::kFileHeaderBytes);
  const std::string key(CUserManager::kDefaultUsersFileKey.substr(0, 8));
  CBlowfish cipher(key.data(), 8, 0, 0);
  auto* bytes = reinterpret_cast<uint8_t*>(body.data());
  ASSERT_TRUE(cipher.Decrypt(bytes, bytes, body.size(), CBlowfish::kEcb));
  // Drops the zero padding, which XML text cannot be confused with, since it ends in a line break.
  // A body of nothing but zeros would give npos + 1, which is 0, and so be erased whole.
  body.erase(body.find_last_not_of('\0') + 1);
  std::u16string expectedText;
  users.ToXml()->ToString(expectedText, true);
  EXPECT_EQ(body, ToUtf8(expectedText));
  EXPECT_NE(body.find("\r\n"), std::string::npos);

  CUserManager reread;
  ASSERT_TRUE(reread.FromXml(XmlParseBytes(body.data(), body.size()).get()));
  EXPECT_EQ(Ids(reread), Ids(users));
  EXPECT_TRUE(SameXml(users.ToXml().get(), reread.ToXml().get()));
}

TEST_F(TempDir, KeyIsASetting) {
  CUserManager standard;
  CUserManager custom("another-key!");
  standard.AddOrReplace(User(1, "u"));
  custom.AddOrReplace(User(1, "u"));
  ASSERT_TRUE(standard.WriteFile(Path("a")));
  ASSERT_TRUE(custom.WriteFile(Path("b")));
  const std::string a = ReadAll(dir_ / "a");
  const std::string b = ReadAll(dir_ / "b");
  // The encrypted length follows from the text alone, so equal sizes show that the difference past
  // the 46 header bytes comes from the key.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a.substr(46), b.substr(46));
  custom.SetUsersFileKey(CUserManager::kDefaultUsersFileKey);
  ASSERT_TRUE(custom.WriteFile(Path("b")));
  // The same users under the same key give the same bytes, so nothing in the file may vary from
  // one write to the next, such as the current time.
  EXPECT_EQ(ReadAll(dir_ / "b"), a);

  CUserManager unkeyed("");
  EXPECT_FALSE(unkeyed.WriteFile(Path("c")));
  EXPECT_FALSE(fs::exists(dir_ / "c"));
}

TEST_F(TempDir, SaveWritesOnlyWithANameAndReportsFailure) {
  CUserManager users;
  EXPECT_TRUE(users.AddOrReplace(User(1, "a")));  // no name: nothing written, still a success
  EXPECT_TRUE(users.RemoveById(1));
  EXPECT_TRUE(fs::is_empty(dir_));

  users.SetUsersFileName(Path("users.dat"));
  EXPECT_TRUE(users.AddOrReplace(User(2, "b")));
  ASSERT_TRUE(fs::exists(dir_ / "users.dat"));
  const std::string saved = ReadAll(dir_ / "users.dat");

  users.SetUsersFileName(Path("missing/users.dat"));
  EXPECT_FALSE(users.Save());
  // The change is made before the save, so a false result does not mean that the list is
  // unchanged. User 3 is added and then removed, each time with a failed save, which leaves user 2
  // alone.
  EXPECT_FALSE(users.AddOrReplace(User(3, "c")));
  EXPECT_FALSE(users.RemoveById(3));
  EXPECT_EQ(users.GetCount(), 1u);  // the list changed even though the file could not follow

  // The target is a folder: the rename fails, the temporary file is removed.
  fs::create_directory(dir_ / "taken");
  EXPECT_FALSE(users.WriteFile(Path("taken")));
  std::vector<std::string> left;
  // Folder entries come in no fixed order, so they are sorted before the comparison.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"taken", "users.dat"}));
  EXPECT_EQ(ReadAll(dir_ / "users.dat"), saved);
}

TEST_F(TempDir, AFifoBesideTheFileHoldsNoWrite) {
  // Left where a write might put its temporary file, or in the file's own place.
  for (const char* name : {"users.dat.tmp", "users.dat"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    FifoTrap trap(dir_ / name);
    ASSERT_TRUE(trap.Made());
    CUserManager users;
    // With no file name set this writes nothing, so the trap is first met by WriteFile. Opening a
    // FIFO for writing normally blocks until something opens it for reading.
    users.AddOrReplace(User(1, "a"));
    EXPECT_TRUE(users.WriteFile(Path("users.dat")));
    EXPECT_FALSE(trap.Release()) << "the write waited on the FIFO";
    // When the FIFO has the file's own name, it must be replaced by a regular file, not written
    // into.
    EXPECT_TRUE(fs::is_regular_file(dir_ / "users.dat"));
  }
}

}  // namespace
