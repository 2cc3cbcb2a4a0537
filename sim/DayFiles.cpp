#include "sim/DayFiles.h"

#include <cstdio>
#include <fstream>

namespace {

// Days from 1970-01-01 of a civil date (the published days-from-civil algorithm).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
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
  const int64_t seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                          hour * 3600 + minute * 60 + second;
  return kFileTimeUnixEpoch + static_cast<uint64_t>(seconds) * 10'000'000;
}

std::filesystem::path CDayFiles::FilePath(std::string_view day, std::string_view extension) const {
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
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

namespace stored_damage {

std::string WithHeader(std::string packed, const std::function<void(PacketHeader&)>& change) {
  if (packed.size() < kPacketHeaderSize) return packed;
  auto* bytes = reinterpret_cast<uint8_t*>(packed.data());
  PacketHeader header = PacketHeader::Read(bytes);
  change(header);
  header.Write(bytes);
  return packed;
}

std::string Junk(size_t count) { return std::string(count, '\xA5'); }

}  // namespace stored_damage
