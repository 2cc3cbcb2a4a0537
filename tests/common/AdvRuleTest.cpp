// One advanced rule: its defaults, every part it reads from and writes to XML, its time fields and its sets.
#include "common/AdvRule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Parse;
using xmltest::SameXml;

// Drives a single rule between its fields and its XML form: FromXml fills the nested parts, ToXml
// writes them, and the tests check either the fields or the serialised text. Text turns an element
// into a string, so comparing two results is sensitive to the order of tags, attributes and
// children. Two literals serve as references, one for an untouched rule and one with all parts
// filled. The start and end of the day in seconds are derived while reading and never written, so
// they are checked apart from the text. Later tests cover short time fields, misplaced tags, and
// what a second read or Init leaves in place.
std::u16string Text(const CXmlElement& element) {
  std::u16string out;
  element.ToString(out, false);
  return out;
}

// The vector follows whatever order GetAll gives. The sets compared through it hold a single item,
// so that order does not matter.
std::vector<std::string> Words(const CStringLib& set) {
  std::vector<std::string> list;
  set.GetAll(list);
  return list;
}

// TR packs nine fields split by '/': the enable flag, the weekdays, three numbers for the start,
// three for the end, and the name. The name is empty here, so the text ends in a slash.
const char16_t kFreshRule[] =
    u"<CAdvRule><TimeRule TR=\"0/31/8/0/0/18/0/0/\"/>"
    u"<IPRule m_nCtrlType=\"0\"><CIPMangager V=\"\"/><CIPSectManager V=\"\"/></IPRule>"
    u"<PORTR><sTcpPortRule m_nCtrlType=\"0\"><CIntManager V=\"\"/><CIntSectManager V=\"\"/></sTcpPortRule>"
    u"<sUdpPortRule m_nCtrlType=\"0\"><CIntManager V=\"\"/><CIntSectManager V=\"\"/></sUdpPortRule></PORTR>"
    u"<AppRule AS=\"0\" AB=\"1033426516727296056\" AI=\"0\">"
    u"<KeyLibRule m_nCtrlType=\"0\"><NoBlockKeyLib><CStringLib V=\"\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"\"/></BlockKeyLib></KeyLibRule>"
    u"<FileDownRule m_nCtrlType=\"0\" m_nFileSize=\"0K\"><NoBlockKeyLib><CStringLib V=\"\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"\"/></BlockKeyLib></FileDownRule>"
    u"<FileUpRule m_nCtrlType=\"0\" m_nFileSize=\"0K\"><NoBlockKeyLib><CStringLib V=\"\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"\"/></BlockKeyLib></FileUpRule>"
    u"<SMailRule><SBox><MailBox m_nCtrlType=\"0\"><NoBlockKeyLib><CStringLib V=\"\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"\"/></BlockKeyLib></MailBox></SBox>"
    u"<RBox><MailBox m_nCtrlType=\"0\"><NoBlockKeyLib><CStringLib V=\"\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"\"/></BlockKeyLib></MailBox></RBox></SMailRule>"
    u"<RMailRule><SBox><MailBox m_nCtrlType=\"0\"><NoBlockKeyLib><CStringLib V=\"\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"\"/></BlockKeyLib></MailBox></SBox>"
    u"<RBox><MailBox m_nCtrlType=\"0\"><NoBlockKeyLib><CStringLib V=\"\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"\"/></BlockKeyLib></MailBox></RBox></RMailRule>"
    u"</AppRule></CAdvRule>";

// Every part set, one item per set so that the written order is fixed.
const char16_t kFullRule[] =
    u"<CAdvRule><TimeRule TR=\"1/96/9/30/15/17/45/5/午休\"/>"
    u"<IPRule m_nCtrlType=\"2\"><CIPMangager V=\"192.168.0.9\"/><CIPSectManager V=\"10.0.0.1/10.0.0.20\"/></IPRule>"
    u"<PORTR><sTcpPortRule m_nCtrlType=\"1\"><CIntManager V=\"80\"/><CIntSectManager V=\"8000/8080\"/></sTcpPortRule>"
    u"<sUdpPortRule m_nCtrlType=\"2\"><CIntManager V=\"53\"/><CIntSectManager V=\"1000/2000\"/></sUdpPortRule>"
    u"</PORTR>"
    u"<AppRule AS=\"5\" AB=\"-2\" AI=\"-9223372036854775808\">"
    u"<KeyLibRule m_nCtrlType=\"1\"><NoBlockKeyLib><CStringLib V=\"新闻\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"game\"/></BlockKeyLib></KeyLibRule>"
    u"<FileDownRule m_nCtrlType=\"2\" m_nFileSize=\"512K\"><NoBlockKeyLib><CStringLib V=\"txt\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"exe\"/></BlockKeyLib></FileDownRule>"
    u"<FileUpRule m_nCtrlType=\"1\" m_nFileSize=\"64K\"><NoBlockKeyLib><CStringLib V=\"doc\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"zip\"/></BlockKeyLib></FileUpRule>"
    u"<SMailRule><SBox><MailBox m_nCtrlType=\"1\"><NoBlockKeyLib><CStringLib V=\"a@b.cn\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"spam\"/></BlockKeyLib></MailBox></SBox>"
    u"<RBox><MailBox m_nCtrlType=\"2\"><NoBlockKeyLib><CStringLib V=\"c@d.cn\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"ads\"/></BlockKeyLib></MailBox></RBox></SMailRule>"
    u"<RMailRule><SBox><MailBox m_nCtrlType=\"2\"><NoBlockKeyLib><CStringLib V=\"e@f.cn\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"x\"/></BlockKeyLib></MailBox></SBox>"
    u"<RBox><MailBox m_nCtrlType=\"1\"><NoBlockKeyLib><CStringLib V=\"g@h.cn\"/></NoBlockKeyLib>"
    u"<BlockKeyLib><CStringLib V=\"y\"/></BlockKeyLib></MailBox></RBox></RMailRule>"
    u"</AppRule></CAdvRule>";

TEST(AdvRule, FreshRuleHasDefaultsAndWritesTheExactForm) {
  CAdvRule rule(nullptr);
  EXPECT_EQ(rule.m_nTimeEnable, 0);
  EXPECT_EQ(rule.m_nWeekdays, 31);
  EXPECT_EQ(rule.m_nStartHour, 8);
  EXPECT_EQ(rule.m_nEndHour, 18);
  // The day window is still 0 although the hours are 8 and 18: construction does not compute it,
  // only a read does.
  EXPECT_EQ(rule.m_nStartOfDay, 0);
  EXPECT_EQ(rule.m_nEndOfDay, 0);
  // The same number stands in kFreshRule in decimal, as 1033426516727296056.
  EXPECT_EQ(rule.m_nAB, 0x0E5777F10EFFF038);
  EXPECT_EQ(rule.m_nAS, 0);
  EXPECT_TRUE(rule.m_strName.empty());
  EXPECT_EQ(rule.m_fileDown.m_nFileSize, 0);

  const auto written = rule.ToXml();
  ASSERT_NE(written, nullptr);
  // Tags, attributes and children in the writer's order.
  EXPECT_EQ(ToUtf8(Text(*written)), ToUtf8(kFreshRule));
}

TEST(AdvRule, ReadsEveryPartOfTheFixtureAndWritesItBack) {
  const auto fixture = Parse(kFullRule);
  CAdvRule rule(nullptr);
  ASSERT_TRUE(rule.FromXml(fixture.get()));

  // The rule keeps its name in the ANSI code page while the XML is UTF-16, so the expected text
  // goes through the same conversion.
  EXPECT_EQ(rule.m_strName, ToAnsi(u"午休"));
  EXPECT_EQ(rule.m_nTimeEnable, 1);
  // The fixture's values differ from the defaults (96 against 31, 9 against 8), so a field that
  // was not read would show.
  EXPECT_EQ(rule.m_nWeekdays, 96);
  EXPECT_EQ(rule.m_nStartHour, 9);
  EXPECT_EQ(rule.m_nStartMinute, 30);
  EXPECT_EQ(rule.m_nStartSecond, 15);
  EXPECT_EQ(rule.m_nEndHour, 17);
  EXPECT_EQ(rule.m_nEndMinute, 45);
  EXPECT_EQ(rule.m_nEndSecond, 5);
  // Computed from the three start fields: 9 hours 30 minutes is 570 minutes or 34200 seconds, plus
  // 15 gives 34215. The end comes to 63905 in the same way.
  EXPECT_EQ(rule.m_nStartOfDay, (9 * 60 + 30) * 60 + 15);
  EXPECT_EQ(rule.m_nEndOfDay, (17 * 60 + 45) * 60 + 5);

  EXPECT_EQ(rule.m_ipRule.m_nCtrlType, 2);
  EXPECT_TRUE(rule.m_ipRule.addresses.Contains(*ParseIp("192.168.0.9")));
  // A range is written as "first/last"; this check and the port ones below ask only for the first
  // value.
  EXPECT_TRUE(rule.m_ipRule.ranges.Contains(*ParseIp("10.0.0.1")));
  EXPECT_EQ(rule.m_tcpRule.m_nCtrlType, 1);
  EXPECT_TRUE(rule.m_tcpRule.ports.Contains(80));
  EXPECT_TRUE(rule.m_tcpRule.ranges.Contains(8000));
  EXPECT_EQ(rule.m_udpRule.m_nCtrlType, 2);
  EXPECT_TRUE(rule.m_udpRule.ports.Contains(53));
  EXPECT_TRUE(rule.m_udpRule.ranges.Contains(1000));

  EXPECT_EQ(rule.m_nAS, 5);
  EXPECT_EQ(rule.m_nAB, -2);
  // The digits without the sign are one more than INT64_MAX, so this value checks that the lowest
  // 64-bit number is read without being clipped or overflowing.
  EXPECT_EQ(rule.m_nAI, INT64_MIN);
  EXPECT_EQ(rule.m_keyRule.m_nCtrlType, 1);
  EXPECT_EQ(Words(rule.m_keyRule.allow), std::vector<std::string>{ToAnsi(u"新闻")});
  EXPECT_EQ(Words(rule.m_keyRule.block), std::vector<std::string>{"game"});
  EXPECT_EQ(rule.m_fileDown.m_nCtrlType, 2);
  // The file size is a number with a K suffix in the XML, "512K", and the field holds just 512;
  // the writer puts the K back.
  EXPECT_EQ(rule.m_fileDown.m_nFileSize, 512);
  EXPECT_EQ(Words(rule.m_fileDown.block), std::vector<std::string>{"exe"});
  EXPECT_EQ(rule.m_fileUp.m_nFileSize, 64);
  EXPECT_EQ(Words(rule.m_fileUp.allow), std::vector<std::string>{"doc"});
  // The four mailboxes have modes 1, 2, 2, 1 and different words, so mixing up the send and
  // receive rules, or the two boxes inside one, would show.
  EXPECT_EQ(rule.m_sendMail.sBox.m_nCtrlType, 1);
  EXPECT_EQ(Words(rule.m_sendMail.sBox.allow), std::vector<std::string>{"a@b.cn"});
  EXPECT_EQ(rule.m_sendMail.rBox.m_nCtrlType, 2);
  EXPECT_EQ(Words(rule.m_sendMail.rBox.block), std::vector<std::string>{"ads"});
  EXPECT_EQ(rule.m_recvMail.sBox.m_nCtrlType, 2);
  EXPECT_EQ(Words(rule.m_recvMail.rBox.allow), std::vector<std::string>{"g@h.cn"});

  const auto written = rule.ToXml();
  // The text comparison also covers what has no check of its own above, such as the upload mode
  // and the receive rule's rBox mode.
  EXPECT_EQ(Text(*written), Text(*fixture));
}

TEST(AdvRule, WrittenRuleReadsBackEqual) {
  CAdvRule original(nullptr);
  ASSERT_TRUE(original.FromXml(Parse(kFullRule).get()));
  CAdvRule copy(nullptr);
  ASSERT_TRUE(copy.FromXml(original.ToXml().get()));
  EXPECT_EQ(Text(*copy.ToXml()), Text(*original.ToXml()));
  // The day window is not part of the XML, so equal text says nothing about it and it needs its
  // own check.
  EXPECT_EQ(copy.m_nStartOfDay, original.m_nStartOfDay);

  // The defaults gain their computed day window.
  CAdvRule fresh(nullptr);
  CAdvRule read(nullptr);
  ASSERT_TRUE(read.FromXml(fresh.ToXml().get()));
  // Reading computes the window from the default hours: 8 * 3600 = 28800 and 18 * 3600 = 64800,
  // where the fresh rule had 0 for both.
  EXPECT_EQ(read.m_nStartOfDay, 28800);
  EXPECT_EQ(read.m_nEndOfDay, 64800);
  // Gaining the window changes nothing in the output, so a rule can be read and written again
  // without drifting.
  EXPECT_EQ(ToUtf8(Text(*read.ToXml())), ToUtf8(kFreshRule));
}

TEST(AdvRule, TimeRuleNeedsNineFields) {
  // One row holds a TR text with the weekdays and name expected after reading it.
  struct Case {
    const char16_t* tr;
    int weekdays;
    const char* name;
  };
  // The third row splits into ten pieces: the first eight are read as usual, "a" is dropped and
  // "b" becomes the name. The fourth shows that one bad number does not stop the later fields from
  // being read.
  const Case cases[] = {
      {u"1/2/3/4/5/6/7/8", 31, "keep"},  // eight fields: nothing read
      {u"", 31, "keep"},                 // empty
      {u"1/2/3/4/5/6/7/8/a/b", 2, "b"},  // a name with '/' keeps its last piece
      {u"1/x/3/4/5/6/7/8/n", 0, "n"},    // not a number reads as 0
  };
  for (const Case& c : cases) {
    CAdvRule rule(nullptr);
    // A name set beforehand tells a field left alone from one that was read as empty.
    rule.m_strName = "keep";
    const auto element = Parse(u"<CAdvRule><TimeRule TR=\"" + std::u16string(c.tr) + u"\"/></CAdvRule>");
    // A short or empty TR does not make the read fail; the rule is accepted and keeps its earlier
    // time fields.
    ASSERT_TRUE(rule.FromXml(element.get()));
    EXPECT_EQ(rule.m_nWeekdays, c.weekdays) << ToUtf8(c.tr);
    EXPECT_EQ(rule.m_strName, c.name) << ToUtf8(c.tr);
    // The day window is computed whether or not the text was read.
    EXPECT_EQ(rule.m_nStartOfDay, (rule.m_nStartHour * 60 + rule.m_nStartMinute) * 60 + rule.m_nStartSecond);
  }

  CAdvRule slashed(nullptr);
  // The writer does not escape the slash, so the text has ten pieces when read back and only the
  // last part of the name remains.
  slashed.m_strName = "a/b";
  CAdvRule read(nullptr);
  ASSERT_TRUE(read.FromXml(slashed.ToXml().get()));
  EXPECT_EQ(read.m_strName, "b");
}

TEST(AdvRule, ReadsTagsIgnoringCaseAndOnlyWhereTheyBelong) {
  CAdvRule rule(nullptr);
  // One extra letter in the root tag is enough for refusal, and its TimeRule is not read: the
  // enable flag stays 0.
  EXPECT_FALSE(rule.FromXml(Parse(u"<CAdvRules><TimeRule TR=\"1/1/1/1/1/1/1/1/x\"/></CAdvRules>").get()));
  EXPECT_FALSE(rule.FromXml(nullptr));
  EXPECT_EQ(rule.m_nTimeEnable, 0);

  // The UDP rule here sits directly under the root instead of inside PORTR, and NotMailBox stands
  // where MailBox belongs. Both carry mode 2, so reading either by mistake would show below.
  const auto element = Parse(
      u"<cadvrule><timerule TR=\"1/1/1/1/1/1/1/1/x\"/>"
      u"<sUdpPortRule m_nCtrlType=\"2\"><CIntManager V=\"53\"/></sUdpPortRule>"
      u"<PORTR m_nCtrlType=\"2\"/>"
      u"<AppRule><SMailRule><SBox><NotMailBox m_nCtrlType=\"2\"/></SBox></SMailRule></AppRule>"
      u"<Unknown/></cadvrule>");
  // Misplaced and unknown children are passed over, and the read still succeeds.
  ASSERT_TRUE(rule.FromXml(element.get()));
  EXPECT_EQ(rule.m_strName, "x");
  EXPECT_EQ(rule.m_udpRule.m_nCtrlType, 0);
  EXPECT_EQ(rule.m_udpRule.ports.Count(), 0u);
  EXPECT_EQ(rule.m_tcpRule.m_nCtrlType, 2);  // PORTR's own mode is the TCP mode
  EXPECT_EQ(rule.m_sendMail.sBox.m_nCtrlType, 0);
  // AppRule without masks reads them as 0.
  EXPECT_EQ(rule.m_nAB, 0);

  // PORTR as written (no mode of its own) sets the TCP mode to 0 before its children.
  rule.m_tcpRule.m_nCtrlType = 1;
  ASSERT_TRUE(rule.FromXml(Parse(u"<CAdvRule><PORTR/></CAdvRule>").get()));
  EXPECT_EQ(rule.m_tcpRule.m_nCtrlType, 0);
}

TEST(AdvRule, ReadingReplacesPortsAndAddsRanges) {
  CAdvRule rule(nullptr);
  // One old port and one old range are planted, because the two kinds of set behave differently on
  // a read.
  rule.m_tcpRule.ports.Add(21);
  rule.m_tcpRule.ranges.Add(1, 2);
  ASSERT_TRUE(rule.FromXml(Parse(u"<CAdvRule><PORTR><sTcpPortRule m_nCtrlType=\"1\"><CIntManager V=\"80\"/>"
                                 u"<CIntSectManager V=\"5/6\"/></sTcpPortRule></PORTR></CAdvRule>")
                               .get()));
  EXPECT_FALSE(rule.m_tcpRule.ports.Contains(21));
  EXPECT_TRUE(rule.m_tcpRule.ports.Contains(80));
  // The old range 1/2 is still there beside the new 5/6. Reading twice into one rule therefore
  // gathers ranges, and an exact copy needs a rule whose ranges are empty.
  EXPECT_TRUE(rule.m_tcpRule.ranges.Contains(1));
  EXPECT_TRUE(rule.m_tcpRule.ranges.Contains(5));
}

TEST(AdvRule, InitRestoresDefaultsButKeepsTheSets) {
  CAdvRule rule(nullptr);
  ASSERT_TRUE(rule.FromXml(Parse(kFullRule).get()));
  // All parts are filled before this call, so what is back at its default afterwards was reset by
  // Init.
  rule.Init(nullptr);
  EXPECT_TRUE(rule.m_strName.empty());
  EXPECT_EQ(rule.m_nWeekdays, 31);
  EXPECT_EQ(rule.m_nAB, 0x0E5777F10EFFF038);
  EXPECT_EQ(rule.m_fileDown.m_nFileSize, 0);
  // The reset reaches down to the mode of a nested mailbox, not just the rule's own fields.
  EXPECT_EQ(rule.m_recvMail.rBox.m_nCtrlType, 0);
  // Ports and words outlive Init, so calling it does not give a blank rule; a caller who needs one
  // has to empty the sets too or build a new rule.
  EXPECT_TRUE(rule.m_tcpRule.ports.Contains(80));
  EXPECT_EQ(Words(rule.m_keyRule.block), std::vector<std::string>{"game"});
}

}  // namespace
