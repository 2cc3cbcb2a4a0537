// The string table: the built-in texts, the table's escapes and comments, and a language's table over them.
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringTable, BuiltInTextsAreLoaded) {
  EXPECT_EQ(LoadStr(216), u"连接服务器成功!");
  EXPECT_TRUE(LoadStr(999999).empty());
}

TEST(StringTable, ParsesEscapesAndComments) {
  std::unordered_map<uint32_t, std::u16string> out;
  ASSERT_TRUE(CStringTable::Parse("# comment\r\n7\ta\\r\\nb\\tc\\\\d\n\n8\t\n", out));
  EXPECT_EQ(out.at(7), u"a\r\nb\tc\\d");
  EXPECT_EQ(out.at(8), u"");
}

TEST(StringTable, MalformedTableChangesNothing) {
  std::unordered_map<uint32_t, std::u16string> out{{1, u"x"}};
  EXPECT_FALSE(CStringTable::Parse("2\tok\nnot a line\n", out));
  EXPECT_FALSE(CStringTable::Parse("x2\tbad id\n", out));
  EXPECT_EQ(out.size(), 1u);
}

TEST(StringTable, LanguageTextReplacesBuiltInAndResetRestores) {
  auto& table = CStringTable::Instance();
  ASSERT_TRUE(table.Merge("216\tConnected!\n"));
  EXPECT_EQ(LoadStr(216), u"Connected!");
  table.Reset();
  EXPECT_EQ(LoadStr(216), u"连接服务器成功!");
}

TEST(StringTable, DecodesUtf8AndReplacesWhatIsIllFormed) {
  const struct {
    const char* utf8;
    std::u16string expected;
  } cases[] = {
      {"A\xc3\xa9\xe8\xbf\x9e", u"Aé连"},
      {"\xf0\x9f\x98\x80!", u"\U0001F600!"},
      {"\xff"
       "a",
       u"\uFFFDa"},
      {"\xe8\xbf"
       "a",
       u"\uFFFDa"},                     // cut before an ASCII byte, which stays
      {"\xc0\xaf", u"\uFFFD\uFFFD"},    // 0xC0 never starts a character
      {"\xe0\x80\xaf", u"\uFFFD"},      // overlong
      {"\xed\xa0\x80", u"\uFFFD"},      // a surrogate
      {"\xf4\x90\x80\x80", u"\uFFFD"},  // past U+10FFFF
      {"\xe8\xbf", u"\uFFFD"},          // cut at the end
  };
  for (const auto& c : cases) {
    std::unordered_map<uint32_t, std::u16string> out;
    ASSERT_TRUE(CStringTable::Parse(std::string("1\t") + c.utf8 + "\n", out)) << c.utf8;
    EXPECT_EQ(out.at(1), c.expected) << c.utf8;
  }
}
