// Writes the seed corpus of the record-file fuzz target with the day-folder writer: a day file of every record
// kind the viewers read, and the damaged forms the reader must find its way back from.
//   make-record-corpus <folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "sim/DayFiles.h"

namespace {

LiveRecord Record(uint32_t kind, uint32_t service, std::vector<std::pair<const char*, const char*>> fields) {
  LiveRecord record;
  record.kind = kind;
  record.service = service;
  record.ip = 0x1401A8C0;  // 192.168.1.20
  record.time = CDayFiles::FileTime(2024, 1, 15, 12);
  record.flags = 0x09;
  for (const auto& [key, value] : fields) AddStringField(key, ToAnsi(FromUtf8(value)), record.fields);
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  CDayFiles days(argv[1]);
  const char* tp = "pc1/00:11:22:33:44:55/66:77:88:99:AA:BB/10.0.0.1/10.0.0.2/6/1025/80";
  const std::vector<LiveRecord> records = {
      Record(4930, 10, {{"tp", tp}, {"webhost", "a.com"}, {"url", "/x"}, {"refer", "http://a.com/x"}}),
      Record(4946, 120, {{"tp", tp}, {"mfrom", "a@x"}, {"mto", "b@x"}, {"msubject", "报价"}}),
      Record(4962, 140, {{"tp", tp}, {"remark", "上线"}, {"chatcon", ""}}),
      Record(4978, 301, {{"tp", tp}, {"gname", "泡泡堂"}, {"gtype", "休闲"}}),
      Record(4995, 190, {{"tp", tp}, {"fname", "a.txt"}, {"fcmd", "RETR"}, {"fsize", "12"}}),
      Record(5010, 205, {{"winfo", "修改IP"}}),
      Record(8192, 10,
             {{"fi", "pc1/2048/1/0/1/1025/10.0.0.2/80/6/page.htm/\\20240115\\web"},
              {"refer", "a.com"},
              {"msubject", "s"}}),
  };
  std::string all;
  for (const LiveRecord& record : records) all += days.Pack(record);
  const std::string one = days.Pack(records[0]);
  const std::string badMagic = stored_damage::WithHeader(one, [](PacketHeader& h) { h.m_dwMagic = 0x12345678; });
  const std::string longBody = stored_damage::WithHeader(one, [](PacketHeader& h) { h.m_dwBodyLength = 1025; });
  const std::string seeds[][2] = {
      {"kinds", all},
      {"junk-then-record", badMagic.substr(0, 46) + stored_damage::Junk(10) + one},
      {"long-body", longBody + one},
      {"across-block-end", badMagic.substr(0, 46) + stored_damage::Junk(2951) + one},
      {"cut-header", one + one.substr(0, 45)},
      {"day-name", "2024011x\n" + one},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
