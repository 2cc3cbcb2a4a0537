/*
 * Turns live records and statistics into the files of a day. Records pass from Append through Pack
 * to AppendBytes, statistics from WriteFlux through FluxDocument; both paths get their target from
 * FilePath and make the day folder on the way. Record files only grow while the statistics file is
 * replaced, so a caller that writes a day again must remove its record files first.
 */
#include "sim/DayFiles.h"

#include <cstdio>
#include <fstream>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"

namespace {

// Days from 1970-01-01 of a civil date (the published days-from-civil algorithm).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // Years are counted from March so that the leap day comes last: 2006-02-28 is day 364 of year
  // 2005, in era 5, which gives 730485 + 2190 - 719468 = 13207.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

}  // namespace

std::string CDayFiles::DayName(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

uint64_t CDayFiles::FileTime(int year, int month, int day, int hour, int minute, int second) {
  // No time zone is applied; the fields count as they stand. A time between 1601 and 1970 gives
  // negative seconds, and the unsigned sum below wraps round to the right value.
  const int64_t seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                          hour * 3600 + minute * 60 + second;
  return kFileTimeUnixEpoch + static_cast<uint64_t>(seconds) * 10'000'000;
}

std::filesystem::path CDayFiles::FilePath(std::string_view day, std::string_view extension) const {
  // A shorter name is taken whole because size() - 2 would wrap round. 20060228 with .data gives
  // 20060228/28.data.
  std::string file(day.size() < 2 ? day : day.substr(day.size() - 2));
  file += extension;
  return m_folder / std::string(day) / file;
}

std::string CDayFiles::Pack(const LiveRecord& record) {
  std::string packed;
  if (PackLiveRecord(m_composer, record, packed) == 0 || packed.size() > kPacketHeaderSize + kMaxStoredBody) return {};
  return packed;
}

bool CDayFiles::Append(std::string_view day, std::string_view extension, const std::vector<LiveRecord>& records) {
  // All records are packed before the file is touched, so one that fails leaves it as it was. An
  // empty list still creates the file.
  std::string bytes;
  for (const LiveRecord& record : records) {
    const std::string packed = Pack(record);
    if (packed.empty()) return false;
    bytes += packed;
  }
  return AppendBytes(day, extension, bytes);
}

bool CDayFiles::AppendBytes(std::string_view day, std::string_view extension, std::string_view bytes) {
  const std::filesystem::path path = FilePath(day, extension);
  std::error_code error;
  // A failure here needs no check of its own: the file then cannot be opened and the flush below
  // gives false.
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::string CDayFiles::FluxDocument(const std::vector<FluxStat>& stats) {
  CXmlElement root(nullptr, u"FluxLog");
  for (const FluxStat& stat : stats) {
    auto element = std::make_unique<CXmlElement>(nullptr, u"StatLog");
    std::u16string mac;
    MacToString(stat.mac, mac);
    element->SetAttribute(u"ruletype", FromUtf8(std::to_string(stat.ruleType)));
    element->SetAttribute(u"ip", IpToWide(stat.ip));
    element->SetAttribute(u"hname", FromUtf8(stat.name));
    element->SetAttribute(u"mac", mac);
    element->SetAttribute(u"tbytes", FromUtf8(std::to_string(stat.bytes)));
    element->SetAttribute(u"click", FromUtf8(std::to_string(stat.clicks)));
    element->SetAttribute(u"ontime", FromUtf8(std::to_string(stat.onlineMs)));
    root.AddChild(std::move(element));
  }
  std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  root.ToString(text, true);
  return ToUtf8(text);
}

bool CDayFiles::WriteFlux(std::string_view day, const std::vector<FluxStat>& stats) {
  const std::filesystem::path path = FilePath(day, ".flux");
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  // Built before the open, because trunc empties the older file at once.
  const std::string document = FluxDocument(stats);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(document.data(), static_cast<std::streamsize>(document.size()));
  return static_cast<bool>(out.flush());
}

namespace stored_damage {

std::string WithHeader(std::string packed, const std::function<void(PacketHeader&)>& change) {
  // Too short to hold a header: returned unchanged, without calling change.
  if (packed.size() < kPacketHeaderSize) return packed;
  auto* bytes = reinterpret_cast<uint8_t*>(packed.data());
  PacketHeader header = PacketHeader::Read(bytes);
  change(header);
  header.Write(bytes);
  return packed;
}

std::string Junk(size_t count) { return std::string(count, '\xA5'); }

}  // namespace stored_damage
