// Field adders, readers and the body text they make.
#include <gtest/gtest.h>

#include <climits>

#include "common/XMLparse/XmlElement.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

using namespace std::string_literals;

// Each adder appends one key and value pair to the list, so the expected list also fixes the order
// of the calls.
TEST(FieldListTest, AddersFormatEachKindOfValue) {
  FieldList list;
  AddStringField("s", "text", list);
  AddCStringField("c", "c-text", list);
  // A null pointer still adds its field, with an empty value, and the key stays present.
  AddCStringField("null", nullptr, list);
  AddIntField("neg", -5, list);
  // The smallest value has no positive counterpart in its type, so formatting that negates first
  // would overflow here.
  AddIntField("min", INT32_MIN, list);
  AddInt64Field("big", INT64_MIN, list);
  AddInt64Field("mask", 0x7FFFFFFFFFFFFFFF, list);
  // The first octet is the lowest byte: 0x0100A8C0 holds C0, A8, 00, 01 from the low end, which
  // reads 192.168.0.1.
  AddIpField("ip", 0x0100A8C0, list);
  AddWideField("wide", u"机器A", list);
  // Wide text is stored as GBK, two bytes for each of the two Chinese characters. The "A" is a
  // literal of its own because the escape \xF7 would otherwise take it in as another hex digit.
  const FieldList expected{{"s", "text"},
                           {"c", "c-text"},
                           {"null", ""},
                           {"neg", "-5"},
                           {"min", "-2147483648"},
                           {"big", "-9223372036854775808"},
                           {"mask", "9223372036854775807"},
                           {"ip", "192.168.0.1"},
                           {"wide",
                            "\xBB\xFA\xC6\xF7"
                            "A"}};
  EXPECT_EQ(list, expected);
}

// Unlike the wide field, XML text goes in as UTF-8. The key "xml" comes from the adder, not from
// the caller.
TEST(FieldListTest, XmlFieldIsOneLineOfUtf8ThatReadsBack) {
  CXmlElement element(nullptr, u"CS");
  element.SetAttribute(u"CV", u"网页/论坛");
  element.AddChild(std::make_unique<CXmlElement>(nullptr, u"Child"));
  FieldList list;
  AddXmlField(element, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].key, "xml");
  // The element has a child, so output indented over several lines would show up here.
  EXPECT_EQ(list[0].value.find_first_of("\r\n"), std::string::npos);
  const auto back = XmlParseBytes(list[0].value.data(), list[0].value.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->IsTag(u"CS"));
  EXPECT_EQ(back->GetAttribute(u"CV"), u"网页/论坛");
  EXPECT_EQ(back->Children().size(), 1u);
}

// The list holds "IP" before "ip" and "gname" before "GName". Each pair is one key to the readers,
// and the later entry gives the value.
TEST(FieldListTest, ReadersIgnoreCaseAndTakeTheLastDuplicate) {
  const FieldList list{{"IP", "1.1.1.1"}, {"Mac", "00:11:22:33:44:55"}, {"HOST", "pc"},     {"gid", "3"},
                       {"ip", "2.2.2.2"}, {"gname", "first"},           {"GName", "second"}};
  std::string ip, mac, host, gid, gname;
  EXPECT_TRUE(GetIpMacGidHost(ip, mac, host, gid, list));
  EXPECT_EQ(ip, "2.2.2.2");
  EXPECT_EQ(mac, "00:11:22:33:44:55");
  EXPECT_EQ(host, "pc");
  EXPECT_EQ(gid, "3");
  EXPECT_TRUE(GetGnameGid(gname, gid, list));
  EXPECT_EQ(gname, "second");
  ASSERT_NE(FindField("iP", list), nullptr);
  // The whole key has to match: "ip" is in the list, but it is only the beginning of "ipx".
  EXPECT_EQ(FindField("ipx", list), nullptr);
}

// A reader that takes several values succeeds only when every one of them is there and not empty.
TEST(FieldListTest, ReadersFailOnMissingOrEmptyValues) {
  std::string ip = "old", mac, host, gid, gname;
  EXPECT_FALSE(GetIpMacGidHost(ip, mac, host, gid, {{"ip", "1.1.1.1"}, {"mac", "m"}, {"host", "h"}}));
  EXPECT_TRUE(gid.empty());
  // The last duplicate decides even when it is empty. The reader does not fall back to the earlier
  // "4".
  EXPECT_FALSE(GetGid(gid, {{"gid", "4"}, {"GID", ""}}));
  EXPECT_FALSE(GetGnameGid(gname, gid, {{"gid", "4"}}));
  EXPECT_TRUE(GetGid(gid, {{"gid", "4"}}));
  EXPECT_EQ(gid, "4");
}

// Only the first colon of a field parts key from value, so "v:a:b:c" reads back as key "v" and
// value "a:b:c". The empty value must also come back as a field.
TEST(FieldListTest, ValuesWithColonsSurviveAPacket) {
  FieldList list;
  AddStringField("v", "a:b:c", list);
  AddStringField("empty", "", list);
  AddStringField("url", "http://host:8080/x", list);
  CRequestComposer composer;
  std::string packet;
  ASSERT_GT(composer.PackMessage(list, packet, 4930), 0u);
  const auto decoded = Decode(packet);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->fields, list);
}

TEST(FieldListTest, SerializeFieldsReplacesItsOutput) {
  std::string out = "old";
  // An empty list must still clear what the output held before.
  SerializeFields({}, out);
  EXPECT_EQ(out, "");
  SerializeFields({{"a", "1"}, {"b", ""}}, out);
  // Each field is key, colon, value and a closing NUL, also when the value is empty. The s suffix
  // keeps the inner NULs, which a plain C string comparison would stop at.
  EXPECT_EQ(out, "a:1\0b:\0"s);
}

#ifdef NDEBUG
// With NDEBUG the adders drop the characters and keep the field. The key loses both its colon and
// its NUL, since either would end it early in the body.
TEST(FieldListTest, AddersStripWhatTheBodyCannotCarry) {
  FieldList list;
  AddStringField("k:e\0y"s, "va\0lue"s, list);
  AddWideField("w", u"a\0b"s, list);
  EXPECT_EQ(list, (FieldList{{"key", "value"}, {"w", "ab"}}));
}
#else
TEST(FieldListDeathTest, AddersRefuseWhatTheBodyCannotCarry) {
  // This style starts the test program anew for each death check instead of going on in a forked
  // copy, which matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FieldList list;
  EXPECT_DEATH(AddStringField("k:ey", "value", list), "no ':'");
  EXPECT_DEATH(AddStringField("key\0"s, "value", list), "no ':'");
  EXPECT_DEATH(AddStringField("key", "va\0lue"s, list), "no NUL");
  EXPECT_DEATH(AddWideField("w", u"a\0b"s, list), "no NUL");
}
#endif

}  // namespace
