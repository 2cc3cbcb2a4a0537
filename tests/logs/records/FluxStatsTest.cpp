// The flux statistics below their window: the day files of the range, the records each query selects, the
// rows and the totals that end them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>

#include "common/TextHelpers.h"
#include "logs/records/FluxStats.h"
#include "logs/records/LogFilter.h"
#include "sim/DayFiles.h"
#include "tests/support/TempFolder.h"

namespace {

// These tests write day files into a temporary folder, run CFluxStats over January 2024 and check
// the rows it hands back. Query builds the condition, and Scan flattens the two callbacks into one
// list: the day rows in order, then a heading row, then one total per address. The tests index
// into that fixed layout, so a changed row count shifts the positions they check. One test swaps a
// file while the scan is still following a transfer, which is how the replacing of rows already
// delivered gets exercised.
constexpr uint64_t kAllMachines = uint64_t{1} << CLogFilter::kAllMachinesBit;

// The defaults make a record that gets listed: rule set 1 with zero counts. The ip text must be a
// valid address, because the result of ParseIp is dereferenced directly.
FluxStat Stat(const char* ip, const char* name, uint8_t macLast, uint64_t bytes = 0, uint32_t clicks = 0,
              uint64_t onlineMs = 0, int32_t ruleType = 1) {
  FluxStat stat;
  stat.ruleType = ruleType;
  stat.ip = *ParseIp(ip);
  stat.name = name;
  // The first five bytes agree with those in MacKey, so MacKey(2) is the key of a record built
  // with macLast 2.
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast};
  std::memcpy(stat.mac, mac, 6);
  stat.bytes = bytes;
  stat.clicks = clicks;
  stat.onlineMs = onlineMs;
  return stat;
}

uint64_t MacKey(uint8_t macLast) {
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast};
  return MacToKey(mac);
}

class FluxStatsTest : public ::testing::Test {
 protected:
  // A query of January 2024 in the test's folder.
  LogCondition Query(int32_t kind, uint64_t mask = 0) const {
    // The start is in the middle of the morning, yet the totals show the range as whole days,
    // 20240101~20240131.
    LogCondition condition;
    condition.kind = kind;
    condition.serviceMask = mask;
    condition.folder = m_temp.Path();
    condition.start = CDayFiles::FileTime(2024, 1, 1, 8, 30, 0);
    condition.end = CDayFiles::FileTime(2024, 1, 31, 23, 59, 59);
    return condition;
  }
  // The day rows as listed, then the last totals. With betweenWalks the scan follows a transfer for one walk
  // more, and betweenWalks brings what the transfer brings once the first walk's totals are out.
  static std::vector<FluxRow> Scan(const LogCondition& condition, const std::function<void()>& betweenWalks = {}) {
    CFluxStats stats(condition);
    std::vector<FluxRow> rows;
    std::vector<FluxRow> totals;
    // An empty function converts to false, so a scan without betweenWalks starts with following
    // already off.
    std::atomic<bool> following{static_cast<bool>(betweenWalks)};
    stats.Scan(
        [&rows](size_t from, std::vector<FluxRow>&& batch) {
          // A batch replaces everything from index from on: with three rows held and from 1, rows
          // 1 and 2 go and the batch follows row 0. The min keeps resize from padding the list
          // with blank rows when from lies past its end.
          rows.resize(std::min(from, rows.size()));
          rows.insert(rows.end(), batch.begin(), batch.end());
        },
        [&](std::vector<FluxRow>&& batch) {
          // Totals arrive as a whole block per walk, so the newest block replaces the earlier one
          // instead of being added to it.
          totals = std::move(batch);
          // The exchange turns following off before the hook runs, so the totals of the next walk
          // do not run it again. Where no hook was given it returns false, and the empty function
          // is not called.
          if (following.exchange(false)) betweenWalks();
        },
        DayWalk{{}, &following, {}});
    rows.insert(rows.end(), totals.begin(), totals.end());
    return rows;
  }
  // The heading row gets an entry too, so an index here is the same as the index in rows.
  static std::vector<std::string> Addresses(const std::vector<FluxRow>& rows) {
    std::vector<std::string> addresses;
    for (const FluxRow& row : rows) addresses.push_back(row.ip);
    return addresses;
  }

  // m_temp has to stay above m_days: members are built in declaration order, and m_days takes its
  // path from m_temp.
  TempFolder m_temp;
  CDayFiles m_days{m_temp.Path()};
};

TEST_F(FluxStatsTest, TwoDaysOfAMachineGiveTwoRowsAndATotalWithTheFirstDaysNameAndMac) {
  // The two days differ in name and MAC but share the address, which is what the totals are
  // grouped by.
  ASSERT_TRUE(m_days.WriteFlux("20240114", {Stat("10.0.0.1", "front", 1, 1000, 7, 60'000)}));
  ASSERT_TRUE(m_days.WriteFlux("20240115", {Stat("10.0.0.1", "renamed", 2, 24, 3, 5'000)}));
  const std::vector<FluxRow> rows = Scan(Query(LogCondition::kByAddress, kAllMachines));
  // Two day rows, the heading and one total.
  ASSERT_EQ(rows.size(), 4u);

  EXPECT_EQ(rows[0].kind, FluxRow::Kind::kDay);
  EXPECT_EQ(rows[0].date, "20240114");
  EXPECT_EQ(rows[0].name, "front");
  EXPECT_EQ(rows[0].mac, "00:1A:2B:3C:4D:01");
  EXPECT_EQ(rows[0].clicksText, "7");
  EXPECT_EQ(rows[1].date, "20240115");
  EXPECT_EQ(rows[1].name, "renamed");
  EXPECT_EQ(rows[2].kind, FluxRow::Kind::kTotalsHeading);

  // The sums are 1000 + 24 = 1024 bytes, 7 + 3 = 10 clicks and 60,000 + 5,000 = 65,000 ms, while
  // name and MAC stay those of 20240114.
  const FluxRow& total = rows[3];
  EXPECT_EQ(total.kind, FluxRow::Kind::kTotal);
  EXPECT_EQ(total.ip, "10.0.0.1");
  EXPECT_EQ(total.name, "front");
  EXPECT_EQ(total.mac, "00:1A:2B:3C:4D:01");
  EXPECT_EQ(total.bytes, 1024u);
  EXPECT_EQ(total.clicksText, "10");
  EXPECT_EQ(total.onlineMs, 65'000u);
  EXPECT_EQ(total.date, "20240101~20240131");
  // Serials run from 0 without a gap through day rows, heading and totals.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].serial, static_cast<int32_t>(i));
}

TEST_F(FluxStatsTest, EachQueryKindSelectsItsMachines) {
  ASSERT_TRUE(
      m_days.WriteFlux("20240115", {Stat("10.0.0.1", "a", 1), Stat("10.0.0.2", "b", 2), Stat("10.0.0.3", "c", 3)}));
  // With mask 0 the query's own sets decide; with kAllMachines the three records come through
  // whatever those sets hold. The listed addresses are in the order of the records in the file.
  struct Case {
    int32_t kind;
    uint64_t mask;
    std::vector<std::string> listed;
  };
  // The query's addresses are 10.0.0.1 and 10.0.0.3, its MAC that of 10.0.0.2 (address 10.0.0.3's record has
  // another MAC): by MAC only the MAC counts; by account and keyword, as by address, the addresses.
  const Case cases[] = {
      {LogCondition::kByAddress, 0, {"10.0.0.1", "10.0.0.3"}},
      {LogCondition::kByMac, 0, {"10.0.0.2"}},
      {LogCondition::kByAccount, 0, {"10.0.0.1", "10.0.0.3"}},
      {LogCondition::kByKeyword, 0, {"10.0.0.1", "10.0.0.3"}},
      {LogCondition::kByMac, kAllMachines, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
      {LogCondition::kByKeyword, kAllMachines, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
  };
  for (const Case& c : cases) {
    LogCondition condition = Query(c.kind, c.mask);
    // Addresses and MAC are both filled in for each case, so a difference in the result can come
    // from the kind or the mask alone.
    condition.ips = {*ParseIp("10.0.0.1"), *ParseIp("10.0.0.3")};
    condition.macs = {MacKey(2)};
    std::vector<std::string> listed = Addresses(Scan(condition));
    // The day's rows, without the totals block.
    listed.resize(c.listed.size());
    EXPECT_EQ(listed, c.listed) << "kind " << c.kind << " mask " << c.mask;
  }
}

TEST_F(FluxStatsTest, AMacQueryDropsAnAddressWhoseMacDiffers) {
  // One address appears under two MACs, and the query names the address and the second MAC. If the
  // address counted, both records would be listed.
  ASSERT_TRUE(m_days.WriteFlux("20240115", {Stat("10.0.0.1", "a", 1), Stat("10.0.0.1", "a", 9)}));
  LogCondition condition = Query(LogCondition::kByMac);
  condition.ips = {*ParseIp("10.0.0.1")};
  condition.macs = {MacKey(9)};
  const std::vector<FluxRow> rows = Scan(condition);
  // One day row, the heading and one total.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].mac, "00:1A:2B:3C:4D:09");
}

TEST_F(FluxStatsTest, TotalsComeByTheFourthOctetFirst) {
  ASSERT_TRUE(m_days.WriteFlux("20240115", {Stat("10.0.0.2", "", 1), Stat("10.0.1.1", "", 1),
                                            Stat("192.168.0.1", "", 1), Stat("10.0.0.1", "", 1)}));
  const std::vector<FluxRow> rows = Scan(Query(LogCondition::kByAddress, kAllMachines));
  ASSERT_EQ(rows.size(), 9u);
  const std::vector<std::string> addresses = Addresses(rows);
  // Four day rows and the heading come first, so the totals begin at index 5.
  EXPECT_EQ(std::vector<std::string>(addresses.begin() + 5, addresses.end()),
            (std::vector<std::string>{"10.0.0.1", "192.168.0.1", "10.0.1.1", "10.0.0.2"}));
}

TEST_F(FluxStatsTest, OnlyRuleSetsOneAndFiveOfTheRangesFoldersAreRead) {
  // Four rule sets in one file: 1 and 5 are listed, 2 and 0 are left out.
  ASSERT_TRUE(
      m_days.WriteFlux("20240115", {Stat("10.0.0.1", "own", 1, 0, 0, 0, 1), Stat("10.0.0.2", "group", 2, 0, 0, 0, 2),
                                    Stat("10.0.0.3", "five", 3, 0, 0, 0, 5), Stat("10.0.0.4", "zero", 4, 0, 0, 0, 0)}));
  // A name between the month's first and last day is read, date or not; the days around the month are not.
  ASSERT_TRUE(m_days.WriteFlux("2024010x", {Stat("10.0.0.5", "letter", 1)}));
  // These two lie one day outside the range on either side, so they pin down both of its ends.
  ASSERT_TRUE(m_days.WriteFlux("20231231", {Stat("10.0.0.6", "before", 1)}));
  ASSERT_TRUE(m_days.WriteFlux("20240201", {Stat("10.0.0.7", "after", 1)}));
  // An unreadable day and a day folder without its file are passed over.
  ASSERT_TRUE(m_days.AppendBytes("20240116", ".flux", "<FluxLog><StatLog ruletype=\"1\""));
  std::filesystem::create_directories(m_temp / "20240117");
  // Totals carry names as well, so rows are filtered by kind to keep each record from being
  // counted twice. The order is that of the folder names as text: 2024010x sorts before 20240115.
  std::vector<std::string> names;
  for (const FluxRow& row : Scan(Query(LogCondition::kByAddress, kAllMachines)))
    if (row.kind == FluxRow::Kind::kDay) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"letter", "own", "five"}));
}

TEST_F(FluxStatsTest, RecordsAreReadAsTheFileGivesThem) {
  // Tags and attribute names in any case; missing attributes read as empty and count 0; texts as written.
  ASSERT_TRUE(m_days.AppendBytes("20240115", ".flux",
                                 "<root><statlog RuleType=\"5\" IP=\"10.0.0.9\" mac=\"00:1a:2b:3c:4d:5e\" "
                                 "click=\"0012\" tbytes=\"18446744073709551615\"/><Other ruletype=\"1\"/>"
                                 "<StatLog ruletype=\"1\" ip=\"not an address\" hname=\"\xE6\x9C\xBA\" "
                                 "tbytes=\"-5\" ontime=\"99999999999999999999\"/></root>"));
  // The Other element gives no row although its ruletype is 1, because its tag is not StatLog.
  // That leaves two day rows, the heading and two totals.
  const std::vector<FluxRow> rows = Scan(Query(LogCondition::kByAddress, kAllMachines));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].ip, "10.0.0.9");
  EXPECT_EQ(rows[0].mac, "00:1a:2b:3c:4d:5e");
  EXPECT_EQ(rows[0].name, "");
  // The click text keeps its leading zeros, while the number used for adding up is 12.
  EXPECT_EQ(rows[0].clicksText, "0012");
  EXPECT_EQ(rows[0].clicks, 12);
  // This is the largest value 64 bits can hold, and it must come through exactly.
  EXPECT_EQ(rows[0].bytes, UINT64_MAX);
  EXPECT_EQ(rows[0].onlineMs, 0u);
  // The day row shows the address text as written, even though it does not parse.
  EXPECT_EQ(rows[1].ip, "not an address");
  EXPECT_EQ(rows[1].name, "\xE6\x9C\xBA");
  // A negative count reads as 0, and one too large for 64 bits stops at the maximum instead of
  // wrapping round.
  EXPECT_EQ(rows[1].bytes, 0u);
  EXPECT_EQ(rows[1].onlineMs, UINT64_MAX);
  // A text that is no address counts as 255.255.255.255.
  EXPECT_EQ(rows[4].ip, "255.255.255.255");
}

TEST_F(FluxStatsTest, ADayWhoseFileIsReplacedBetweenWalksCountsOnceAsItsNewCopyGivesIt) {
  struct Case {
    const char* name;
    std::vector<FluxStat> before;                // the first day's file at the first walk
    std::optional<std::vector<FluxStat>> newer;  // the copy renamed over it; none: one that cannot be parsed
    std::vector<std::string> listed;             // the rows: date, address, name and clicks; totals: the range
  };
  // These are the first day's machines before the swap. Their 7 clicks and 1 click must be gone
  // from the results once the file is replaced.
  const FluxStat front = Stat("10.0.0.1", "front", 1, 1000, 7, 60'000);
  const FluxStat back = Stat("10.0.0.2", "back", 2, 10, 1, 1'000);
  const Case cases[] = {
      {"other figures under another name",
       {front},
       {{Stat("10.0.0.1", "renamed", 1, 2000, 4321, 0)}},
       {"20240114 10.0.0.1 renamed 4321", "20240115 10.0.0.1 late 3", " ", "~ 10.0.0.1 renamed 4324"}},
      {"a machine gone and another come",
       {front, back},
       {{Stat("10.0.0.3", "new", 3, 5, 2, 0)}},
       {"20240114 10.0.0.3 new 2", "20240115 10.0.0.1 late 3", " ", "~ 10.0.0.1 late 3", "~ 10.0.0.3 new 2"}},
      {"a copy that cannot be parsed",
       {front, back},
       std::nullopt,
       {"20240115 10.0.0.1 late 3", " ", "~ 10.0.0.1 late 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its swapped copy in this folder, so it is removed before the new
    // starting file is written.
    std::filesystem::remove_all(m_temp / "20240114");
    ASSERT_TRUE(m_days.WriteFlux("20240114", c.before));
    ASSERT_TRUE(m_days.WriteFlux("20240115", {Stat("10.0.0.1", "late", 1, 24, 3, 5'000)}));
    const std::vector<FluxRow> rows = Scan(Query(LogCondition::kByAddress, kAllMachines), [&] {
      // The copy is finished in a folder of its own and then renamed into place, so the scan finds
      // either the old file or the whole new one. The scratch folder also stays out of the range
      // being scanned.
      TempFolder scratch;
      CDayFiles copy(scratch.Path());
      // A failed assertion in here leaves just the lambda; the scan and the comparisons below
      // still run.
      ASSERT_TRUE(c.newer ? copy.WriteFlux("20240114", *c.newer)
                          : copy.AppendBytes("20240114", ".flux", "<FluxLog><StatLog ruletype=\"1\""));
      std::filesystem::rename(copy.FilePath("20240114", ".flux"), m_days.FilePath("20240114", ".flux"));
    });
    std::vector<std::string> listed;
    for (const FluxRow& row : rows) {
      // A total's date is the whole range, the same for each of them, so it is shortened to a
      // tilde that sets totals apart from day rows.
      const std::string date = row.kind == FluxRow::Kind::kTotal ? "~" : row.date;
      listed.push_back(row.kind == FluxRow::Kind::kTotalsHeading
                           ? " "
                           : date + ' ' + row.ip + ' ' + row.name + ' ' + row.clicksText);
    }
    EXPECT_EQ(listed, c.listed);
    // Serials must again run from 0 without gaps, although rows were taken back and delivered
    // anew.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].serial, static_cast<int32_t>(i));
  }
}

TEST_F(FluxStatsTest, AnEmptyRangeEndsWithTheTotalsHeadingAlone) {
  // No day file was written, so there is nothing to list or add up, but the heading still comes.
  const std::vector<FluxRow> rows = Scan(Query(LogCondition::kByAddress, kAllMachines));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, FluxRow::Kind::kTotalsHeading);
}

}  // namespace
