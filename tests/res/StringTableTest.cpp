// The string table: the built-in texts, the table's escapes and comments, a language's table over them, and the
// embedding of the built-in tables, which refuses an id given twice.
#include "res/StringTable.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

// Id 216 shows that the built-in tables are linked in without a Merge call first. An id that has
// no text gives an empty string, not an error.
TEST(StringTable, BuiltInTextsAreLoaded) {
  EXPECT_EQ(LoadStr(216), u"连接服务器成功!");
  EXPECT_TRUE(LoadStr(999999).empty());
}

// The C++ literal doubles each backslash, so the table itself holds two-character escapes. The
// blank line is skipped, and a row with nothing after its tab still makes an entry: at(8) would
// throw if the id were absent.
TEST(StringTable, ParsesEscapesAndComments) {
  std::unordered_map<uint32_t, std::u16string> out;
  ASSERT_TRUE(CStringTable::Parse("# comment\r\n7\ta\\r\\nb\\tc\\\\d\n\n8\t\n", out));
  EXPECT_EQ(out.at(7), u"a\r\nb\tc\\d");
  EXPECT_EQ(out.at(8), u"");
}

// Row 2 of the first input is good and stands before the bad line, so the count would become 2 if
// rows went into the map as they were read.
TEST(StringTable, MalformedTableChangesNothing) {
  std::unordered_map<uint32_t, std::u16string> out{{1, u"x"}};
  EXPECT_FALSE(CStringTable::Parse("2\tok\nnot a line\n", out));
  EXPECT_FALSE(CStringTable::Parse("x2\tbad id\n", out));
  EXPECT_EQ(out.size(), 1u);
}

// The table is one object shared by the whole process, so the Reset also keeps the merged text out
// of the tests that run after this one.
TEST(StringTable, LanguageTextReplacesBuiltInAndResetRestores) {
  auto& table = CStringTable::Instance();
  ASSERT_TRUE(table.Merge("216\tConnected!\n"));
  EXPECT_EQ(LoadStr(216), u"Connected!");
  table.Reset();
  EXPECT_EQ(LoadStr(216), u"连接服务器成功!");
}

// The number of replacement characters counts too: C0 AF gives two, while the overlong E0 80 AF
// gives one for its three bytes.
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

namespace {

// Runs the embedding of the tables under folder/strings into folder/BuiltInStrings.cpp; its exit status, and in
// said what it printed.
int Embed(const TempFolder& folder, std::string& said) {
  // The single quotes keep a path with spaces in one word, the -D values must come before -P for
  // the script to see them, and 2>&1 brings the error messages into the pipe.
  const std::string command = std::string("'") + LW_CMAKE_COMMAND + "' '-DSOURCE_DIR=" + folder.Path() +
                              "' '-DOUTPUT=" + (folder / "BuiltInStrings.cpp") + "' -P '" + LW_EMBED_STRINGS + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) said.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code. A run ended by a signal gives -1, like one
  // that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(StringTable, EmbeddingRefusesAnIdGivenTwice) {
  const struct {
    const char* name;
    const char* first;    // strings/a.txt
    const char* second;   // strings/b.txt
    const char* refusal;  // null: the tables are embedded
  } cases[] = {
      {"apart, a number in a comment", "7\tx\n# 8\tnot a line\n", "8\ty\n", nullptr},
      {"in two tables", "7\tx\n", "# b\r\n7\ty\r\n", "String 7 is given twice: in a.txt and in b.txt"},
      {"in one table", "1\tx\n2\ty\n1\tz\n", "", "String 1 is given twice: in a.txt and in a.txt"},
      {"on first lines without an end", "7\tx", "7\ty", "String 7 is given twice: in a.txt and in b.txt"},
      {"written with a leading zero", "07\tx\n", "7\ty\n", "String 7 is given twice: in a.txt and in b.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::filesystem::create_directories(folder / "strings");
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // embedding reads it.
    std::ofstream(folder / "strings/a.txt", std::ios::binary) << c.first;
    std::ofstream(folder / "strings/b.txt", std::ios::binary) << c.second;
    std::string said;
    const int status = Embed(folder, said);
    if (c.refusal) {
      EXPECT_NE(status, 0) << said;
      EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
      // A refused run must leave no output that a build could pick up.
      EXPECT_FALSE(std::filesystem::exists(folder / "BuiltInStrings.cpp"));
    } else {
      EXPECT_EQ(status, 0) << said;
      std::ifstream written(folder / "BuiltInStrings.cpp");
      const std::string source((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
      EXPECT_NE(source.find("kBuiltInStringTableCount = 2;"), std::string::npos) << source;
    }
  }
}
