// The settings stores: the file-backed registry, the in-memory one, and replacing the current store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"
#include "platform/FileRegistry.h"
#include "platform/MemoryRegistry.h"
#include "platform/ProfileString.h"
#include "tests/support/TempFolder.h"

namespace {

// Tests the settings stores and the file helpers beneath them. Values written through one
// CFileRegistry are read back through a fresh one, which proves that they went through the file
// and not just through memory. Other tests change the file behind a living registry to check that
// it notices foreign writes, keeps them and avoids needless reads. The rest covers the text
// parser, the in-memory store, swapping the current store, value conversion, atomic writes and INI
// editing. Tests that touch files work in a TempFolder of their own.
const std::u16string kKey = u"HKEY_LOCAL_MACHINE\\Software\\DODEROVAZI\\LanwardenClient\\sUserInfo";

// A failed read yields a marker text, so a comparison fails with a readable message instead of
// throwing on an empty optional.
std::string Slurp(const std::string& path) { return ReadWholeFile(path).value_or("<unreadable>"); }

// The order of directory_iterator is unspecified, so callers compare the result just with an empty
// list or a single name.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Values of every form the text file must carry without change.
const std::vector<std::pair<std::u16string, RegValue>> kValues = {
    {u"strServer", StringValue(u"127.0.0.1")},
    {u"Empty", StringValue(u"")},
    {u"Quoted", StringValue(u"C:\\dir \"x\" 中文 ;[]=")},
    {u"Running", DwordValue(0x1d)},
    {u"Max", DwordValue(0xFFFFFFFF)},
    {u"OneByteText", RegValue{kRegSz, {0x31}}},
    {u"NoNulText", RegValue{kRegSz, {'a', 0, 'b', 0}}},
    {u"InnerNul", RegValue{kRegSz, {'a', 0, 0, 0, 'b', 0, 0, 0}}},
    {u"LineBreak", StringValue(u"two\r\nlines")},
    {u"LoneSurrogate", RegValue{kRegSz, {0x00, 0xD8, 0, 0}}},
    {u"ShortDword", RegValue{kRegDword, {1, 2, 3}}},
    {u"Binary", RegValue{kRegBinary, {0, 0xFF, 0x10}}},
    {u"EmptyBinary", RegValue{kRegBinary, {}}},
    {u"OtherType", RegValue{7, {1, 0}}},
    {u"名字", StringValue(u"值")},
};

TEST(FileRegistry, EveryValueSurvivesTheFile) {
  TempFolder folder;
  const std::string path = folder / "config/lanwarden/registry";
  {
    // This registry ends with the block, before the file is read again.
    CFileRegistry registry(path);
    for (const auto& [name, value] : kValues) ASSERT_TRUE(registry.SetValue(kKey, name, value)) << ToUtf8(name);
    // Stored with a trailing backslash and read back below without it: both spellings must lead to
    // one key.
    ASSERT_TRUE(registry.SetValue(u"HKEY_LOCAL_MACHINE\\Software\\DODEROVAZI\\LanwardenClient\\", u"Path",
                                  StringValue(u"/opt/lw")));
  }
  CFileRegistry reread(path);
  for (const auto& [name, value] : kValues) {
    // Type and bytes must both match. OneByteText, for example, is half a UTF-16 unit and can't be
    // written as quoted text, so the file holds it as hex(1):31.
    EXPECT_EQ(reread.QueryValue(kKey, name), value) << ToUtf8(name);
  }
  // Key and value names compare ignoring case; a trailing backslash names the same key.
  EXPECT_EQ(reread.QueryValue(u"hkey_local_machine\\SOFTWARE\\doderovazi\\lanwardenclient\\SUSERINFO\\", u"STRSERVER"),
            StringValue(u"127.0.0.1"));
  EXPECT_EQ(reread.QueryValue(u"HKEY_LOCAL_MACHINE\\Software\\DODEROVAZI\\LanwardenClient", u"Path"),
            StringValue(u"/opt/lw"));
  EXPECT_FALSE(reread.QueryValue(kKey, u"Missing"));
  // A key below an existing one doesn't inherit its values.
  EXPECT_FALSE(reread.QueryValue(kKey + u"\\Other", u"strServer"));

  // The file reads as a registry export, private to the user.
  const std::string text = Slurp(path);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\DODEROVAZI\\LanwardenClient\\sUserInfo]\n"), std::string::npos);
  EXPECT_NE(text.find("\"strServer\"=\"127.0.0.1\"\n"), std::string::npos);
  // Numbers are padded to eight lowercase hex digits, so 0x1d becomes 0000001d.
  EXPECT_NE(text.find("\"Running\"=dword:0000001d\n"), std::string::npos);
  EXPECT_NE(text.find("\"Quoted\"=\"C:\\\\dir \\\"x\\\" 中文 ;[]=\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"OneByteText\"=hex(1):31\n"), std::string::npos);
  EXPECT_NE(text.find("\"Binary\"=hex:00,ff,10\n"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((folder / "config/lanwarden").c_str(), &info), 0);
  // The test creates no folders, so the store made this one and is responsible for its mode.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(FileRegistry, AMissingFileHasNoValues) {
  TempFolder folder;
  CFileRegistry registry(folder / "none");
  EXPECT_FALSE(registry.QueryValue(kKey, u"strServer"));
  // A query must not create the file as a side effect.
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(FileRegistry, ReadsHandWrittenFilesAndSkipsDamagedLines) {
  // Values need a valid key line before them. "Orphan" precedes the first key, and the broken key
  // line near the end closes K, so "AfterBrokenKey" must not land in K. A damaged value line is
  // dropped alone and leaves K open for the lines after it.
  const RegKeys keys = ParseRegistryText(
      "\"Orphan\"=dword:00000001\r\n"
      "[\\\\]\r\n"  // backslashes name no key: the file could not give the value back
      "\"NoKey\"=dword:00000001\r\n"
      "[HKEY_LOCAL_MACHINE\\K]\r\n"
      "; a comment\r\n"
      "  \"Good\" = dword:7  \r\n"
      "\"Text\"=\"a\\\\b\"\r\n"
      "\"Unterminated\"=\"abc\r\n"
      "\"Trailing\"=\"abc\" junk\r\n"
      "\"TooLong\"=dword:123456789\r\n"
      "\"BadHex\"=hex:0g\r\n"
      "\"BigByte\"=hex:100\r\n"
      "\"NoType\"=hex():00\r\n"
      "NoQuotes=dword:00000001\r\n"
      "\"Spaced\"=hex(4): 01, 02 ,03,04\r\n"
      "[broken\r\n"
      "\"AfterBrokenKey\"=dword:00000001\r\n");
  ASSERT_EQ(keys.size(), 1u);
  const RegKeyValues& values = keys.at(u"HKEY_LOCAL_MACHINE\\K");
  // Good, Text and Spaced remain; a wrongly accepted line would raise this count.
  EXPECT_EQ(values.size(), 3u);
  // Fewer than eight digits are accepted, and so are blanks around the name, the equals sign and
  // the line.
  EXPECT_EQ(values.at(u"Good"), DwordValue(7));
  EXPECT_EQ(values.at(u"Text"), StringValue(u"a\\b"));
  // Type 4 is the registry's DWORD type, and its bytes are little-endian: 01 02 03 04 reads as
  // 0x04030201.
  EXPECT_EQ(values.at(u"Spaced"), DwordValue(0x04030201));
}

TEST(FileRegistry, RewritesTheFileAtomically) {
  TempFolder folder;
  const std::string path = folder / "registry";
  CFileRegistry registry(path);
  ASSERT_TRUE(registry.SetValue(kKey, u"strUserName", StringValue(u"admin")));
  const std::string before = Slurp(path);
  // The open stream stays bound to the old file. Replacing the file by rename leaves that content
  // intact, while writing in place would show the new text to this reader.
  std::ifstream oldReader(path, std::ios::binary);  // opened before the change
  ASSERT_TRUE(registry.SetValue(kKey, u"strUserName", StringValue(std::u16string(5000, u'x'))));
  const std::string seenByOldReader{std::istreambuf_iterator<char>(oldReader), {}};
  EXPECT_EQ(seenByOldReader, before);  // a reader never sees a half-written file
  // A new object has nothing in memory, so this value comes from disk.
  EXPECT_EQ(CFileRegistry(path).QueryValue(kKey, u"strUserName"), StringValue(std::u16string(5000, u'x')));
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"registry"});  // no temporary file left
}

TEST(FileRegistry, KeepsOtherProgramsValuesAndRefusesWhatItCannotKeep) {
  TempFolder folder;
  const std::string path = folder / "registry";
  CFileRegistry registry(path);
  ASSERT_TRUE(registry.SetValue(kKey, u"strUserName", StringValue(u"admin")));
  // Another program adds a value between two calls.
  ASSERT_TRUE(CFileRegistry(path).SetValue(kKey, u"ByOther", DwordValue(5)));
  // The registry must take in the file's present content before it writes. Saving just what it
  // knew from its first write would erase ByOther.
  ASSERT_TRUE(registry.SetValue(kKey, u"strServer", StringValue(u"10.0.0.1")));
  EXPECT_EQ(registry.QueryValue(kKey, u"ByOther"), DwordValue(5));

  // A line break in a name or a closing bracket in a key would damage the line-based text, and a
  // lone backslash names no key. Such writes are refused, not altered.
  EXPECT_FALSE(registry.SetValue(kKey, u"bad\nname", DwordValue(1)));
  EXPECT_FALSE(registry.SetValue(kKey + u"\\a]b", u"x", DwordValue(1)));
  EXPECT_FALSE(registry.SetValue(u"\\", u"x", DwordValue(1)));

  // A path that cannot be read as a file is never replaced.
  std::filesystem::create_directory(folder / "dir");
  EXPECT_FALSE(CFileRegistry(folder / "dir").SetValue(kKey, u"x", DwordValue(1)));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "dir"));
}

TEST(FileRegistry, ReadsTheFileOnceAndAgainOnlyWhenItChangedOnDisk) {
  TempFolder folder;
  const std::string path = folder / "registry";
  // Written through a temporary object, so the registry below starts without having read anything
  // and its read count belongs to the queries.
  ASSERT_TRUE(CFileRegistry(path).SetValue(kKey, u"strServer", StringValue(u"10.0.0.1")));
  CFileRegistry registry(path);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(registry.QueryValue(kKey, u"strServer"), StringValue(u"10.0.0.1"));
  EXPECT_FALSE(registry.QueryValue(kKey, u"Missing"));
  // Ten hits and one miss share a single read: absence, too, is answered from memory.
  EXPECT_EQ(registry.FileReads(), 1u);
  // Its own writes need no reading.
  ASSERT_TRUE(registry.SetValue(kKey, u"strUserName", StringValue(u"admin")));
  EXPECT_EQ(registry.QueryValue(kKey, u"strUserName"), StringValue(u"admin"));
  // After its own write the store must remember the new state of the file, or it would take that
  // write for a foreign change and read again.
  EXPECT_EQ(registry.FileReads(), 1u);

  struct Change {
    const char* name;
    std::function<void()> make;
    RegValue seen;
  };
  const Change changes[] = {
      {"replaced by another program",
       [&] { ASSERT_TRUE(CFileRegistry(path).SetValue(kKey, u"strServer", DwordValue(2))); }, DwordValue(2)},
      {"rewritten in place",
       [&] {
         // Truncating keeps the same file, unlike a replacement by rename, so watching for a new
         // file identity alone would miss this change.
         std::ofstream(path, std::ios::binary | std::ios::trunc) << "[" << ToUtf8(kKey) << "]\n\"strServer\"=\"x\"\n";
       },
       StringValue(u"x")},
  };
  size_t reads = registry.FileReads();
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    change.make();
    EXPECT_EQ(registry.QueryValue(kKey, u"strServer"), change.seen);
    // One additional read per change: the count goes from 1 to 2, then to 3.
    EXPECT_EQ(registry.FileReads(), ++reads);
  }
  EXPECT_FALSE(registry.QueryValue(kKey, u"strUserName")) << "the other program's file holds no such value";
  std::filesystem::remove(path);
  // Removal counts as a change as well: remembered values must not outlive the file.
  EXPECT_FALSE(registry.QueryValue(kKey, u"strServer"));
}

TEST(MemoryRegistry, RefusesWritesWhenNotWritable) {
  CMemoryRegistry registry;
  // The in-memory store follows the same naming rules as the file: trailing backslash ignored,
  // case ignored.
  ASSERT_TRUE(registry.SetValue(kKey + u"\\", u"A", DwordValue(1)));
  EXPECT_EQ(registry.QueryValue(kKey, u"a"), DwordValue(1));
  registry.SetWritable(false);
  EXPECT_FALSE(registry.SetValue(kKey, u"A", DwordValue(2)));
  EXPECT_EQ(registry.QueryValue(kKey, u"A"), DwordValue(1));
}

TEST(CurrentRegistry, CanBeReplacedAndRestored) {
  auto memory = std::make_unique<CMemoryRegistry>();
  // Taken before the move, which leaves the unique_ptr empty. It stays valid because the store is
  // owned first by the current slot and then by "back".
  CMemoryRegistry* raw = memory.get();
  auto previous = SetCurrentRegistry(std::move(memory));
  EXPECT_EQ(&CurrentRegistry(), raw);
  // Puts the former store back for later tests and hands the replaced one to the caller.
  auto back = SetCurrentRegistry(std::move(previous));
  EXPECT_EQ(back.get(), raw);
}

TEST(RegValue, TextAndNumberReadOnlyTheirOwnType) {
  EXPECT_EQ(DwordOf(DwordValue(0x01020304)), 0x01020304u);
  // Numbers are stored lowest byte first, whatever the host's byte order.
  EXPECT_EQ(DwordValue(0x01020304).data, (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_FALSE(DwordOf(StringValue(u"1")));
  // A number needs exactly four bytes; five are refused, not cut.
  EXPECT_FALSE(DwordOf(RegValue{kRegDword, {1, 2, 3, 4, 5}}));
  EXPECT_EQ(TextOf(StringValue(u"中a")), u"中a");
  EXPECT_FALSE(TextOf(DwordValue(1)));
  // No data at all is not a text, while a lone NUL two lines below is a valid empty one.
  EXPECT_FALSE(TextOf(RegValue{kRegSz, {}}));
  EXPECT_FALSE(TextOf(RegValue{kRegSz, {'a'}}));
  EXPECT_EQ(TextOf(RegValue{kRegSz, {0, 0}}), u"");
  EXPECT_EQ(TextOf(RegValue{kRegSz, {'a', 0, 'b', 0}}), u"ab");  // no terminating NUL: nothing is lost
  // Reading stops at the first NUL unit, so the "b" behind it is not part of the text.
  EXPECT_EQ(TextOf(RegValue{kRegSz, {'a', 0, 0, 0, 'b', 0}}), u"a");
}

TEST(AtomicFile, AFailedWriteLeavesNothing) {
  TempFolder folder;
  // The parent folder is not created here, so the write fails and must leave no temporary file.
  EXPECT_FALSE(WriteFileAtomically(folder / "missing/file", "x"));
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
  ASSERT_TRUE(WriteFileAtomically(folder / "file", "abc", 0644));
  EXPECT_EQ(Slurp(folder / "file"), "abc");
  // A folder can be opened on Linux but not read as a file, so the result is empty.
  EXPECT_FALSE(ReadWholeFile(folder.Path()));
}

// The section and key are matched ignoring case, but the new line uses the caller's spelling and
// keeps the old line ending. VERSION=9 under [Next] stays, since the search ends with the section.
// An added key goes after the section's last entry, before the blank line, and a missing final
// line break is supplied before a new section.
TEST(ProfileString, SetsOneKeyAndKeepsTheRest) {
  struct Case {
    const char* name;
    const char* before;  // null: no file
    const char* after;
  };
  const Case cases[] = {
      {"new file", nullptr, "[General]\nVERSION=1\n"},
      {"replaced", "; c\n[general]\r\nversion = 0\r\nOther=2\r\n[Next]\r\nVERSION=9\r\n",
       "; c\n[general]\r\nVERSION=1\r\nOther=2\r\n[Next]\r\nVERSION=9\r\n"},
      {"added to section", "[General]\nA=1\n\n[Next]\nB=2\n", "[General]\nA=1\nVERSION=1\n\n[Next]\nB=2\n"},
      {"section added", "[Next]\nB=2", "[Next]\nB=2\n[General]\nVERSION=1\n"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string path = folder / "X.INI";
    // Without a file to start from, WriteProfileString has to create it.
    if (c.before != nullptr) {
      ASSERT_TRUE(WriteFileAtomically(path, c.before));
    }
    EXPECT_TRUE(WriteProfileString(path, "General", "VERSION", "1")) << c.name;
    EXPECT_EQ(Slurp(path), c.after) << c.name;
  }
}

}  // namespace
