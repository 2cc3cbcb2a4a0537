// Stored records for the log tests: records of each kind with the header words the tests vary, written into
// day folders of a temporary query folder with the day-folder writer of the server stand-in.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "link/RecordText.h"
#include "logs/records/LogCondition.h"
#include "logs/records/LogFilter.h"
#include "sim/DayFiles.h"
#include "sim/LiveRecords.h"
#include "tests/support/TempFolder.h"

namespace stored {

// The "tp" of a TCP connection from port 1025 to port 80.
inline constexpr const char* kTp = "pc1/00:11:22:33:44:55/66:77:88:99:AA:BB/10.0.0.1/10.0.0.2/6/1025/80";
inline const uint32_t kMachine = *ParseIp("192.168.1.20");
inline const uint64_t kNoon = CDayFiles::FileTime(2024, 1, 15, 12, 0, 0);

// A record of kind with body fields given in UTF-8 (stored in the ANSI code page).
inline LiveRecord Record(uint32_t kind, uint32_t service,
                         std::initializer_list<std::pair<const char*, const char*>> fields = {},
                         uint64_t time = kNoon) {
  LiveRecord record;
  record.kind = kind;
  record.service = service;
  record.time = time;
  record.ip = kMachine;
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::memcpy(record.mac, mac, sizeof mac);
  for (const auto& [key, value] : fields) AddStringField(key, ToAnsi(FromUtf8(value)), record.fields);
  return record;
}

inline LiveRecord WithAccount(LiveRecord record, std::string_view account) {
  std::memset(record.account, 0, sizeof record.account);
  std::memcpy(record.account, account.data(), std::min(account.size(), sizeof record.account));
  return record;
}

// A query of every service and machine on 2024-01-15 in folder.
inline LogCondition WholeDay(const std::filesystem::path& folder) {
  LogCondition condition;
  condition.serviceMask = ~(uint64_t{1} << CLogFilter::kOnlyBlockedBit);
  condition.folder = folder;
  condition.start = CDayFiles::FileTime(2024, 1, 15);
  condition.end = CDayFiles::FileTime(2024, 1, 15, 23, 59, 59);
  return condition;
}

// A query folder in a fresh temporary folder.
class QueryFolder {
 public:
  QueryFolder() : m_days(m_temp.Path()) {}
  CDayFiles& Days() { return m_days; }
  const std::filesystem::path& Path() const { return m_days.Folder(); }

 private:
  TempFolder m_temp;
  CDayFiles m_days;
};

}  // namespace stored
