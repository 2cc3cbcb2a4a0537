// Numbers in XML attributes: read as the C library reads them, over the whole unsigned range, and back.
#include "common/XmlValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/XMLparse/XmlElement.h"

namespace {

// Leading white space and one sign are accepted, and reading stops at the first character that is
// not a digit: "12 34" gives 12, while "- 5" has no digit right after its sign and gives 0. Values
// out of range stop at the nearest limit, so 2147483648 gives 2147483647.
TEST(XmlValues, ReadsLikeTheCLibrary) {
  struct Case {
    const char16_t* text;
    int32_t value;
  } const cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"  42", 42},
      {u"\t-7x", -7},
      {u"+13", 13},
      {u"12 34", 12},
      {u"-", 0},
      {u"- 5", 0},
      {u"2147483647", 2147483647},
      {u"2147483648", std::numeric_limits<int32_t>::max()},
      {u"-2147483648", std::numeric_limits<int32_t>::min()},
      {u"-99999999999999999999999", std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value);
}

TEST(XmlValues, UnsignedValuesUseTheWholeRange) {
  EXPECT_EQ(ParseUInt32(u"4294967295"), 4294967295u);
  EXPECT_EQ(ParseUInt32(u"3000000000"), 3000000000u);
  // One above the maximum stays at the maximum; wrapping would give 0.
  EXPECT_EQ(ParseUInt32(u"4294967296"), 4294967295u);
  // A minus sign negates modulo 2^32, as strtoul does, so -1 becomes 4294967295.
  EXPECT_EQ(ParseUInt32(u"-1"), 4294967295u);
  EXPECT_EQ(ParseUInt64(u"18446744073709551615"), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(ParseUInt64(u"18446744073709551616"), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(ParseInt64(u"-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(ParseInt64(u"9223372036854775808"), std::numeric_limits<int64_t>::max());
}

TEST(XmlValues, AttributesRoundTrip) {
  CXmlElement element(nullptr, u"E");
  XmlSetInt(element, u"a", -1);
  XmlSetUInt(element, u"b", 4294967295u);
  // The smallest int64_t has no positive counterpart in its type, so formatting it by plain
  // negation would overflow.
  XmlSetInt(element, u"c", std::numeric_limits<int64_t>::min());
  EXPECT_EQ(element.GetAttribute(u"a"), u"-1");
  EXPECT_EQ(element.GetAttribute(u"b"), u"4294967295");
  EXPECT_EQ(XmlGetInt32(element, u"a"), -1);
  EXPECT_EQ(XmlGetUInt32(element, u"b"), 4294967295u);
  EXPECT_EQ(XmlGetInt64(element, u"c"), std::numeric_limits<int64_t>::min());
  // An absent attribute reads as 0, just like one that holds "0".
  EXPECT_EQ(XmlGetInt32(element, u"missing"), 0);
}

}  // namespace
