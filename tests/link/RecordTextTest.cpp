// The record texts: the "tp" decoder, time, action, service and protocol names, file sizes, the body keys of
// each kind and the alarm line.
#include "link/RecordText.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "common/TextHelpers.h"

namespace {

// Checks how received records become display text: the "tp" field, the header's time, flags and
// addresses, and the body keys of each record kind. The helper builds the header that most tests
// share, with service 10 and a fixed time, and spreads the flag word over four bytes from the
// lowest up. DecodeRecordBody combines the parts: it passes "tp" to ParseTpField together with the
// header and files the other keys by kind. The fast formatters are compared with the standard
// calendar, snprintf and inet_ntop over a wide range of values.
PacketHeader Header(uint32_t service = 10, uint32_t flags = 0, uint64_t time = 127855960462330000ull) {
  PacketHeader header;
  header.m_dwService = service;
  header.m_dwIp = *ParseIp("192.168.1.20");
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::memcpy(header.m_Mac, mac, 6);
  for (int i = 0; i < 4; ++i) header.m_Flags[i] = static_cast<uint8_t>(flags >> (8 * i));
  header.m_Time = time;
  return header;
}

// The eight fields are host, two MACs, two IPs, protocol number and two ports. Service, time, ip,
// mac and action come from the header, so they are filled although "tp" does not contain them.
TEST(ParseTpField, DecodesTheEightFieldsWithTheHeader) {
  struct Case {
    const char* tp;
    bool decoded;
  };
  const Case cases[] = {
      {"pc1/00:11:22:33:44:55/66:77:88:99:AA:BB/10.0.0.1/10.0.0.2/6/1025/80", true},
      {"/pc1/00:11:22:33:44:55/66:77:88:99:AA:BB/10.0.0.1/10.0.0.2/6/1025/80", true},       // leading '/'
      {"pc1/00:11:22:33:44:55/66:77:88:99:AA:BB/10.0.0.1/10.0.0.2/6/1025/80/extra", true},  // ninth ignored
  };
  for (const Case& c : cases) {
    DecodedRecord record;
    ASSERT_TRUE(ParseTpField(Header(), c.tp, record)) << c.tp;
    EXPECT_EQ(record.host, u"pc1");
    EXPECT_EQ(record.srcMac, u"00:11:22:33:44:55");
    EXPECT_EQ(record.dstMac, u"66:77:88:99:AA:BB");
    EXPECT_EQ(record.srcIp, u"10.0.0.1");
    EXPECT_EQ(record.dstIp, u"10.0.0.2");
    EXPECT_EQ(record.protocol, u"TCP");
    EXPECT_EQ(record.srcPort, u"1025");
    EXPECT_EQ(record.dstPort, u"80");
    EXPECT_EQ(record.service, u"浏览网页");
    EXPECT_EQ(record.time, u"2006-02-28 10:27:26");
    EXPECT_EQ(record.ip, u"192.168.1.20");
    EXPECT_EQ(record.mac, u"00:1A:2B:3C:4D:5E");
    EXPECT_EQ(record.action, u"备份|放行");
  }
}

TEST(ParseTpField, FewerThanEightFieldsTouchNothing) {
  for (const char* tp : {"pc1/a/b/10.0.0.1/10.0.0.2/6/1025", "/pc1/a/b/10.0.0.1/10.0.0.2/6/1025", "", "/"}) {
    DecodedRecord record;
    // A refused field must leave the record as it was, so the field count has to be checked before
    // anything is written.
    record.host = u"kept";
    EXPECT_FALSE(ParseTpField(Header(), tp, record)) << tp;
    EXPECT_EQ(record.host, u"kept");
    EXPECT_TRUE(record.time.empty());
  }
  // Empty fields count.
  DecodedRecord record;
  EXPECT_TRUE(ParseTpField(Header(), "a///////", record));  // eight fields, seven of them empty
  // Seven slashes separate eight fields, but the first slash is dropped before counting, which
  // leaves seven. The next case has one slash more and reaches eight.
  EXPECT_FALSE(ParseTpField(Header(), "///////", record));  // the leading '/' is skipped: seven
  EXPECT_TRUE(ParseTpField(Header(), "////////", record));
}

TEST(ParseTpField, ProtocolNamesAndUnknownNumbers) {
  const std::pair<const char*, std::u16string> cases[] = {{"1", u"ICMP"}, {"2", u"IGMP"},    {"6", u"TCP"},
                                                          {"17", u"UDP"}, {"99", u"before"}, {"x", u"before"}};
  for (const auto& [number, name] : cases) {
    DecodedRecord record;
    // A number without a name leaves the previous text in place; it is neither cleared nor shown
    // as a number.
    record.protocol = u"before";
    ASSERT_TRUE(ParseTpField(Header(), std::string("h/a/b/c/d/") + number + "/1/2", record));
    EXPECT_EQ(record.protocol, name) << number;
  }
}

// Bit 0 selects 阻断 (blocked) instead of 放行 (passed), and bit 3 adds 报警 (alarm). The cases set them
// in different bytes: 0x000001 blocks through byte 0, 0x000800 alarms through byte 1, and 0x090000
// does both through byte 2.
TEST(RecordText, ActionFromTheFlagBytes) {
  const std::pair<uint32_t, std::u16string> cases[] = {
      {0x000000, u"备份|放行"}, {0x090000, u"备份|阻断|报警"},                              // bytes 00 00 09
      {0x000001, u"备份|阻断"}, {0x000800, u"备份|放行|报警"}, {0x09000000, u"备份|放行"},  // byte 3 is not read
      {0x060000, u"备份|放行"},                                                             // other bits are not read
  };
  for (const auto& [flags, text] : cases) {
    const PacketHeader header = Header(10, flags);
    EXPECT_EQ(RecordActionText(header.m_Flags), text) << std::hex << flags;
  }
}

TEST(RecordText, TimeIsTheStoredCalendarWithoutAZoneShift) {
  // The environment's zone must not matter: the FILETIME is already local.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  EXPECT_EQ(FormatRecordTime(127855960462330000ull), u"2006-02-28 10:27:26");
  unsetenv("TZ");
  tzset();
  EXPECT_EQ(FormatRecordTime(0), u"1601-01-01 00:00:00");
  // Exactly 400 Gregorian years after 1601: 146,097 days × 86,400 seconds × 10,000,000 ticks.
  EXPECT_EQ(FormatRecordTime(126227808000000000ull), u"2001-01-01 00:00:00");
  EXPECT_EQ(FormatRecordTime(125962560000000000ull), u"2000-02-29 00:00:00");  // leap day
  // The largest value still gives calendar fields (no out-of-range year).
  EXPECT_EQ(FormatRecordTime(UINT64_MAX).substr(0, 6), u"60056-");
}

std::u16string Wide(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

// The record time through the standard calendar and the C library's formatting.
std::u16string TimeByCalendar(uint64_t fileTime) {
  using namespace std::chrono;
  // A FILETIME counts units of 100 ns, and the division drops the fraction: a record's time is cut
  // to the second, not rounded.
  const uint64_t seconds = fileTime / 10'000'000;
  const sys_days day = sys_days(year(1601) / January / 1) + days(static_cast<int64_t>(seconds / 86400));
  const year_month_day date(day);
  const uint64_t second = seconds % 86400;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<unsigned>(second / 3600), static_cast<unsigned>(second / 60 % 60),
                static_cast<unsigned>(second % 60));
  return Wide(text);
}

// FILETIME of a calendar second; negative before 1601.
int64_t FileTimeOf(std::chrono::sys_days day, int64_t second) {
  using namespace std::chrono;
  // Days are counted from 1601, where FILETIME starts, and not from the 1970 epoch of sys_days.
  // The second may lie outside the day, so -1 means the last second of the day before.
  const int64_t fromEpoch = (day - sys_days(year(1601) / January / 1)).count();
  return (fromEpoch * 86400 + second) * 10'000'000;
}

TEST(RecordText, TableFormattersMatchTheLibraryFormatting) {
  // MAC and IPv4 texts with every byte value at every position, all zero and all ones.
  for (int b = 0; b < 256; ++b) {
    uint8_t mac[6];
    // The sum wraps at 256, so while b runs from 0 to 255 each of the six positions takes every
    // byte value, and the six bytes of one address differ from each other.
    for (int k = 0; k < 6; ++k) mac[k] = static_cast<uint8_t>(b + 37 * k);
    char expected[18];
    std::snprintf(expected, sizeof expected, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    // The old text is longer than a MAC, so a formatter that appends or forgets to shorten the
    // string would fail.
    std::u16string wide = u"longer text that was there before";
    MacToString(mac, wide);
    EXPECT_EQ(wide, Wide(expected)) << b;
    std::string narrow;
    MacToStdString(mac, narrow);
    EXPECT_EQ(narrow, expected);

    // Addresses are in network order, as inet_ntop expects them. The values repeat one byte in all
    // four places, move it alone from place to place, and mix different bytes, which covers one,
    // two and three digits in each part.
    for (uint32_t ip : {static_cast<uint32_t>(b) * 0x01010101u, static_cast<uint32_t>(b) << (8 * (b % 4)),
                        static_cast<uint32_t>(b) * 0x00010203u + 0x04000000u, 0u, 0xFFFFFFFFu}) {
      in_addr address{};
      address.s_addr = ip;
      char dotted[INET_ADDRSTRLEN];
      ASSERT_TRUE(inet_ntop(AF_INET, &address, dotted, sizeof dotted));
      EXPECT_EQ(IpToString(ip), dotted);
      EXPECT_EQ(IpToWide(ip), Wide(dotted));
    }
  }

  // Times on either side of every month's end from 1601 to 2400 (leap years, 1700/1800/1900/2100 not), with
  // parts of a second, back and forth so that no day's text is kept for the wrong day.
  using namespace std::chrono;
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(29);
  for (int y = 1601; y <= 2400; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const sys_days first = sys_days(year(y) / month(m) / 1);
      const int64_t fraction = static_cast<int64_t>(random() % 10'000'000);
      // For each month: its first second, the last tick before it, 11:59:59, the end of its first
      // day, and the start of the day before. The jumps between two days would expose a formatter
      // that reuses the date text of the previous call.
      for (const int64_t t : {FileTimeOf(first, 0), FileTimeOf(first, -1) + 9'999'999, FileTimeOf(first, 43199),
                              FileTimeOf(first, 86399) + fraction, FileTimeOf(first, -86400)}) {
        // Only January 1601 gets here with negative values: one tick before its start is -1, which
        // an unsigned FILETIME cannot hold.
        if (t < 0) continue;
        const auto fileTime = static_cast<uint64_t>(t);
        ASSERT_EQ(FormatRecordTime(fileTime), TimeByCalendar(fileTime)) << fileTime;
      }
    }
  }
  // The range ends with the year 9999. The reference could not follow the formatter to its
  // maximum, since a chrono year stops at 32767.
  std::uniform_int_distribution<uint64_t> anyTime(0, FileTimeOf(sys_days(year(9999) / December / 31), 86399));
  for (int i = 0; i < 10000; ++i) {
    const uint64_t t = anyTime(random);
    ASSERT_EQ(FormatRecordTime(t), TimeByCalendar(t)) << t;
  }
}

TEST(RecordText, ServiceShortNames) {
  EXPECT_EQ(ServiceShortName(142), u"msn send file");
  EXPECT_EQ(ServiceShortName(146), u"msn send file");
  EXPECT_EQ(ServiceShortName(306), u"QQ游戏");
  // A number without an entry gives this fixed text and not an empty string.
  EXPECT_EQ(ServiceShortName(999), u"UnKnow");
  EXPECT_EQ(ServiceShortName(93), u"eDonkey(eMule)协议p2p工具,电驴,电骡");
}

TEST(RecordText, FileSizes) {
  // From 1024 on, sizes are whole kilobytes rounded down, so 5000 gives 4K, and there is no larger
  // unit. Leading digits are enough, so "12kb" counts as 12 bytes. Zero, negative and non-numeric
  // values give no text at all.
  const std::pair<const char*, std::u16string> cases[] = {
      {"0", u""},      {"1023", u"1023 B"}, {"1024", u"1K"},
      {"5000", u"4K"}, {"abc", u""},        {"", u""},
      {"-5", u""},     {"12kb", u"12 B"},   {"8589934592", u"8388608K"},  // beyond 32 bits
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FileSizeText(value), text) << value;
}

const char* kTp = "host/00:11:22:33:44:55/66:77:88:99:AA:BB/10.0.0.1/10.0.0.2/17/5000/53";

TEST(DecodeRecordBody, KeysPerKindIgnoringCaseLaterOverwrites) {
  RecordTexts web;
  ASSERT_TRUE(DecodeRecordBody(kRecordWeb, Header(),
                               {{"TP", kTp},
                                {"webhost", "a"},
                                {"URL", "/x"},
                                {"wcon", "one"},
                                {"telcmd", "two"},
                                {"refer", "http://r"},
                                {"mfrom", "ignored"}},
                               web));
  EXPECT_TRUE(web.hasTp);
  EXPECT_EQ(web.decoded.protocol, u"UDP");
  EXPECT_EQ(web.body[BodyText::Host], u"a");
  EXPECT_EQ(web.body[BodyText::Address], u"/x");
  // "wcon" and "telcmd" fill the same slot, so the one that comes later in the list wins.
  EXPECT_EQ(web.body[BodyText::Content], u"two");
  EXPECT_EQ(web.body[BodyText::Refer], u"http://r");
  // "mfrom" is a key of mail records; for a web record it is skipped without an error.
  EXPECT_TRUE(web.body[BodyText::From].empty());

  // A bad "tp" anywhere drops the record.
  RecordTexts dropped;
  EXPECT_FALSE(DecodeRecordBody(kRecordWeb, Header(), {{"url", "x"}, {"tp", "a/b/c"}}, dropped));
  // No "tp": decoded, but it names no machine.
  RecordTexts noTp;
  EXPECT_TRUE(DecodeRecordBody(kRecordMail, Header(), {{"mfrom", "\xC4\xE3"}}, noTp));  // CP936 "你"
  EXPECT_FALSE(noTp.hasTp);
  EXPECT_EQ(noTp.body[BodyText::From], u"你");
}

TEST(DecodeRecordBody, FileNameCommandAndSize) {
  RecordTexts joined;
  DecodeRecordBody(kRecordFile, Header(), {{"tp", kTp}, {"fname", "a.txt"}, {"fcmd", "STOR"}, {"fsize", "2048"}},
                   joined);
  // "fcmd" is added to the file name after a space, while "fname" replaces the whole text. The
  // order of the keys therefore matters: with the name last, as in the next case, the command is
  // lost.
  EXPECT_EQ(joined.body[BodyText::FileName], u"a.txt STOR");
  EXPECT_EQ(joined.body[BodyText::FileSize], u"2K");
  RecordTexts nameLast;
  DecodeRecordBody(kRecordFile, Header(), {{"fcmd", "STOR"}, {"fname", "a.txt"}}, nameLast);
  EXPECT_EQ(nameLast.body[BodyText::FileName], u"a.txt");
}

// Both "op" and "tp" write the action text, so the later one wins. Flag bit 0 is set so that the
// text from "tp" is 备份|阻断 and differs from that of a header without flags.
TEST(DecodeRecordBody, GameOperationAndTpShareTheAction) {
  RecordTexts opLast;
  DecodeRecordBody(kRecordGame, Header(10, 1), {{"tp", kTp}, {"op", "login"}}, opLast);
  EXPECT_EQ(opLast.decoded.action, u"login");
  RecordTexts tpLast;
  DecodeRecordBody(kRecordGame, Header(10, 1), {{"op", "login"}, {"tp", kTp}}, tpLast);
  EXPECT_EQ(tpLast.decoded.action, u"备份|阻断");
  // "op" is a game key only.
  RecordTexts web;
  DecodeRecordBody(kRecordWeb, Header(10, 1), {{"tp", kTp}, {"op", "login"}}, web);
  EXPECT_EQ(web.decoded.action, u"备份|阻断");
}

// Services 205 and 206 leave out the machine's ip and mac. The info is always followed by a space,
// so without info the line ends in two. Unlike the body keys of a record, the first "winfo" counts
// and later ones are ignored.
TEST(FormatAlarmLine, ShortForServices205And206AndTheFirstInfo) {
  EXPECT_EQ(FormatAlarmLine(Header(205), {{"winfo", "disk full"}}), u"2006-02-28 10:27:26 disk full ");
  EXPECT_EQ(FormatAlarmLine(Header(206), {}), u"2006-02-28 10:27:26  ");
  EXPECT_EQ(FormatAlarmLine(Header(10), {{"WINFO", "first"}, {"winfo", "second"}}),
            u"2006-02-28 10:27:26 192.168.1.20[00:1A:2B:3C:4D:5E] first ");
}

}  // namespace
