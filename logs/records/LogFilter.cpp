/*
 * Decides which records a query takes and holds the rows made of them. The lookup tables and key
 * sets are built once in the constructor, so the matchers take neither lock. Rows sit by ascending
 * key under m_lock, together with the count of rows the shown page has, which AddRow and ListPage
 * share. Pausing and stopping use a second lock, m_flagLock, so a waiting reader does not block
 * access to the rows.
 */
#include "logs/records/LogFilter.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/AnsiCodec.h"
#include "common/RuleAction.h"
#include "common/TextHelpers.h"
#include "link/RecordText.h"
#include "logs/records/DayFolders.h"
#include "logs/records/ServiceTable.h"

namespace {

constexpr uint64_t Bit(int bit) { return uint64_t{1} << bit; }

std::string Narrow(std::u16string_view ascii) { return std::string(ascii.begin(), ascii.end()); }

// Puts the first byte into the lowest eight bits: "ab" followed by zeros gives 0x6261. Bytes after
// a zero count too, although the account text stops at it.
uint64_t AccountKey(const PacketHeader& header) {
  uint64_t key = 0;
  for (size_t i = 0; i < sizeof header.m_szAccount; ++i) key |= uint64_t{header.m_szAccount[i]} << (8 * i);
  return key;
}

// The action texts by blocked and alarm bit, in the ANSI code page.
const std::string& ActionText(const uint8_t flags[4]) {
  static const std::array<std::string, 4> texts = [] {
    std::array<std::string, 4> made;
    for (uint8_t bits = 0; bits < 4; ++bits) {
      const uint8_t sample[4] = {static_cast<uint8_t>((bits & 1 ? kActionBlock : 0) | (bits & 2 ? kActionAlarm : 0)), 0,
                                 0, 0};
      made[bits] = ToAnsi(RecordActionText(sample));
    }
    return made;
  }();
  return texts[(IsRecordBlocked(flags) ? 1 : 0) | (IsRecordAlarm(flags) ? 2 : 0)];
}

// The range's end is a time in whole seconds: a record stored at 23:59:59.5 belongs to the second 23:59:59.
uint64_t LastTickOfSecond(uint64_t fileTime) {
  constexpr uint64_t kTicksPerSecond = 10'000'000;
  const uint64_t second = fileTime - fileTime % kTicksPerSecond;
  constexpr uint64_t kLast = std::numeric_limits<uint64_t>::max();
  // With 25,000,000 the second starts at 20,000,000 and its last tick is 29,999,999. Near the
  // largest value the sum would wrap round to a small bound, so it stays at the maximum.
  return second > kLast - kTicksPerSecond ? kLast : second + kTicksPerSecond - 1;
}

}  // namespace

CLogFilter::CLogFilter(LogCondition condition)
    : m_condition(std::move(condition)),
      m_ips(m_condition.ips),
      m_macs(m_condition.macs),
      m_accounts(m_condition.accounts),
      m_startText(DayFolderName(m_condition.start)),
      m_endText(DayFolderName(m_condition.end)),
      m_endBound(LastTickOfSecond(m_condition.end)) {
  for (const std::string& keyword : m_condition.keywords)
    if (!keyword.empty()) m_keywords.push_back(keyword);
  const std::span<const ServiceEntry> services = ServiceEntries();
  // The service table must not be empty and must end with its highest code; codes between its
  // entries keep 0 and do not pass.
  m_servicePasses.assign(services.back().code + 1, 0);
  for (const ServiceEntry& entry : services)
    m_servicePasses[entry.code] = (entry.recordBits & m_condition.serviceMask) != 0;
}

CLogFilter::~CLogFilter() { ClearRows(); }

bool CLogFilter::IsDateFolderInRange(std::string_view name) const {
  return IsNameInRange(name, m_startText, m_endText);
}

bool CLogFilter::GetServiceName(uint32_t code, std::string& name) {
  // The names in the ANSI code page, made once.
  static const std::vector<std::pair<uint32_t, std::string>> names = [] {
    std::vector<std::pair<uint32_t, std::string>> made;
    for (const ServiceEntry& entry : ServiceEntries())
      if (!entry.name.empty()) made.emplace_back(entry.code, ToAnsi(entry.name));
    return made;
  }();
  // The binary search relies on the service table being in ascending code order, which the list
  // keeps when it leaves out nameless entries.
  const auto it = std::lower_bound(names.begin(), names.end(), code,
                                   [](const auto& entry, uint32_t value) { return entry.first < value; });
  if (it == names.end() || it->first != code) {
    name = "UnKnow";
    return false;
  }
  name = it->second;
  return true;
}

bool CLogFilter::GetProtocolName(int64_t number, std::string& name) const {
  struct Protocol {
    int64_t number;
    int bit;
    const char* name;
  };
  static constexpr Protocol kProtocols[] = {{1, 14, "icmp"}, {2, 15, "igmp"}, {6, 12, "tcp"}, {17, 13, "udp"}};
  for (const Protocol& protocol : kProtocols) {
    if (protocol.number != number) continue;
    if ((m_condition.serviceMask & Bit(protocol.bit)) == 0) return false;
    name = protocol.name;
    return true;
  }
  name = "tcp";
  return true;
}

void CLogFilter::FormatRecordHeader(const PacketHeader& header, std::string& service, std::string& ip, std::string& mac,
                                    std::string& account, std::string& time, std::string& action) {
  GetServiceName(header.m_dwService, service);
  const auto* name = reinterpret_cast<const char*>(header.m_szAccount);
  account.assign(name, std::find(name, name + sizeof header.m_szAccount, '\0'));
  time = Narrow(FormatRecordTime(header.m_Time));
  ip = IpToString(header.m_dwIp);
  MacToStdString(header.m_Mac, mac);
  action = ActionText(header.m_Flags);
}

bool CLogFilter::MatchMachine(const PacketHeader& header) const {
  const int32_t kind = m_condition.kind;
  // The all-machines bit waives the address and MAC tests but not the account test: an account
  // query still takes only its accounts' records.
  if ((m_condition.serviceMask & Bit(kAllMachinesBit)) != 0)
    return kind != LogCondition::kByAccount || m_accounts.Contains(AccountKey(header));
  switch (kind) {
    case LogCondition::kByAddress:
    case LogCondition::kByKeyword:
      return m_ips.Contains(header.m_dwIp);
    case LogCondition::kByMac:
      return m_macs.Contains(MacToKey(header.m_Mac));
    case LogCondition::kByAccount:
      return m_ips.Contains(header.m_dwIp) && m_accounts.Contains(AccountKey(header));
    default:
      return true;
  }
}

bool CLogFilter::MatchRecord(const PacketHeader& header) const {
  const LogCondition& c = m_condition;
  if (header.m_Time < c.start || header.m_Time > m_endBound) return false;
  if (header.m_dwService >= m_servicePasses.size() || !m_servicePasses[header.m_dwService]) return false;
  // Only the first flags byte counts here, although the action text reads three.
  if ((c.serviceMask & Bit(kOnlyBlockedBit)) != 0 && (header.m_Flags[0] & kActionBlock) == 0) return false;
  return MatchMachine(header);
}

bool CLogFilter::MatchAlarmRecord(const PacketHeader& header) const {
  const LogCondition& c = m_condition;
  if (header.m_Time < c.start || header.m_Time > m_endBound) return false;
  if (header.m_dwType != kRecordAlarm || header.m_dwService < 200 || header.m_dwService > 264) return false;
  const ServiceEntry* entry = FindService(header.m_dwService);
  if (!entry) return false;
  // The server's disk alarm concerns no machine.
  if (header.m_dwService == 201) return (c.serviceMask & Bit(entry->alarmBit)) != 0;
  // The sign is tested before the shift, since a negative shift count is undefined.
  if (entry->alarmBit != kAlarmAlways && (entry->alarmBit < 0 || (c.serviceMask & Bit(entry->alarmBit)) == 0))
    return false;
  return MatchMachine(header);
}

// A keyword query whose keywords were all empty has nothing to find and so refuses every row.
bool CLogFilter::MatchKeywords(const LogRow& row) const {
  if (m_condition.kind != LogCondition::kByKeyword) return true;
  for (size_t i = 0; i < row.Size(); ++i) {
    const std::string_view field = row.Field(i);
    for (const std::string& keyword : m_keywords)
      if (FindAnsiNoCase(field, keyword)) return true;
  }
  return false;
}

CLogFilter::AddResult CLogFilter::AddRow(LogRow row) {
  AddResult result;
  // A refused row returns before a number is taken, so it leaves no gap in the keys.
  if (!MatchKeywords(row)) return result;
  std::lock_guard<std::mutex> hold(m_lock);
  // Only this thread writes the running number.
  result.key = m_running.load(std::memory_order_relaxed);
  m_rows.push_back(Entry{result.key, std::move(row)});
  m_held.store(m_rows.size(), std::memory_order_release);
  m_running.store(result.key + 1, std::memory_order_release);
  result.stored = Stored::Held;
  // Keys only grow, so a page with room takes every new row from its first key on.
  if (m_pageClaimed < kPageSize && result.key >= m_pageIndex.load(std::memory_order_relaxed) * kPageSize) {
    // With page index 1 shown and 200 rows claimed, key 700 joins as the 201st; a full page takes
    // no more until ListPage or StartOver resets the count.
    ++m_pageClaimed;
    result.stored = Stored::OnPage;
    result.page = m_pageListing;
  }
  return result;
}

// On page 0 nothing is freed, yet the reader still goes on. The row lock is released before the
// flag lock is taken, so this call never holds both.
void CLogFilter::DropFirstRow(int page) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_rows.empty() && kPageSize * page > 0) {
      m_rows.pop_front();
      m_held.store(m_rows.size(), std::memory_order_release);
    }
  }
  SetReadingFlag(1);
}

// Unlike StartOver it keeps the running number and the page's count, so later rows go on under
// fresh keys.
void CLogFilter::ClearRows() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_rows.clear();
  m_held.store(0, std::memory_order_release);
}

void CLogFilter::StartOver() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_rows.clear();
  m_held.store(0, std::memory_order_release);
  m_running.store(0, std::memory_order_release);
  m_pageIndex.store(0, std::memory_order_release);
  m_pageClaimed = 0;
  // Keys begin at 0 again and so repeat; the new listing number sets the new rows apart from the
  // old.
  ++m_pageListing;
}

// The caller must hold m_lock. Dropped rows shift the positions, so a key is no index: after one
// drop, key 500 is at index 499.
std::deque<CLogFilter::Entry>::const_iterator CLogFilter::LowerBound(int32_t key) const {
  return std::lower_bound(m_rows.begin(), m_rows.end(), key,
                          [](const Entry& entry, int32_t value) { return entry.key < value; });
}

// Visiting and counting share one hold of the lock that AddRow takes, so a row is either visited
// here or handed over later, not both. With keys 0 to 699 held, page index 1 visits 500 to 699 and
// has room for 300 more. The visitor must not call a method that takes m_lock, as the mutex is not
// recursive.
uint32_t CLogFilter::ListPage(int pageIndex, const RowVisitor& visit) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_pageIndex.store(pageIndex, std::memory_order_release);
  m_pageClaimed = 0;
  for (auto it = LowerBound(pageIndex * kPageSize); it != m_rows.end() && m_pageClaimed < kPageSize; ++it) {
    visit(it->key, it->row);
    ++m_pageClaimed;
  }
  return ++m_pageListing;
}

bool CLogFilter::FindRow(int32_t key, const RowVisitor& visit) const {
  std::lock_guard<std::mutex> hold(m_lock);
  const auto it = LowerBound(key);
  // For a dropped key the search gives the next row still held, so the key itself has to be
  // compared.
  if (it == m_rows.end() || it->key != key) return false;
  visit(it->key, it->row);
  return true;
}

// The flag changes under the lock that the reader tests it under; otherwise the change and its
// notice could fall between that test and the sleep, and the reader would sleep on.
void CLogFilter::SetReadingFlag(int flag) {
  {
    std::lock_guard<std::mutex> hold(m_flagLock);
    m_reading.store(flag, std::memory_order_release);
  }
  m_wake.notify_all();
}

// No method here clears the stop, so once it is set WaitWhilePaused no longer waits, whatever the
// reading flag says.
void CLogFilter::RequestStop() {
  {
    std::lock_guard<std::mutex> hold(m_flagLock);
    m_stop.store(1, std::memory_order_release);
  }
  m_wake.notify_all();
}

void CLogFilter::WaitWhilePaused() {
  std::unique_lock<std::mutex> hold(m_flagLock);
  auto goOn = [this] { return m_reading.load() != 0 || m_stop.load() != 0; };
  if (goOn()) return;
  m_paused.store(true, std::memory_order_release);
  // The wait releases m_flagLock while asleep, so that the setters can get in, and tests the
  // condition again after each wake-up, which may come without a notice.
  m_wake.wait(hold, goOn);
  m_paused.store(false, std::memory_order_release);
}
