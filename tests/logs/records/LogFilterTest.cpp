// The record filter: the matchers on the header alone, the texts of a row, the keyword test, the row store
// with its page share and the drop at the cap.
#include <gtest/gtest.h>

#include <cstring>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "link/RecordText.h"
#include "logs/records/LogFilter.h"
#include "tests/logs/StoredLogs.h"

namespace {

// These tests feed hand-built headers and rows to CLogFilter and check what it lets through. A
// Condition sets the service mask, the kind of query and the chosen machines; a filter built from
// it judges headers with MatchRecord or MatchAlarmRecord and finished rows with MatchKeywords. The
// last two tests use the filter as a row store, where keys, pages and the reading flag depend on
// the order of the calls. Mask bits are written by number, and the same bit means different things
// to the record, alarm and protocol checks.
constexpr uint64_t Bit(int bit) { return uint64_t{1} << bit; }
// The two bits taken out are switches and not services: one would refuse records that are not
// flagged as blocked, the other would lift the choice of machines.
constexpr uint64_t kAllServices = ~(Bit(CLogFilter::kOnlyBlockedBit) | Bit(CLogFilter::kAllMachinesBit));

// This address is in none of the conditions, so a record carrying it passes only when something
// other than the address lets it.
const uint32_t kOther = *ParseIp("192.168.1.99");
const uint8_t kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

// The defaults lie inside what Condition selects, with the chosen address and a time in the middle
// of the range. A test then changes just the field it is about.
PacketHeader Header(uint32_t service, uint32_t type = kRecordWeb) {
  PacketHeader header;
  header.m_dwMagic = kPacketMagic;
  header.m_dwType = type;
  header.m_dwService = service;
  header.m_dwIp = stored::kMachine;
  std::memcpy(header.m_Mac, kMac, 6);
  header.m_Time = stored::kNoon;
  return header;
}

void SetAccount(PacketHeader& header, std::string_view account) {
  // The field is cleared first, so a shorter name leaves nothing of a longer one behind. Names are
  // cut at eight bytes, and one that fills the field has no terminator.
  std::memset(header.m_szAccount, 0, 8);
  std::memcpy(header.m_szAccount, account.data(), std::min<size_t>(account.size(), 8));
}

// The range is ten ticks either way around noon, and stored::kMachine is the one chosen address.
LogCondition Condition(uint64_t mask, int32_t kind = LogCondition::kByAddress) {
  LogCondition condition;
  condition.kind = kind;
  condition.serviceMask = mask;
  condition.ips = {stored::kMachine};
  condition.start = stored::kNoon - 10;
  condition.end = stored::kNoon + 10;
  return condition;
}

// Fields are written as UTF-16 here and converted, because a LogRow is built from ANSI texts.
LogRow Row(std::initializer_list<std::u16string_view> fields) {
  std::vector<std::string> texts;
  for (std::u16string_view field : fields) texts.push_back(ToAnsi(field));
  return LogRow(texts);
}

// A tick is 100 ns, so 10,000,000 ticks make one second. An offset of 11 is past the given end but
// still within its second and passes; 10,000,000 is the first tick of the next second and fails.
// The start is not widened in this way, so -11 fails.
TEST(LogFilter, TimeRangeIncludesBothEndsAndTheWholeSecondOfTheEnd) {
  const CLogFilter filter(Condition(kAllServices));
  // The end, 12:00:00 and 10 ticks, stands for the second 12:00:00, up to its last tick.
  for (const auto& [offset, match] :
       {std::pair{-11, false}, {-10, true}, {10, true}, {11, true}, {9'999'999, true}, {10'000'000, false}}) {
    // The header is built anew in each round, because the alarm half below overwrites its type and
    // service.
    PacketHeader header = Header(10);
    header.m_Time = stored::kNoon + offset;
    EXPECT_EQ(filter.MatchRecord(header), match) << offset;
    header.m_dwType = kRecordAlarm;
    header.m_dwService = 205;
    EXPECT_EQ(filter.MatchAlarmRecord(header), match) << offset;
  }
  // The start is ten ticks before noon, and its text is the day alone.
  EXPECT_EQ(filter.StartText(), "20240115");
}

TEST(LogFilter, ServiceCodesPassOnTheirBits) {
  struct Case {
    uint32_t service;
    uint64_t mask;
    bool match;
  };
  // A code can pass on several bits: 190 on 3 or 38 but not on 37, and 193 on 2, 3, 37 or 38.
  // Codes 161, 205 and 999 are refused even with every service bit set.
  const Case cases[] = {
      {190, Bit(37), false},      {190, Bit(3), true},        {190, Bit(38), true},       {193, Bit(2), true},
      {193, Bit(3), true},        {193, Bit(37), true},       {193, Bit(38), true},       {180, Bit(3), false},
      {161, kAllServices, false}, {999, kAllServices, false}, {205, kAllServices, false}, {200, Bit(11), true},
      {60, Bit(50), true},        {9, Bit(0), true},          {99, Bit(20), true},        {146, Bit(39), true},
      {147, Bit(43), true},       {175, Bit(32), true},       {333, Bit(20), true},
  };
  for (const Case& c : cases) {
    const CLogFilter filter(Condition(c.mask | Bit(CLogFilter::kAllMachinesBit)));
    EXPECT_EQ(filter.MatchRecord(Header(c.service)), c.match) << c.service;
  }
  // Having a name and passing the filter are separate matters. Code 9 passes on bit 0 but has no
  // name, while 161 has a name and does not pass. On failure the output text is still overwritten,
  // unlike in GetProtocolName.
  std::string name;
  for (uint32_t code : {9u, 99u, 146u, 147u, 175u, 333u, 999u}) {
    EXPECT_FALSE(CLogFilter::GetServiceName(code, name));
    EXPECT_EQ(name, "UnKnow");
  }
  // Code 205 is an alarm: it is named here, but its records are matched by MatchAlarmRecord and
  // not by MatchRecord.
  EXPECT_TRUE(CLogFilter::GetServiceName(161, name));
  EXPECT_EQ(name, "SohuQ");
  EXPECT_TRUE(CLogFilter::GetServiceName(205, name));
  EXPECT_EQ(FromAnsi(name), u"报警:修改IP");
}

TEST(LogFilter, OnlyBlockedReadsTheFirstFlagsByte) {
  const CLogFilter filter(Condition(kAllServices | Bit(CLogFilter::kOnlyBlockedBit)));
  PacketHeader header = Header(10);
  header.m_Flags[1] = 0x01;  // bytes 00 01 00: the action text says blocked
  EXPECT_FALSE(filter.MatchRecord(header));
  EXPECT_EQ(RecordActionText(header.m_Flags), u"备份|阻断");
  // Setting the first byte is what lets the record through; the second byte is still 1, as it was
  // when the record was refused.
  header.m_Flags[0] = 0x01;
  EXPECT_TRUE(filter.MatchRecord(header));
}

TEST(LogFilter, MachinesByKind) {
  struct Case {
    const char* what;
    int32_t kind;
    uint64_t extra;  // mask bits beside the services
    uint32_t ip;
    const char* account;
    bool match;
  };
  // By address and by keyword the address decides, and by MAC the address does not count. By
  // account both the account and the address must fit. The all-machines bit lifts the address test
  // but not the account test, so account x is still refused.
  const Case cases[] = {
      {"address chosen", LogCondition::kByAddress, 0, stored::kMachine, "", true},
      {"address not chosen", LogCondition::kByAddress, 0, kOther, "", false},
      {"keyword query by address", LogCondition::kByKeyword, 0, kOther, "", false},
      {"MAC chosen", LogCondition::kByMac, 0, kOther, "", true},
      {"account and address", LogCondition::kByAccount, 0, stored::kMachine, "user01", true},
      {"account missing", LogCondition::kByAccount, 0, stored::kMachine, "user02", false},
      {"account on another machine", LogCondition::kByAccount, 0, kOther, "user01", false},
      {"all machines, any address", LogCondition::kByAddress, Bit(CLogFilter::kAllMachinesBit), kOther, "", true},
      {"all machines by account", LogCondition::kByAccount, Bit(CLogFilter::kAllMachinesBit), kOther, "user01", true},
      {"all machines, account missing", LogCondition::kByAccount, Bit(CLogFilter::kAllMachinesBit), kOther, "x", false},
  };
  for (const Case& c : cases) {
    LogCondition condition = Condition(Bit(0) | c.extra, c.kind);
    // MAC and account are filled in for each case, and Condition has already put in the address,
    // so the kind decides which of the sets is used.
    condition.macs = {MacToKey(kMac)};
    condition.accounts = {AccountNameToKey(u"user01")};
    const CLogFilter filter(std::move(condition));
    PacketHeader header = Header(10);
    header.m_dwIp = c.ip;
    if (c.kind == LogCondition::kByMac) header.m_dwIp = kOther;
    SetAccount(header, c.account);
    EXPECT_EQ(filter.MatchRecord(header), c.match) << c.what;
  }
}

// Alarm codes have their own bits: 201 needs bit 3 and 205 needs bit 0, while 200 passes with an
// empty mask. Code 201 matches without a chosen machine, but 205 needs one. Codes 207 and 300 are
// refused even with all 64 bits set, and so is a record that is not of the alarm type.
TEST(LogFilter, AlarmMatcher) {
  struct Case {
    const char* what;
    uint32_t type;
    uint32_t service;
    uint64_t mask;
    bool chosen;  // the machine is in the IP set
    bool match;
  };
  const Case cases[] = {
      {"disk space, no machine", kRecordAlarm, 201, Bit(3), false, true},
      {"disk space without its bit", kRecordAlarm, 201, Bit(0), false, false},
      {"IP changed", kRecordAlarm, 205, Bit(0), true, true},
      {"IP changed, other machine", kRecordAlarm, 205, Bit(0), false, false},
      {"IP changed without its bit", kRecordAlarm, 205, Bit(1), true, false},
      {"any alarm", kRecordAlarm, 200, 0, true, true},
      {"not in the table", kRecordAlarm, 207, ~uint64_t{0}, true, false},
      {"past the alarm codes", kRecordAlarm, 300, ~uint64_t{0}, true, false},
      {"another kind", kRecordWeb, 205, Bit(0), true, false},
  };
  for (const Case& c : cases) {
    LogCondition condition = Condition(c.mask);
    // Condition always puts in the machine, so the cases without a chosen one have to empty the
    // set.
    if (!c.chosen) condition.ips.clear();
    const CLogFilter filter(std::move(condition));
    EXPECT_EQ(filter.MatchAlarmRecord(Header(c.service, c.type)), c.match) << c.what;
  }
}

TEST(LogFilter, ProtocolNames) {
  struct Case {
    int64_t number;
    uint64_t mask;
    const char* name;  // null: refused
  };
  // Each of the four protocols needs its own bit: 6 needs bit 12, 17 bit 13, 1 bit 14 and 2 bit
  // 15. Number 50 is none of them, and it is shown as tcp even with an empty mask.
  const Case cases[] = {{6, 0, nullptr},      {6, Bit(12), "tcp"},   {17, Bit(13), "udp"}, {1, Bit(14), "icmp"},
                        {2, Bit(15), "igmp"}, {2, Bit(14), nullptr}, {50, 0, "tcp"}};
  for (const Case& c : cases) {
    const CLogFilter filter(Condition(c.mask));
    // The starting text shows that a refused protocol leaves the caller's string as it was.
    std::string name = "untouched";
    EXPECT_EQ(filter.GetProtocolName(c.number, name), c.name != nullptr) << c.number;
    EXPECT_EQ(name, c.name ? c.name : "untouched") << c.number;
  }
}

TEST(LogFilter, HeaderTexts) {
  PacketHeader header = Header(205);
  // With the other flag bytes at 0, this third byte alone adds both the blocked and the alarm
  // words. Once it is set back to 0 further down, the action text says passed.
  header.m_Flags[2] = 0x09;
  std::string service, ip, mac, account, time, action;
  // The second name is ten characters long and fills the eight-byte field without a terminator, so
  // the formatter must stop at eight by itself. The same strings are reused, so each call has to
  // replace the old text.
  for (const auto& [stored, shown] : {std::pair{"user01", "user01"}, {"abcdefghij", "abcdefgh"}}) {
    SetAccount(header, stored);
    CLogFilter::FormatRecordHeader(header, service, ip, mac, account, time, action);
    EXPECT_EQ(account, shown);
  }
  EXPECT_EQ(FromAnsi(service), u"报警:修改IP");
  EXPECT_EQ(ip, "192.168.1.20");
  EXPECT_EQ(mac, "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(time, "2024-01-15 12:00:00");
  EXPECT_EQ(FromAnsi(action), u"备份|阻断|报警");
  header.m_Flags[2] = 0;
  CLogFilter::FormatRecordHeader(header, service, ip, mac, account, time, action);
  EXPECT_EQ(FromAnsi(action), u"备份|放行");
}

TEST(LogFilter, KeywordsCompareCharactersAndSkipEmptyOnes) {
  struct Case {
    std::vector<std::u16string> keywords;
    std::u16string field;
    bool pass;
  };
  // In a double-byte code page the second byte of a character can equal an ASCII letter, so a
  // search by bytes could find p inside a Chinese character. The keyword B finds abc, so case does
  // not count. An empty keyword is skipped and does not match everything, and a list with nothing
  // but empty ones matches nothing.
  const Case cases[] = {
      {{u"qq"}, u"QQ聊天", true}, {{u"聊天"}, u"QQ聊天", true}, {{u"p"}, u"皃", false},
      {{u""}, u"abc", false},     {{u"", u"B"}, u"abc", true},  {{}, u"abc", false},
  };
  for (const Case& c : cases) {
    LogCondition condition = Condition(kAllServices, LogCondition::kByKeyword);
    for (const std::u16string& keyword : c.keywords) condition.keywords.push_back(ToAnsi(keyword));
    const CLogFilter filter(std::move(condition));
    EXPECT_EQ(filter.MatchKeywords(Row({u"192.168.1.20", c.field})), c.pass) << ToUtf8(c.field);
  }
  // A keyword query without keywords refuses a row, while a query of another kind lets it through
  // without looking at keywords.
  EXPECT_FALSE(CLogFilter(Condition(kAllServices, LogCondition::kByKeyword)).MatchKeywords(LogRow{}));
  EXPECT_TRUE(CLogFilter(Condition(kAllServices)).MatchKeywords(Row({u"x"})));
}

TEST(LogFilter, TheShownPageTakesNewRowsWhileItHasRoom) {
  CLogFilter filter(Condition(kAllServices));
  std::vector<CLogFilter::Stored> stored;
  // A page holds 500 rows. The first 500 of the 600 go onto the page being shown, and the last 100
  // are just kept.
  for (int i = 0; i < 600; ++i) stored.push_back(filter.AddRow(Row({u"r"})).stored);
  EXPECT_EQ(std::count(stored.begin(), stored.begin() + 500, CLogFilter::Stored::OnPage), 500);
  EXPECT_EQ(std::count(stored.begin() + 500, stored.end(), CLogFilter::Stored::Held), 100);

  std::vector<int32_t> keys;
  // Pages count from 0, so page 1 begins at key 500 and has 100 rows so far. The returned number
  // identifies this listing, and rows that join it later carry the same number.
  const uint32_t listing = filter.ListPage(1, [&](int32_t key, const LogRow&) { keys.push_back(key); });
  ASSERT_EQ(keys.size(), 100u);
  EXPECT_EQ(keys.front(), 500);
  EXPECT_EQ(filter.CurrentPage(), 1);
  // Rows stored after the listing join it until it holds 500; none is listed twice.
  const CLogFilter::AddResult next = filter.AddRow(Row({u"r"}));
  EXPECT_EQ(next.stored, CLogFilter::Stored::OnPage);
  EXPECT_EQ(next.key, 600);
  EXPECT_EQ(next.page, listing);
  // The page now has 100 + 1 rows, and 399 more fill it to 500. The next row no longer fits and is
  // held.
  for (int i = 0; i < 399; ++i) ASSERT_EQ(filter.AddRow(Row({u"r"})).stored, CLogFilter::Stored::OnPage);
  EXPECT_EQ(filter.AddRow(Row({u"r"})).stored, CLogFilter::Stored::Held);
  // 600 + 1 + 399 + 1 = 1001 rows have been added, whether they were shown or held.
  EXPECT_EQ(filter.RunningNumber(), 1001);
}

TEST(LogFilter, DropFirstRowFreesTheOldestFromPageOneOnAndLetsTheReaderGoOn) {
  CLogFilter filter(Condition(kAllServices));
  for (int i = 0; i < 3; ++i) filter.AddRow(Row({u"r"}));
  // The flag is set to 0 before each drop, so the 1 found afterwards must come from DropFirstRow.
  filter.SetReadingFlag(0);
  // On page 0 no row is freed, but the reading flag still goes back to 1.
  filter.DropFirstRow(0);
  EXPECT_EQ(filter.HeldRows(), 3u);
  EXPECT_EQ(filter.ReadingFlag(), 1);

  filter.SetReadingFlag(0);
  // From page 1 the oldest row, key 0, is freed; keys 1 and 2 remain and can still be found.
  filter.DropFirstRow(1);
  EXPECT_EQ(filter.HeldRows(), 2u);
  EXPECT_EQ(filter.ReadingFlag(), 1);
  EXPECT_FALSE(filter.FindRow(0, [](int32_t, const LogRow&) {}));
  EXPECT_TRUE(filter.FindRow(1, [](int32_t, const LogRow&) {}));
  // Keys are not reused.
  EXPECT_EQ(filter.AddRow(Row({u"r"})).key, 3);
}

}  // namespace
