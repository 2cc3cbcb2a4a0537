// The ANSI code page conversions both ways, the '?' stand-ins, and the cuts at character boundaries.
#include "common/AnsiCodec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <bit>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

struct AnsiPair {
  std::u16string wide;
  std::string ansi;
};

const std::vector<AnsiPair> kAnsiPairs = {
    {u"", ""},
    {u"plain ASCII /;:", "plain ASCII /;:"},
    {u"中文测试", "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4"},
    {u"€5",
     "\x80"
     "5"},  // the single-byte euro sign of the Windows code page
    {u"组A/机器1",
     "\xD7\xE9"
     "A/\xBB\xFA\xC6\xF7"
     "1"},
    {u"您确定要删除 %s 吗?", "\xC4\xFA\xC8\xB7\xB6\xA8\xD2\xAA\xC9\xBE\xB3\xFD %s \xC2\xF0?"},
};

TEST(AnsiCodec, ConvertsBothWays) {
  for (const auto& [wide, ansi] : kAnsiPairs) {
    EXPECT_EQ(ToAnsi(wide), ansi);
    EXPECT_EQ(FromAnsi(ansi), wide);
  }
}

TEST(AnsiCodec, UnconvertibleCharactersBecomeQuestionMarks) {
  EXPECT_EQ(ToAnsi(u"a\u0E01b"), "a?b");      // Thai: not in CP936
  EXPECT_EQ(ToAnsi(u"x\U0001F600y"), "x?y");  // one mark for a whole surrogate pair
  EXPECT_EQ(ToAnsi(std::u16string(u"a") + char16_t(0xD800) + u"中"), "a?\xD6\xD0");  // lone surrogate
  EXPECT_EQ(ToAnsi(std::u16string(u"中") + char16_t(0xDC00)), "\xD6\xD0?");
}

TEST(AnsiCodec, FitsAnsiOnlyWhatComesBackWhole) {
  for (const auto& [wide, ansi] : kAnsiPairs) EXPECT_TRUE(FitsAnsi(wide));
  EXPECT_TRUE(FitsAnsi(u"a?b"));
  EXPECT_FALSE(FitsAnsi(u"a\u0E01b"));
  EXPECT_FALSE(FitsAnsi(u"x\U0001F600y"));
  EXPECT_FALSE(FitsAnsi(std::u16string(u"a") + char16_t(0xD800)));
}

TEST(AnsiCodec, InvalidAnsiBytesBecomeQuestionMarks) {
  EXPECT_EQ(FromAnsi("\xD6\xD0\xD6"), u"中?");  // lead byte cut off at the end
  EXPECT_EQ(FromAnsi("a\xFF"
                     "b"),
            u"a?b");
  EXPECT_EQ(FromAnsi("a\x81 b"), u"a? b");  // a bad trail byte is read again on its own
}

// The platform converter over the whole text, one '?' for a byte it cannot take and on after that byte.
std::u16string FromAnsiByConverter(std::string_view text) {
  static const iconv_t cd = iconv_open(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", "CP936");
  std::u16string out;
  char16_t buffer[256];
  auto* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    auto* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, (sizeof buffer - outLeft) / 2);
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    out += u'?';
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

TEST(AnsiCodec, FromAnsiGivesWhatTheConverterGives) {
  // Every text of one and of two bytes: each character, each bad byte, each lead byte with each trail byte
  // and with what cannot trail it, a lead byte at the end.
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(FromAnsi(one), FromAnsiByConverter(one)) << first;
    for (int second = 0; second < 256; ++second) {
      const std::string two = {static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(FromAnsi(two), FromAnsiByConverter(two)) << first << " " << second;
    }
  }
  // Longer texts, mostly of high bytes, so that characters and bad bytes follow each other.
  std::mt19937 random(29);
  std::uniform_int_distribution<int> length(3, 24), high(0x7F, 0xFF), any(0, 0xFF);
  for (int i = 0; i < 20000; ++i) {
    std::string text(static_cast<size_t>(length(random)), '\0');
    for (char& c : text) c = static_cast<char>(i % 4 == 0 ? any(random) : high(random));
    ASSERT_EQ(FromAnsi(text), FromAnsiByConverter(text)) << i;
  }
  // Appending keeps what was there.
  std::u16string kept = u"a";
  AppendFromAnsi("\xC4\xE3\xFF", kept);
  EXPECT_EQ(kept, u"a你?");
}

TEST(AnsiCodec, ConversionIsThreadSafe) {
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        const auto& pair = kAnsiPairs[(t + i) % kAnsiPairs.size()];
        if (ToAnsi(pair.wide) != pair.ansi || FromAnsi(pair.ansi) != pair.wide) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int failure : failures) EXPECT_EQ(failure, 0);
}

TEST(Utf8, RoundTrips) {
  const std::vector<std::u16string> texts = {u"", u"abc", u"\u00E9\u4E2D\uFFFF", u"\U0001F600 \U0010FFFF",
                                             u"中文/测试"};
  for (const auto& text : texts) EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"中"), "\xE4\xB8\xAD");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  const struct {
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"a\xC0\xAF"
       "b",
       u"a\uFFFD\uFFFDb"},      // overlong
      {"\xE4\xB8", u"\uFFFD"},  // truncated: one mark for the valid prefix
      {"\xE4\xB8"
       "x",
       u"\uFFFDx"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80\xFF", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.wide) << c.utf8;
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"),
            "\xEF\xBF\xBD"
            "a");
}

TEST(AnsiPrefix, CutsAtCharacterBoundaries) {
  const std::string text = "a\xD6\xD0\xCE\xC4";  // a中文
  EXPECT_EQ(AnsiPrefix(text, 10), text);
  EXPECT_EQ(AnsiPrefix(text, 5), text);
  EXPECT_EQ(AnsiPrefix(text, 4), "a\xD6\xD0");
  EXPECT_EQ(AnsiPrefix(text, 2), "a");
  EXPECT_EQ(AnsiPrefix(text, 0), "");
  // Trail bytes can look like ASCII ('@' here): the cut must still not split the pair.
  EXPECT_EQ(AnsiPrefix("\x81@\x81@", 3), "\x81@");
  EXPECT_EQ(AnsiPrefix("\x81@\x81@", 1), "");
}

TEST(CopyAnsiField, CopiesAtMostWidthMinusOneBytesAndZeroFills) {
  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  CopyAnsiField(buffer, 4, "\xD6\xD0\xCE\xC4");  // 中文 needs 4 bytes, only 3 fit
  EXPECT_EQ(std::string(buffer, 4), std::string("\xD6\xD0\0\0", 4));
  EXPECT_EQ(buffer[4], 'X');

  CopyAnsiField(buffer, 1, "abc");
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], '\xD0');  // beyond the width: untouched
  CopyAnsiField(buffer, 0, "abc");
  EXPECT_EQ(buffer[0], '\0');

  CopyAnsiField(buffer, 8, "abc");
  EXPECT_EQ(std::string(buffer, 8), std::string("abc\0\0\0\0\0", 8));
}

}  // namespace
