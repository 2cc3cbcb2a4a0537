// The text helpers: field lists, wide-to-ANSI copies and the MAC address's text forms.
#include "common/TextHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AnsiCodec.h"
#include "tests/support/FifoTrap.h"
#include "tests/support/FullDisk.h"

namespace {

using Fields = std::vector<std::string>;

// Builds an address whose bytes lie in memory in the order a, b, c, d, on a machine of either byte
// order. The expected values thus match the network order that the helpers work on.
uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

// Whether a separator is written depends on the text being empty, not on a count. That is why the
// text is cleared before the second list starts with its own separator.
TEST(FieldText, AppendWritesSeparatorOnlyAfterFirstValue) {
  std::string text;
  AppendInt(text, 1);
  AppendInt(text, 2);
  AppendInt(text, 3);
  EXPECT_EQ(text, "1/2/3");

  text.clear();
  // The smallest int is written as a subtraction because 2147483648 by itself does not fit an int.
  // AppendByte below has to write the number 255, not a character.
  AppendInt(text, -2147483647 - 1, ';');
  AppendLong(text, -5, ';');
  AppendInt64(text, int64_t{1} << 40, ';');
  AppendByte(text, 255, ';');
  AppendIp(text, Ip(192, 168, 0, 1), ';');
  const uint8_t mac[6] = {0x00, 0x1a, 0x2B, 0xc3, 0xD4, 0xff};
  AppendMac(text, mac, ';');
  EXPECT_EQ(text, "-2147483648;-5;1099511627776;255;192.168.0.1;00:1A:2B:C3:D4:FF");
}

// An empty first value would leave the text empty, and the next value would take its place.
// AppendString therefore writes a separator for it: "" and then "b" give "//b", which SplitFields
// turns back into two fields.
TEST(FieldText, AppendStringKeepsAnEmptyFirstValue) {
  std::string text;
  AppendString(text, "");
  EXPECT_EQ(text, "/");
  AppendString(text, "b");
  EXPECT_EQ(text, "//b");
  Fields fields;
  SplitFields(text, fields);
  EXPECT_EQ(fields, (Fields{"", "b"}));

  text.clear();
  AppendCStr(text, "a");
  AppendCStr(text, "");
  EXPECT_EQ(text, "a/");
}

// One leading separator is skipped, so "/a/b" gives a and b while "//b" gives an empty field and
// b. A trailing separator adds an empty field: "a/b/" gives three. An empty text gives no field at
// all.
TEST(FieldText, SplitFields) {
  const struct {
    std::string text;
    char separator;
    Fields fields;
  } cases[] = {
      {"", '/', {}},
      {"a", '/', {"a"}},
      {"a/b/", '/', {"a", "b", ""}},
      {"/", '/', {""}},
      {"/a/b", '/', {"a", "b"}},
      {"//b", '/', {"", "b"}},
      {"a//b", '/', {"a", "", "b"}},
      {"1/2;3/4", ';', {"1/2", "3/4"}},
  };
  for (const auto& c : cases) {
    // The list starts with an entry of its own to show that SplitFields appends. Callers that
    // reuse a list have to clear it themselves.
    Fields fields{"kept"};
    SplitFields(c.text, fields, c.separator);
    Fields expected{"kept"};
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(fields, expected) << c.text;
  }
}

TEST(WideToAnsi, ConvertsAndClearsOnEmptyText) {
  std::string out = "old";
  // The result is the number of ANSI bytes, not of characters: two for the Chinese one and one for
  // 'a'.
  EXPECT_EQ(WideToAnsi(out, u"中a"), 3u);
  // The literal is in two pieces because a hex escape takes every hex digit that follows it, and
  // the 'a' would become part of \xD0.
  EXPECT_EQ(out,
            "\xD6\xD0"
            "a");
  EXPECT_EQ(WideToAnsi(out, u""), 0u);
  EXPECT_EQ(out, "");
}

TEST(MacText, TextForms) {
  const uint8_t mac[6] = {0x00, 0x0c, 0x29, 0xAB, 0xcd, 0xEF};
  std::u16string wide;
  EXPECT_TRUE(MacToString(mac, wide));
  EXPECT_EQ(wide, u"00:0C:29:AB:CD:EF");
  std::string narrow;
  MacToStdString(mac, narrow);
  EXPECT_EQ(narrow, "00:0C:29:AB:CD:EF");
}

// The text must be 17 characters long with hex digits in each pair. On failure the destination
// keeps its old bytes, so a caller may pass an address that is still in use.
TEST(MacText, StringToMac) {
  const std::array<uint8_t, 6> expected = {0x00, 0x0C, 0x29, 0xAB, 0xCD, 0xEF};
  const std::array<uint8_t, 6> untouched = {1, 2, 3, 4, 5, 6};
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"00:0C:29:AB:CD:EF", true},
      {"00:0c:29:ab:cd:ef", true},
      {"00-0C-29 AB.CDxEF", true},  // the characters between pairs are not examined
      {"00:0C:29:AB:CD:E", false},
      {"00:0C:29:AB:CD:EF:", false},
      {"00:0C:29:AB:CD:EG", false},
      {"0 :0C:29:AB:CD:EF", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // Filled with 1 to 6 anew for each case, so that even a partly written address shows up on
    // failure.
    std::array<uint8_t, 6> mac = untouched;
    EXPECT_EQ(StringToMac(mac.data(), c.text), c.ok) << c.text;
    EXPECT_EQ(mac, c.ok ? expected : untouched) << c.text;

    mac = untouched;
    // Widening character by character is correct here because the test texts are plain ASCII.
    const std::u16string wide(c.text.begin(), c.text.end());
    EXPECT_EQ(StringToMac(mac.data(), wide), c.ok) << c.text;
  }
  std::array<uint8_t, 6> mac = {};
  // U+0166 and U+0146 end in the bytes 0x66 and 0x46, which are 'f' and 'F'. A wide digit must be
  // compared as a whole; cut down to a byte, both would be taken for hex digits.
  EXPECT_FALSE(StringToMac(mac.data(), std::u16string_view(u"00:0C:29:AB:CD:E\u0166")));
  EXPECT_FALSE(StringToMac(mac.data(), std::u16string_view(u"00:0C:29:AB:CD:E\u0146")));  // low byte 'F'
}

// Each field is read as a lenient hex number: leading blanks, a sign, an 0x prefix and trailing
// letters are accepted, and the low byte is kept, so "100" gives 0. Success needs exactly six
// fields, each with a number. Unlike StringToMac, a failed call does change the destination:
// fields that cannot be read become 0 and the others are stored.
TEST(MacText, ParseMacSep) {
  const struct {
    std::string text;
    bool ok;
    std::array<uint8_t, 6> mac;
  } cases[] = {
      {"00-0c-29-AB-cd-EF", true, {0x00, 0x0C, 0x29, 0xAB, 0xCD, 0xEF}},
      {" 1- +2-0x3-04z-5-FF", true, {1, 2, 3, 4, 5, 0xFF}},
      {"1-2-3-4-5", false, {1, 2, 3, 4, 5, 0}},
      {"1-2-3-4-5-6-7-8", false, {1, 2, 3, 4, 5, 6}},
      {"1-2-3-zz-5-6", false, {1, 2, 3, 0, 5, 6}},
      {"1-2-3--5-6", false, {1, 2, 3, 0, 5, 6}},
      {"", false, {}},
      {"100-2-3-4-5-6", true, {0, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    // Two bytes longer than an address and filled with 0x77. The zeros expected for missing fields
    // must therefore have been written, and the last two bytes show whether a seventh or eighth
    // field ran over the end.
    std::array<uint8_t, 8> buffer;
    buffer.fill(0x77);
    EXPECT_EQ(ParseMacSep(buffer.data(), c.text, '-'), c.ok) << c.text;
    EXPECT_EQ(std::memcmp(buffer.data(), c.mac.data(), 6), 0) << c.text;
    EXPECT_EQ(buffer[6], 0x77) << c.text;
    EXPECT_EQ(buffer[7], 0x77) << c.text;
  }
  uint8_t mac[6];
  EXPECT_TRUE(ParseMacSep(mac, "1:-1:2:3:4:5", ':'));  // a sign is accepted; the low byte is kept
  EXPECT_EQ(mac[1], 0xFF);
}

// The first address byte becomes the lowest byte of the key and the top 16 bits stay zero: 01 02
// 03 04 05 FE gives 0xFE0504030201. KeyToMac undoes this exactly.
TEST(MacText, KeysAndZero) {
  const uint8_t mac[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0xFE};
  uint64_t key = 0;
  MacToKey(mac, key);
  EXPECT_EQ(key, 0x0000FE0504030201u);
  EXPECT_EQ(MacToKey(mac), key);
  uint8_t back[6];
  KeyToMac(key, back);
  EXPECT_EQ(std::memcmp(back, mac, 6), 0);
  EXPECT_FALSE(IsMacZero(mac));
  const uint8_t zero[6] = {};
  EXPECT_TRUE(IsMacZero(zero));
}

// The first character is the lowest byte: 'a' is 0x61 and 'b' is 0x62, so "ab" gives 0x6261. Names
// that agree in their first eight bytes share one key, which for Chinese names means four
// characters, so a key does not identify a longer name.
TEST(AccountKey, FirstEightAnsiBytes) {
  EXPECT_EQ(AccountNameToKey(u""), 0u);
  EXPECT_EQ(AccountNameToKey(u"ab"), 0x6261u);
  EXPECT_EQ(AccountNameToKey(u"abcdefghXYZ"), AccountNameToKey(u"abcdefgh"));
  EXPECT_EQ(AccountNameToKey(u"中文测试甲"), AccountNameToKey(u"中文测试"));

  std::u16string name;
  AccountKeyToName(AccountNameToKey(u"中文a"), name);
  EXPECT_EQ(name, u"中文a");
  // Only the first eight bytes are in the key, so the name that comes back is the shortened one.
  AccountKeyToName(AccountNameToKey(u"abcdefghij"), name);
  EXPECT_EQ(name, u"abcdefgh");
  AccountKeyToName(0, name);
  EXPECT_EQ(name, u"");
  // Eight bytes that end inside a double-byte character: the half character cannot be shown.
  AccountKeyToName(AccountNameToKey(u"abc中文测"), name);
  EXPECT_EQ(name, u"abc中文?");
}

// 1610612736 is 2^30 + 512 * 2^20, hence 1 G and 512 M. The parts are cut, not rounded: a rest of
// 2047 bytes shows as 1 K.
TEST(DisplayFormats, ByteSizeDurationAndRate) {
  std::u16string out;
  FormatByteSize(1610612736, out);
  EXPECT_EQ(out, u"1 G: 512M:0 K");
  FormatByteSize((uint64_t{3} << 30) + (uint64_t{5} << 20) + 2047, out);
  EXPECT_EQ(out, u"3 G: 5M:1 K");

  // The input is in milliseconds: 3723999 is 3723 whole seconds, that is 1 hour, 2 minutes and 3
  // seconds, and the 999 are dropped. Minutes and seconds are padded to two digits, hours are not.
  FormatDuration(3723999, out);
  EXPECT_EQ(out, u"1小时:02分钟:03秒");
  FormatDuration(0, out);
  EXPECT_EQ(out, u"0小时:00分钟:00秒");

  // The time counts in whole seconds, with less than one taken as one: 999 ms leaves 5000
  // undivided, and 2500 ms counts as 2, so 10240 / 2 = 5120. KB/s is the result divided by 1024
  // and cut, so 5000 gives 4.
  FormatRate(5000, 999, out);
  EXPECT_EQ(out, u"5000(B/s),4(KB/s)");
  FormatRate(10240, 2500, out);
  EXPECT_EQ(out, u"5120(B/s),5(KB/s)");
}

TEST(FindNoCase, Cases) {
  const char text[] = "Host: WWW.Example.com\0hidden";
  // Covers the embedded zero and the word behind it, so the search has to stop at the zero by
  // itself and not because the length ends there.
  const size_t length = sizeof text - 1;
  EXPECT_EQ(FindNoCase(text, length, "example"), std::optional<size_t>(10));
  EXPECT_EQ(FindNoCase(text, length, "host"), std::optional<size_t>(0));
  EXPECT_EQ(FindNoCase(text, length, "hidden"), std::nullopt);  // after the zero byte
  // The first 12 bytes end after "Ex", so the match that starts at 10 would reach past the length.
  EXPECT_EQ(FindNoCase(text, 12, "example"), std::nullopt);     // beyond length
  EXPECT_EQ(FindNoCase(text, 3, "host"), std::nullopt);
  EXPECT_EQ(FindNoCase(text, length, "COM"), std::optional<size_t>(18));
  // A null text gives no match even when the length says otherwise.
  EXPECT_EQ(FindNoCase(nullptr, 10, "a"), std::nullopt);
}

// The search steps by character, since the second byte of a double-byte character can equal an
// ASCII letter. 皃Pp is the bytes B0 70 50 70: a plain byte search for "pP" would hit at 1, inside
// the first character, while the true match is at 2.
TEST(FindAnsiNoCase, MatchesWholeCharactersOnly) {
  struct Case {
    std::u16string text;
    std::u16string needle;
    std::optional<size_t> found;  // byte position in the ANSI text
  };
  const Case cases[] = {
      {u"QQ聊天", u"qq", 0},
      {u"QQ聊天", u"聊天", 2},
      {u"皃", u"p", std::nullopt},  // 0xB0 0x70: its second byte is 'p'
      {u"癙", u"p", std::nullopt},  // 0xB0 0x50: 'P'
      {u"皃Pp", u"pP", 2},
      {u"聊天聊", u"天", 2},
      {u"天", u"天天", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindAnsiNoCase(ToAnsi(c.text), ToAnsi(c.needle)), c.found) << ToUtf8(c.text) << " " << ToUtf8(c.needle);
  }
}

// Gives each test an empty folder of its own. Test name and process id are part of its path, so
// tests running side by side do not meet, and SetUp removes what an aborted run with the same id
// may have left.
class DirectoryTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("lw_text_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  static void Write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  // A file that is missing or cannot be opened reads as an empty string, so comparing with
  // non-empty content also proves that the file exists.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path root_;
};

// Missing parents are created along the way. A false result does not mean that the folder is
// missing: an existing one gives false as well, so callers that just need the folder must check
// for it.
TEST_F(DirectoryTree, CreateDirectoryTree) {
  const std::string path = (root_ / "a" / "b" / "c").string();
  EXPECT_TRUE(CreateDirectoryTree(path));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(CreateDirectoryTree(path));  // already there
}

TEST_F(DirectoryTree, CopyDirectoryTree) {
  std::filesystem::create_directories(root_ / "src" / "sub");
  Write(root_ / "src" / "one.txt", "1");
  Write(root_ / "src" / "sub" / "two.txt", "2");
  std::filesystem::create_directories(root_ / "dst" / "x");
  Write(root_ / "dst" / "x" / "one.txt", "old");
  const auto destination = root_ / "dst" / "x";

  // Copies into a folder that already has content: the old one.txt is overwritten and the missing
  // sub folder is created.
  EXPECT_TRUE(CopyDirectoryTree((root_ / "src").string(), destination.string()));
  EXPECT_EQ(Read(destination / "one.txt"), "1");
  EXPECT_EQ(Read(destination / "sub" / "two.txt"), "2");

  // A destination inside the source is not copied into itself.
  EXPECT_TRUE(CopyDirectoryTree((root_ / "src").string(), (root_ / "src" / "sub" / "copy").string()));
  EXPECT_EQ(Read(root_ / "src" / "sub" / "copy" / "one.txt"), "1");
  // Without a stop at the destination, the walk through the source would meet the files it has
  // just written and go on nesting copies.
  EXPECT_FALSE(std::filesystem::exists(root_ / "src" / "sub" / "copy" / "sub" / "copy"));

  // What cannot be copied is reported: a missing source, a destination under a file, a file in the way of a
  // folder.
  EXPECT_FALSE(CopyDirectoryTree((root_ / "missing").string(), (root_ / "out").string()));
  EXPECT_FALSE(CopyDirectoryTree((root_ / "src").string(), (root_ / "src" / "one.txt" / "out").string()));
  std::filesystem::create_directories(root_ / "in" / "sub");
  Write(root_ / "in" / "sub" / "three.txt", "3");
  std::filesystem::create_directories(root_ / "out2");
  Write(root_ / "out2" / "sub", "a file where the folder goes");
  Write(root_ / "in" / "four.txt", "4");
  // The blocked sub folder makes the result false, but the copy goes on with the rest: four.txt
  // arrives all the same. False therefore means incomplete, not untouched.
  EXPECT_FALSE(CopyDirectoryTree((root_ / "in").string(), (root_ / "out2").string()));
  EXPECT_EQ(Read(root_ / "out2" / "four.txt"), "4");

  // A link or a pipe is not copied, and the copy says what it left out.
  std::filesystem::create_directories(root_ / "links" / "day");
  Write(root_ / "links" / "day" / "15.data", "d");
  std::filesystem::create_symlink(root_ / "links" / "day" / "15.data", root_ / "links" / "day" / "16.data");
  ASSERT_EQ(mkfifo((root_ / "links" / "pipe").c_str(), 0600), 0);
  std::vector<std::string> missed;
  EXPECT_FALSE(CopyDirectoryTree((root_ / "links").string(), (root_ / "out3").string(), &missed));
  // Folder entries come in no fixed order, so the list is sorted before the comparison. The names
  // are relative to the source.
  std::sort(missed.begin(), missed.end());
  EXPECT_EQ(missed, (std::vector<std::string>{"day/16.data", "pipe"}));
  EXPECT_EQ(Read(root_ / "out3" / "day" / "15.data"), "d");
  missed.clear();
  EXPECT_TRUE(CopyDirectoryTree((root_ / "src").string(), (root_ / "out4").string(), &missed));
  EXPECT_TRUE(missed.empty());
}

// Each case puts something else under the target's name before the copy. Opening that name for
// writing could block, write into a device or a pipe, or change a file outside. The copy must put
// a new regular file in its place and still report success.
TEST_F(DirectoryTree, WhatStandsAtTheTargetIsReplacedAndNeverWrittenThrough) {
  namespace fs = std::filesystem;
  const fs::path source = root_ / "src";
  fs::create_directories(source);
  Write(source / "a.data", "a");
  const fs::path elsewhere = root_ / "elsewhere.txt";
  Write(elsewhere, "outside the target");
  std::optional<FifoTrap> trap;
  CFd reader;  // the other end of a FIFO that a program reads
  struct Case {
    const char* name;
    std::function<void(const fs::path& target)> stage;  // what stands at the target before the copy
  };
  const Case cases[] = {
      {"a FIFO", [&](const fs::path& target) { trap.emplace(target / "a.data"); }},
      {"a FIFO that a program reads",
       [&](const fs::path& target) {
         ASSERT_EQ(mkfifo((target / "a.data").c_str(), 0600), 0);
         // O_NONBLOCK lets the open return before there is a writer. With a reader present, a copy
         // that opened the FIFO for writing would not block, so this case needs its own check for
         // written bytes.
         reader = CFd(::open((target / "a.data").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
         ASSERT_TRUE(reader);
       }},
      {"a link to a device", [&](const fs::path& target) { fs::create_symlink("/dev/null", target / "a.data"); }},
      {"a link to a file outside", [&](const fs::path& target) { fs::create_symlink(elsewhere, target / "a.data"); }},
      {"the source itself",
       [&](const fs::path& target) { fs::create_hard_link(source / "a.data", target / "a.data"); }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const fs::path target = root_ / ("dst" + std::to_string(i));
    fs::create_directories(target);
    cases[i].stage(target);
    std::vector<std::string> missed;
    EXPECT_TRUE(CopyDirectoryTree(source.string(), target.string(), &missed));
    EXPECT_TRUE(missed.empty());
    // The trap and the reader live outside the loop, and each belongs to one case. Both are reset
    // at the end of the round so they do not carry over into the next.
    if (trap) {
      EXPECT_FALSE(trap->Release()) << "the copy waited on the FIFO";
    }
    trap.reset();
    if (reader) {
      char byte = 0;
      // With no data, read gives 0 when no writer is left or -1 when it would have to wait. A
      // positive result means that bytes went into the FIFO.
      EXPECT_LE(::read(reader.Get(), &byte, 1), 0) << "the copy wrote into the FIFO";
    }
    reader.Close();
    // Read only as a file: a FIFO left there would hold the test.
    if (fs::is_regular_file(fs::symlink_status(target / "a.data"))) {
      // symlink_status looks at the entry itself. A link to a regular file therefore does not
      // count, even if reading through it would give the right content.
      EXPECT_EQ(Read(target / "a.data"), "a");
    } else {
      ADD_FAILURE() << "the target is no file of its own";
    }
    // Matters most for the hard link, where source and target are one file: opening the target
    // with truncation would empty the source before it was read.
    EXPECT_EQ(Read(source / "a.data"), "a");
    EXPECT_EQ(Read(elsewhere), "outside the target");
  }
}

// New content has to be complete before it takes the place of the old. Old and new file differ in
// letter and length, 2048 'e' against 4096 'n', so a truncated or mixed file would show.
TEST_F(DirectoryTree, AFileThatCannotBeWrittenLeavesTheEarlierCopyWhole) {
  namespace fs = std::filesystem;
  const fs::path source = root_ / "src";
  const fs::path target = root_ / "dst";
  fs::create_directories(source / "20240115");
  fs::create_directories(target / "20240115");
  Write(source / "20240115" / "15.data", std::string(4096, 'n'));
  const std::string earlier(2048, 'e');
  Write(target / "20240115" / "15.data", earlier);
  std::vector<std::string> missed;
  {
    // The full disk lasts for this block, so the checks and the second copy after it run with room
    // again.
    const FullDisk full;
    EXPECT_FALSE(CopyDirectoryTree(source.string(), target.string(), &missed));
  }
  EXPECT_EQ(missed, std::vector<std::string>{"20240115/15.data"});
  EXPECT_EQ(Read(target / "20240115" / "15.data"), earlier);
  // One entry means that just the earlier file is in the folder, so the failed copy has to remove
  // whatever it wrote beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(target / "20240115"), fs::directory_iterator()), 1)
      << "a temporary file was left beside the copy";

  // With room, the copy replaces it.
  missed.clear();
  EXPECT_TRUE(CopyDirectoryTree(source.string(), target.string(), &missed));
  EXPECT_EQ(Read(target / "20240115" / "15.data"), std::string(4096, 'n'));
}

TEST(IpText, DottedForms) {
  EXPECT_EQ(IpToString(Ip(10, 0, 0, 255)), "10.0.0.255");
  EXPECT_EQ(IpToWide(Ip(1, 2, 3, 4)), u"1.2.3.4");
  EXPECT_EQ(ParseIp("10.0.0.255"), std::optional<uint32_t>(Ip(10, 0, 0, 255)));
  // The broadcast address has all bits set, so it cannot serve as an error value here; the
  // optional keeps it apart from text that is no address.
  EXPECT_EQ(ParseIp("255.255.255.255"), std::optional<uint32_t>(0xFFFFFFFFu));
  EXPECT_EQ(ParseIp(""), std::nullopt);
  EXPECT_EQ(ParseIp("host"), std::nullopt);
  EXPECT_EQ(ParseIp("1.2.3.256"), std::nullopt);
  EXPECT_EQ(ParseIp(std::string_view("1.2.3.4\0x", 9)), std::nullopt);
  EXPECT_EQ(RangeEndOf(Ip(192, 168, 3, 7)), Ip(192, 168, 3, 255));
  EXPECT_EQ(RangeEndOf(Ip(10, 0, 0, 255)), Ip(10, 0, 0, 255));
}

// Blanks and a sign may come first, reading stops at the first character that is no digit, and
// text without digits gives 0. Values that are too large are held at 2147483647, those too small
// at -2147483647, which is one above the smallest int.
TEST(LeadingNumber, ReadsAsTheCLibraryDoesAndNeverWrapsRound) {
  const struct {
    std::u16string_view text;
    int32_t value;
  } cases[] = {
      {u"80", 80},
      {u"80abc", 80},
      {u" \t+81", 81},
      {u"-1 [] All", -1},
      {u"", 0},
      {u"abc", 0},
      {u"2147483647", 2147483647},
      {u"2147483648", 2147483647},
      {u"4294967376", 2147483647},  // 2^32 + 80: not 80
      {u"-4294967376", -2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << ToUtf8(c.text);
}

// Each conversion inserts the next argument as text; flags and width are accepted but have no
// effect, so "%02d" with "3" gives 3, not 03. Conversions without an argument left give nothing:
// three markers and one argument yield "x--".
TEST(FormatText, FillsMarkersInOrderAndNeverReadsPastTheArguments) {
  EXPECT_EQ(FormatText(u"%s(%d,% d|%02d)%%", {u"a", u"1", u"2", u"3"}), u"a(1,2|3)%");
  EXPECT_EQ(FormatText(u"%s-%s-%d", {u"x"}), u"x--");
  EXPECT_EQ(FormatText(u"100% sure %q", {u"x"}), u"100xure %q");  // "% s" is a conversion, "%q" is not
}

}  // namespace
