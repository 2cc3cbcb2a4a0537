// The conditions and the row store of one record viewer: the matchers that the reader asks on a record's header,
// the texts a row is made of, the rows stored so far (at most 100,000 are held) and which of them the shown page
// lists, and the flags through which the viewer pauses and stops its reader.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "link/PacketHeader.h"
#include "logs/records/KeySet.h"
#include "logs/records/LogCondition.h"
#include "logs/records/LogRow.h"

class CLogFilter {
 public:
  static constexpr int kPageSize = 500;
  static constexpr size_t kMaxRows = 100'000;
  static constexpr int kOnlyBlockedBit = 62;
  static constexpr int kAllMachinesBit = 63;

  // What became of a row handed to AddRow.
  enum class Stored {
    Refused,  // the keyword test failed
    Held,     // stored
    OnPage,   // stored, and it joins the page shown: the viewer lists it
  };
  struct AddResult {
    Stored stored = Stored::Refused;
    int32_t key = -1;
    uint32_t page = 0;  // the listing of the page it joins (ListPage)
  };
  using RowVisitor = std::function<void(int32_t key, const LogRow& row)>;

  explicit CLogFilter(LogCondition condition);
  virtual ~CLogFilter();
  CLogFilter(const CLogFilter&) = delete;
  CLogFilter& operator=(const CLogFilter&) = delete;

  const LogCondition& Condition() const { return m_condition; }
  const std::filesystem::path& GetLogPath() const { return m_condition.folder; }
  // The range's dates as "%04d%02d%02d", the bounds of the day folders.
  const std::string& StartText() const { return m_startText; }
  const std::string& EndText() const { return m_endText; }
  // Kept as the filter's own form of the folder rule; the day-folder walk applies it to the two texts itself.
  bool IsDateFolderInRange(std::string_view name) const;

  // The name of a service code in the ANSI code page; false and "UnKnow" for a code without a name.
  static bool GetServiceName(uint32_t code, std::string& name);
  // False, name untouched, for ICMP, IGMP, TCP or UDP when the mask lacks its bit; else the lower-case name,
  // "tcp" for any other number.
  bool GetProtocolName(int64_t number, std::string& name) const;
  // The six header texts of a row, in the ANSI code page.
  static void FormatRecordHeader(const PacketHeader& header, std::string& service, std::string& ip, std::string& mac,
                                 std::string& account, std::string& time, std::string& action);

  // On the header alone: the record, file and mail viewers' matcher, and the alarm viewer's.
  bool MatchRecord(const PacketHeader& header) const;
  bool MatchAlarmRecord(const PacketHeader& header) const;
  // A keyword query passes a row when one of its fields holds one of the keywords, compared by characters with
  // ASCII case ignored; empty keywords are left out. Other queries pass every row.
  bool MatchKeywords(const LogRow& row) const;

  // Stores the row under the next running number unless the keyword test refuses it.
  AddResult AddRow(LogRow row);
  // The viewer's next-page command at the cap: frees the oldest row when page > 0, then lets the reader go on.
  void DropFirstRow(int page);
  void ClearRows();
  // The reader starts over: every row goes, the running number is 0 again and the page shown is the first, under
  // a new listing, which takes the rows stored from now on.
  void StartOver();
  int32_t RunningNumber() const { return m_running.load(std::memory_order_acquire); }
  size_t HeldRows() const { return m_held.load(std::memory_order_acquire); }

  // Lists page index (from 0): the stored rows from the first whose key is at least index × 500, at most 500,
  // in key order. From now on AddRow hands the page the rows that join it. Returns the listing's number.
  uint32_t ListPage(int pageIndex, const RowVisitor& visit);
  int CurrentPage() const { return m_pageIndex.load(std::memory_order_acquire); }
  // The row stored under key, if it is still held.
  bool FindRow(int32_t key, const RowVisitor& visit) const;

  // The reader's flags. Reading: 1 the reader goes on, 0 it waits at its next matching record.
  int ReadingFlag() const { return m_reading.load(std::memory_order_acquire); }
  void SetReadingFlag(int flag);
  void RequestStop();
  bool StopRequested() const { return m_stop.load(std::memory_order_acquire) != 0; }
  // Returns once the reading flag is 1 or a stop is requested.
  void WaitWhilePaused();
  // True while the reader waits in WaitWhilePaused.
  bool ReaderPaused() const { return m_paused.load(std::memory_order_acquire); }

 private:
  struct Entry {
    int32_t key;
    LogRow row;
  };
  bool MatchMachine(const PacketHeader& header) const;
  std::deque<Entry>::const_iterator LowerBound(int32_t key) const;

  const LogCondition m_condition;
  const CKeySet m_ips;
  const CKeySet m_macs;
  const CKeySet m_accounts;
  // By service code: whether the record matcher passes it; codes past the table's last pass none.
  std::vector<uint8_t> m_servicePasses;
  std::vector<std::string> m_keywords;  // the non-empty ones
  std::string m_startText;
  std::string m_endText;
  uint64_t m_endBound;  // the last tick of the end's second

  mutable std::mutex m_lock;  // covers the rows and the page's share of them
  std::deque<Entry> m_rows;   // ascending keys
  std::atomic<size_t> m_held{0};
  std::atomic<int32_t> m_running{0};
  std::atomic<int> m_pageIndex{0};
  uint32_t m_pageListing = 0;
  int m_pageClaimed = 0;  // rows the page shown lists or has been handed

  std::mutex m_flagLock;  // with m_wake, the reader's pause
  std::condition_variable m_wake;
  std::atomic<int> m_reading{1};
  std::atomic<int> m_stop{0};
  std::atomic<bool> m_paused{false};
};
