// Writes stored logs as the server keeps them: a folder per day under a log folder, and in it the day's record
// files, Q/YYYYMMDD/DD.data (.file, .warn), each record the packet the server sends with every header word and a
// body of at most 1024 bytes. Damaged forms of a record help test a reader. The tests, the benchmarks, the fuzz
// corpus and the server stand-in write their days with it.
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
