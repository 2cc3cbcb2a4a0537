// A day folder of 1,000,000 stored web, mail, chat and file records from 1,000 machines, written once per
// program with the day-folder writer into a temporary query folder (about 150 MB; it is then in the page cache).
// A query by one address matches one record in 1,000; a query of every machine matches them all.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "sim/DayFiles.h"

namespace bench_logs {

inline constexpr int kRecords = 1'000'000;
inline constexpr int kMachines = 1000;
inline const uint64_t kDayStart = CDayFiles::FileTime(2024, 1, 15);
inline const uint64_t kDayEnd = CDayFiles::FileTime(2024, 1, 15, 23, 59, 59);

inline uint32_t MachineIp(int i) { return 10u | (1u << 8) | ((i / 250u) << 16) | ((i % 250u + 1) << 24); }

class MillionRecords {
 public:
  static const MillionRecords& Get() {
    static const MillionRecords records;
    return records;
  }
  const std::filesystem::path& Folder() const { return m_folder; }
  const std::filesystem::path& File() const { return m_file; }
  uint64_t Bytes() const { return m_bytes; }

  MillionRecords(const MillionRecords&) = delete;
  ~MillionRecords() {
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
  }

 private:
  MillionRecords() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lw-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    m_folder = pattern;
    CDayFiles days(m_folder);
    const char* tp = "pc1/00:11:22:33:44:55/66:77:88:99:AA:BB/10.1.0.1/93.184.216.34/6/1025/80";
    // A few bodies packed once; the headers of their copies carry the machine and the time.
    std::vector<std::string> packed;
    for (int variant = 0; variant < 16; ++variant) {
      LiveRecord record;
      record.time = kDayStart;
      const std::string n = std::to_string(variant);
      auto add = [&](const char* key, const std::string& utf8) {
        AddStringField(key, ToAnsi(FromUtf8(utf8)), record.fields);
      };
      add("tp", tp);
      switch (variant % 4) {
        case 0:
          record.kind = 4930, record.service = 10;
          add("webhost", "www.example" + n + ".com"), add("url", "/news/index" + n + ".html");
          add("refer", "http://www.example" + n + ".com/"), add("wcon", "新闻中心 " + n);
          break;
        case 1:
          record.kind = 4946, record.service = 120;
          add("mfrom", "zhang" + n + "@example.com"), add("mto", "li@example.net"), add("msubject", "季度报表 " + n);
          break;
        case 2:
          record.kind = 4962, record.service = 140;
          add("chatfrom", "a" + n + "@hotmail.com"), add("chatto", "b@hotmail.com"), add("chatcon", "下午三点开会");
          break;
        default:
          record.kind = 4994, record.service = 180;
          add("fname", "report" + n + ".doc"), add("fcmd", "STOR"), add("fsize", "123456"), add("ftype", "上传");
          break;
      }
      add("remark", "");
      packed.push_back(days.Pack(record));
      if (packed.back().empty()) std::abort();
    }
    std::string chunk;
    for (int i = 0; i < kRecords; ++i) {
      chunk += stored_damage::WithHeader(packed[i % packed.size()], [i](PacketHeader& header) {
        header.m_dwIp = MachineIp(i % kMachines);
        header.m_Time = kDayStart + uint64_t(i) * 10'000;  // a millisecond apart
      });
      if (chunk.size() > (8 << 20) || i + 1 == kRecords) {
        if (!days.AppendBytes("20240115", ".data", chunk)) std::abort();
        m_bytes += chunk.size();
        chunk.clear();
      }
    }
    m_file = days.FilePath("20240115", ".data");
  }

  std::filesystem::path m_folder;
  std::filesystem::path m_file;
  uint64_t m_bytes = 0;
};

}  // namespace bench_logs
