// The string table: the built-in texts, the table's escapes and comments, and a language's table over them.
#include "res/StringTable.h"

#include <gtest/gtest.h>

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
