// The flux statistics of a query below their window: each day's .flux file of the query's range read into rows,
// one per "StatLog" record of rule-set kind 1 or 5 that the query's machines select, and the per-machine totals
// that end the list. While a transfer fills the folder, each day is read as it arrives, and again whenever the
// transfer renames a newer copy over it; the totals follow, with each day counted once, as its last copy gives it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "logs/records/DayFolders.h"
#include "logs/records/FileStamp.h"
#include "logs/records/KeySet.h"
#include "logs/records/LogCondition.h"

// One row of the flux list. Texts are UTF-8, as the file gave them.
struct FluxRow {
  enum class Kind : uint8_t {
    kDay,            // a machine's day
    kTotalsHeading,  // "总计统计信息" in the address column, nothing else
    kTotal,          // a machine's sums over the range
  };
  Kind kind = Kind::kDay;
  int32_t serial = 0;
  uint64_t bytes = 0;
  uint64_t onlineMs = 0;
  int64_t clicks = 0;  // the number the clicks text starts with
  std::string ip;
  std::string name;
  std::string mac;
  std::string clicksText;
  std::string date;  // the day folder's name, or start~end for a total
};

class CFluxStats {
 public:
  // The day rows from row from on, in place of those listed there: a new day's rows after the others, or, when a
  // day's file has been replaced, that day's rows as its new copy gives them and every later day's.
  using DaysSink = std::function<void(size_t from, std::vector<FluxRow>&& rows)>;
  using BatchSink = std::function<void(std::vector<FluxRow>&& rows)>;

  explicit CFluxStats(const LogCondition& condition);

  const std::string& StartText() const { return m_startText; }
  const std::string& EndText() const { return m_endText; }

  // Whether a record of this address and MAC key belongs to the query: every one with the all-machines bit;
  // otherwise by MAC for a query by MAC, by address for every other (by name, mark, account and keyword the
  // query's machines are its addresses).
  bool Accepts(uint32_t ip, uint64_t macKey) const;
  // The totals block as the days read so far make it: its heading, then a row per machine by ascending key (the
  // address's fourth octet first, then the third, second and first), each with the name and MAC of its first
  // record. Its serial numbers follow the days'.
  std::vector<FluxRow> TotalRows() const;

  // The whole scan: the rows of each day file of the range that gives rows, in folder order, as soon as it is
  // read; after the first walk, and after each later walk that changed the rows, the totals as they stand (walk
  // follows a transfer: see DayWalk). A day already read is read again when its file is another copy. A stop,
  // looked at between files, ends it without the totals of the walk it cuts.
  void Scan(const DaysSink& days, const BatchSink& totals, const DayWalk& walk = {});

 private:
  struct Total {
    std::string name;
    std::string mac;
    int64_t clicks = 0;
    uint64_t onlineMs = 0;
    uint64_t bytes = 0;
  };
  // A day as it was read: the copy of its file, and its rows.
  struct Day {
    std::string name;
    FileStamp copy;
    std::vector<FluxRow> rows;
  };

  // Reads one day's file (of day folder date) into rows, numbered from 0, and the stamp of the copy read. False
  // when the file cannot be read or parsed. fileCall, when given, is told around the file's calls.
  bool ReadDay(const std::filesystem::path& file, std::string_view date, std::vector<FluxRow>& rows, FileStamp& copy,
               const std::function<void(bool begins)>& fileCall) const;
  // A new day's rows after those listed, numbered on and added to the totals; kept when keep is set.
  void Append(Day& day, bool keep, const DaysSink& days);
  // The rows of day index first and of every later day, numbered after those before it, in place of those listed
  // from there; the totals made anew of every day, so that each counts as its last copy gives it.
  void Relist(size_t first, const DaysSink& days);
  void AddToTotals(const FluxRow& row);

  const std::filesystem::path m_folder;
  const int32_t m_kind;
  const bool m_allMachines;
  const CKeySet m_ips;
  const CKeySet m_macs;
  const std::string m_startText;
  const std::string m_endText;
  std::vector<Day> m_days;  // in the order they were first read; their rows only while a later walk may come
  std::map<uint32_t, Total> m_totals;
  int32_t m_serial = 0;  // the day rows listed
};
