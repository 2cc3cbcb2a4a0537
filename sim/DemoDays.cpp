/*
 * Writes a log folder for the active machines of a CSimData, one day after another. WriteDay
 * clears what an earlier run left, makes records, alarms and backed-up items with times spread
 * over working hours, and hands them to CDayFiles; the day's statistics come last. Each backed-up
 * item is both a file in a sub-folder of the day and a record that names it. The first failure
 * ends the whole run, and what was written up to then stays on disk.
 */
#include "sim/DemoDays.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <system_error>

#include "common/AnsiCodec.h"
#include "common/MachineControl.h"
#include "common/TextHelpers.h"
#include "sim/DayFiles.h"
#include "sim/LiveRecords.h"
#include "sim/SimData.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBackupRecord = 8192;
constexpr int kRecordsPerDay = 60;
constexpr int kAlarmsPerDay = 8;
// Each chosen machine gets one of every row in kItems, so a day has at most 6 * 4 = 24 items.
constexpr size_t kMachinesWithItems = 6;
// The sub-folders of a day that hold backed-up items.
constexpr const char* kItemFolders[] = {"web", "mail", "ftp", "http"};

// A backed-up item and the connection it came from. The folder has to be one of kItemFolders,
// otherwise Clear would leave its files behind.
struct Item {
  uint32_t service;
  const char* folder;
  const char* name;
  const char* dstIp;
  int dstPort;
  const char* content;
};
constexpr Item kItems[] = {
    {10, "web", "page", "202.108.33.60", 80, "<html><head><title>新闻中心</title></head><body>今日新闻</body></html>"},
    {120, "mail", "mail", "93.184.216.40", 25, "Subject: report\r\n\r\nThe quarterly report is attached.\r\n"},
    {190, "ftp", "prices", "93.184.216.50", 21, "item,price\r\ndesk,300\r\nchair,120\r\n"},
    {90, "http", "setup", "61.129.129.196", 80, "a downloaded file"},
};
// Matched to kItems by index, so both tables need the same length and order.
constexpr const char* kExtensions[] = {".htm", ".eml", ".csv", ".bin"};

std::string Ansi(std::string_view utf8) { return ToAnsi(FromUtf8(utf8)); }

bool WriteFile(const fs::path& path, std::string_view bytes, std::string* error) {
  // A failure to make the folder shows up as a failed write below, which reports the path.
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out.flush()) return true;
  if (error) *error = path.string();
  return false;
}

// Needed because CDayFiles appends to the record files: without it a second run would double the
// day's records. Files that do not exist are no error, and other contents of the day folder stay.
void Clear(const CDayFiles& files, const std::string& day) {
  std::error_code ignored;
  for (const char* extension : {".data", ".warn", ".file", ".flux"})
    fs::remove(files.FilePath(day, extension), ignored);
  for (const char* folder : kItemFolders) fs::remove_all(files.Folder() / day / folder, ignored);
}

LiveRecord BackupRecord(const CMachineItem& machine, const Item& item, const std::string& file, const std::string& day,
                        uint64_t time) {
  LiveRecord record;
  record.kind = kBackupRecord;
  record.service = item.service;
  record.ip = machine.m_dwIp;
  std::copy(std::begin(machine.m_mac), std::end(machine.m_mac), record.mac);
  record.group = machine.m_nGroup;
  record.time = time;
  // The values are packed one after another into a single field without names of their own, so
  // their order is part of the format.
  std::string fi;
  AppendString(fi, machine.GetMachineName());
  AppendInt64(fi, static_cast<int64_t>(std::string_view(item.content).size()));
  AppendInt(fi, 0);  // not compressed
  AppendInt(fi, 0);
  AppendInt(fi, 1);  // a page in one piece
  AppendInt(fi, 1025 + static_cast<int32_t>(time % 30000));
  AppendString(fi, item.dstIp);
  AppendInt(fi, item.dstPort);
  AppendInt(fi, 6);
  AppendString(fi, file);
  // The folder as seen from the log folder, with backslashes, such as \20060228\web. It has to
  // match the place where WriteDay puts the file.
  AppendString(fi, "\\" + day + "\\" + item.folder);
  AddStringField("fi", fi, record.fields);
  if (item.service == 120) {
    AddStringField("msubject", Ansi("季度报表"), record.fields);
    AddStringField("mfrom", machine.GetMachineName() + "@example.com", record.fields);
    AddStringField("mto", "partner@example.net", record.fields);
    AddStringField("mcc", "", record.fields);
    AddStringField("muncc", "", record.fields);
  } else {
    AddStringField("refer", std::string(item.dstIp) + "/" + file, record.fields);
  }
  return record;
}

// Takes three random numbers per machine, so the order of the draws and of the machines decides
// the values for a seed. The ranges are 1 MiB to 3 GiB, 0 to 900 clicks, and 10 minutes to 9 hours
// in milliseconds.
std::vector<FluxStat> FluxStats(const std::vector<CMachineItem*>& machines, std::mt19937& random) {
  std::vector<FluxStat> stats;
  for (const CMachineItem* machine : machines) {
    FluxStat stat;
    stat.ip = machine->m_dwIp;
    stat.name = ToUtf8(FromAnsi(machine->GetMachineName()));
    std::copy(std::begin(machine->m_mac), std::end(machine->m_mac), stat.mac);
    stat.bytes = std::uniform_int_distribution<uint64_t>(1 << 20, 3ull << 30)(random);
    stat.clicks = std::uniform_int_distribution<uint32_t>(0, 900)(random);
    stat.onlineMs = std::uniform_int_distribution<uint64_t>(600'000, 32'400'000)(random);
    stats.push_back(std::move(stat));
  }
  return stats;
}

// The first machine of each group, then the others in order, up to kMachinesWithItems: a console user limited to
// one group finds backed-up items of that group.
std::vector<const CMachineItem*> MachinesWithItems(const std::vector<CMachineItem*>& machines) {
  std::vector<const CMachineItem*> chosen;
  // Marks what the first pass took, so the second adds no machine twice. Ten machines in one group
  // give the first from pass one and the next five from pass two.
  std::vector<bool> taken(machines.size());
  std::set<int32_t> groups;
  for (size_t m = 0; m < machines.size() && chosen.size() < kMachinesWithItems; ++m) {
    if (groups.insert(machines[m]->m_nGroup).second) {
      chosen.push_back(machines[m]);
      taken[m] = true;
    }
  }
  for (size_t m = 0; m < machines.size() && chosen.size() < kMachinesWithItems; ++m) {
    if (!taken[m]) chosen.push_back(machines[m]);
  }
  return chosen;
}

bool WriteDay(const std::vector<CMachineItem*>& machines, CDayFiles& files, const DemoDay& date, uint32_t seed,
              std::string* error) {
  const std::string day = CDayFiles::DayName(date.year, date.month, date.day);
  Clear(files, day);
  // Used for the statistics only. The maker has its own generator state, so a change in how
  // records are made does not shift the statistics.
  std::mt19937 random(seed);
  CLiveRecordMaker maker(seed);
  // Steps are 36000 / count seconds from 8:00: item 10 of 24 is at 28800 + 10 * 1500 = 43800
  // seconds, or 12:10:00. The count must not be 0, and the item loop does not run when no machine
  // was chosen.
  auto timeOf = [&](int index, int count) {
    // Working hours, in order through the day.
    const int seconds = 8 * 3600 + index * (10 * 3600 / count);
    return CDayFiles::FileTime(date.year, date.month, date.day, seconds / 3600, seconds / 60 % 60, seconds % 60);
  };

  std::vector<LiveRecord> records;
  // The number of tries has no limit, so the loop must not start without machines to make records
  // for.
  while (!machines.empty() && records.size() < kRecordsPerDay) {
    LiveRecord record;
    const uint32_t kind = maker.NextKind();
    // Kind 5010 is left to the alarm file below. A skipped try leaves no gap in time, as the time
    // follows from the records kept.
    if (kind == 5010 || !maker.Make(kind, machines, record)) continue;
    record.time = timeOf(static_cast<int>(records.size()), kRecordsPerDay);
    records.push_back(std::move(record));
  }
  std::vector<LiveRecord> alarms;
  for (int i = 0; i < kAlarmsPerDay; ++i) {
    LiveRecord alarm;
    // Fewer alarms, or none, are not an error; the file is then written with what there is.
    if (!maker.Make(5010, machines, alarm)) break;
    alarm.time = timeOf(i, kAlarmsPerDay);
    alarms.push_back(std::move(alarm));
  }
  std::vector<LiveRecord> items;
  const std::vector<const CMachineItem*> withItems = MachinesWithItems(machines);
  for (size_t m = 0; m < withItems.size(); ++m) {
    for (size_t i = 0; i < std::size(kItems); ++i) {
      const Item& item = kItems[i];
      // The machine's number keeps names apart, as all machines share the folder: page-1.htm,
      // page-2.htm.
      const std::string file = item.name + std::string("-") + std::to_string(m + 1) + kExtensions[i];
      if (!WriteFile(files.Folder() / day / item.folder / file, Ansi(item.content), error)) return false;
      const int index = static_cast<int>(m * std::size(kItems) + i);
      // The 4 in the count is the number of rows in kItems and has to change with it.
      items.push_back(
          BackupRecord(*withItems[m], item, file, day, timeOf(index, static_cast<int>(withItems.size() * 4))));
    }
  }
  if (!files.Append(day, ".data", records) || !files.Append(day, ".warn", alarms) ||
      !files.Append(day, ".file", items)) {
    // Any of the three files may have failed, so the day folder is reported.
    if (error) *error = (files.Folder() / day).string();
    return false;
  }
  if (files.WriteFlux(day, FluxStats(machines, random))) return true;
  if (error) *error = files.FilePath(day, ".flux").string();
  return false;
}

}  // namespace

std::vector<DemoDay> LastSevenDays() {
  using namespace std::chrono;
  std::vector<DemoDay> days;
  // Read once, so that all seven days count back from the same moment even if midnight passes.
  const time_t now = system_clock::to_time_t(system_clock::now());
  for (int back = 6; back >= 0; --back) {
    std::tm local{};
    // Noon keeps a day's step clear of daylight-saving changes.
    localtime_r(&now, &local);
    local.tm_hour = 12;
    // May fall to 0 or below; mktime then moves into the month before. 2 March less 6 is day -4,
    // which becomes 24 February in a common year.
    local.tm_mday -= back;
    // Lets mktime find out whether daylight saving applies on that day instead of keeping today's
    // setting.
    local.tm_isdst = -1;
    std::mktime(&local);
    days.push_back({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
  }
  return days;
}

bool WriteDemoDays(const CSimData& data, const std::filesystem::path& folder, const std::vector<DemoDay>& days,
                   uint32_t seed, std::string* error) {
  const std::vector<CMachineItem*> machines = data.ActiveMachines();
  CDayFiles files(folder);
  for (size_t i = 0; i < days.size(); ++i) {
    // Each day has its own seed, so the days differ while the same seed and list give each day the
    // same seed again.
    if (!WriteDay(machines, files, days[i], seed + static_cast<uint32_t>(i), error)) return false;
  }
  return true;
}
