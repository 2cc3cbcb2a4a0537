// The adapter-name list as the driver returns it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "capture/NameList.h"

namespace {

// Checks how ParseAdapterNames splits a byte buffer into UTF-16 names. The lists are written as
// string literals, and Bytes turns them into the parser's input, low byte first, so that u'A'
// becomes 41 00. A table covers the places where a list can end, and separate tests cover the
// limits and an odd byte count.
std::vector<uint8_t> Bytes(const std::u16string& units) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

struct ListCase {
  const char* label;
  std::u16string list;
  std::vector<std::u16string> names;
};

// GoogleTest finds this by its name and shows the label when a case fails.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.label; }

class NameListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(NameListTest, TakesEveryNulEndedName) {
  const std::vector<uint8_t> bytes = Bytes(GetParam().list);
  EXPECT_EQ(ParseAdapterNames(bytes.data(), bytes.size()), GetParam().names);
}

using namespace std::string_literals;

// The s suffix keeps the NULs inside a literal: u"A\0\0"s has three units, while a plain pointer
// would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(Table, NameListTest,
                         ::testing::Values(ListCase{"nothing", u""s, {}}, ListCase{"empty", u"\0\0"s, {}},
                                           ListCase{"oneShortName", u"A\0\0"s, {u"A"}},
                                           ListCase{"oneName", u"eth0\0\0"s, {u"eth0"}},
                                           ListCase{"twoNames", u"eth0\0eth1\0\0"s, {u"eth0", u"eth1"}},
                                           ListCase{"endsAfterNul", u"eth0\0eth1\0"s, {u"eth0", u"eth1"}},
                                           ListCase{"endsInsideName", u"eth0\0et"s, {u"eth0"}},
                                           ListCase{"leadingNul", u"\0eth0\0\0"s, {}},
                                           ListCase{"afterDoubleNul", u"a\0\0b\0\0"s, {u"a"}},
                                           ListCase{"anyUnit", u"\u4E2D\u6587\0\0"s, {u"\u4E2D\u6587"}}));

TEST(NameListLimitsTest, AtMostTwentyNamesOfAtMost255Units) {
  std::u16string list;
  // Writes nA to nU, one name more than the limit, so the twentieth, nT, must be the last one
  // kept.
  for (int i = 0; i < 21; ++i) {
    list += u'n';
    list += static_cast<char16_t>(u'A' + i);
    list += u'\0';
  }
  list += u'\0';
  std::vector<uint8_t> bytes = Bytes(list);
  const auto names = ParseAdapterNames(bytes.data(), bytes.size());
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.back(), u"nT");

  // The 45 units beyond 255 are dropped and do not become a name of their own, so y comes second.
  bytes = Bytes(std::u16string(300, u'x') + u'\0' + u"y" + u'\0' + u'\0');
  const auto cut = ParseAdapterNames(bytes.data(), bytes.size());
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], std::u16string(255, u'x'));
  EXPECT_EQ(cut[1], u"y");
}

TEST(NameListLimitsTest, OddByteCountIgnoresTheHalfUnit) {
  std::vector<uint8_t> bytes = Bytes(u"ab\0"s);
  // Makes seven bytes: three whole units and half of a fourth.
  bytes.push_back('c');
  EXPECT_EQ(ParseAdapterNames(bytes.data(), bytes.size()), std::vector<std::u16string>{u"ab"});
}

}  // namespace
