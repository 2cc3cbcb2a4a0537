// Writes stored logs as the server keeps them: a folder per day under a log folder, and in it the day's record
// files, Q/YYYYMMDD/DD.data (.file, .warn), each record the packet the server sends with every header word and a
// body of at most 1024 bytes, and the day's statistics file DD.flux, an XML document of "StatLog" elements.
// Damaged forms of a record help test a reader. The tests, the benchmarks, the fuzz corpus and the server
// stand-in write their days with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/PacketHeader.h"
#include "link/RequestComposer.h"
#include "sim/LiveRecords.h"

// One machine's statistics of a day: a "StatLog" element of the day's .flux file.
struct FluxStat {
  int32_t ruleType = 1;  // the kind of rule set (1: the machine's own)
  uint32_t ip = 0;       // network byte order
  std::string name;      // UTF-8
  uint8_t mac[6] = {};
  uint64_t bytes = 0;
  uint32_t clicks = 0;
  uint64_t onlineMs = 0;
};

class CDayFiles {
 public:
  static constexpr size_t kMaxStoredBody = 1024;

  explicit CDayFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  const std::filesystem::path& Folder() const { return m_folder; }

  // "YYYYMMDD".
  static std::string DayName(int year, int month, int day);
  // The FILETIME of a local calendar time.
  static uint64_t FileTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // The day folder's file: the last two characters of its name (the whole name when shorter), then extension.
  std::filesystem::path FilePath(std::string_view day, std::string_view extension) const;

  // The record as stored; empty when it cannot be packed or its body would pass 1024 bytes.
  std::string Pack(const LiveRecord& record);
  // Appends the records to the day's file, making the folders; false when one cannot be packed or written.
  bool Append(std::string_view day, std::string_view extension, const std::vector<LiveRecord>& records);
  // Appends bytes as they are: packed records, damage, junk.
  bool AppendBytes(std::string_view day, std::string_view extension, std::string_view bytes);

  // The .flux document of a day's statistics, in UTF-8.
  static std::string FluxDocument(const std::vector<FluxStat>& stats);
  // Writes the day's .flux file, replacing an older one; false when it cannot be written.
  bool WriteFlux(std::string_view day, const std::vector<FluxStat>& stats);

 private:
  std::filesystem::path m_folder;
  CRequestComposer m_composer;
};

// Damaged records for the readers' tests.
namespace stored_damage {
// The packed record with its header changed by change; the body stays as it was.
std::string WithHeader(std::string packed, const std::function<void(PacketHeader&)>& change);
// count bytes in which no magic can be found.
std::string Junk(size_t count);
}  // namespace stored_damage
