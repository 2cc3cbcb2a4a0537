#include "link/PacketHeader.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <ctime>

namespace {

constexpr size_t kBodyLengthOffset = 42;
// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

template <typename T>
void Put(uint8_t*& out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
}

template <typename T>
T Get(const uint8_t*& in) {
  T value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The stored-log reader reads a header for every record it skips.
    std::memcpy(&value, in, sizeof(T));
    in += sizeof(T);
  } else {
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(*in++) << (8 * i));
  }
  return value;
}

void PutBytes(uint8_t*& out, const uint8_t* bytes, size_t count) {
  std::memcpy(out, bytes, count);
  out += count;
}

void GetBytes(const uint8_t*& in, uint8_t* bytes, size_t count) {
  std::memcpy(bytes, in, count);
  in += count;
}

}  // namespace

uint32_t PacketHeader::AccountWord(int index) const {
  const uint8_t* in = m_szAccount + (index == 0 ? 0 : 4);
  return Get<uint32_t>(in);
}

void PacketHeader::SetAccountWords(uint32_t first, uint32_t second) {
  uint8_t* out = m_szAccount;
  Put(out, first);
  Put(out, second);
}

void PacketHeader::Write(uint8_t* out) const {
  Put(out, m_dwMagic);
  Put(out, m_dwType);
  Put(out, m_dwService);
  PutBytes(out, m_szAccount, sizeof m_szAccount);
  Put(out, m_dwIp);
  PutBytes(out, m_Mac, sizeof m_Mac);
  PutBytes(out, m_Flags, sizeof m_Flags);
  Put(out, m_Time);
  Put(out, m_dwBodyLength);
}

PacketHeader PacketHeader::Read(const uint8_t* in) {
  PacketHeader header;
  header.m_dwMagic = Get<uint32_t>(in);
  header.m_dwType = Get<uint32_t>(in);
  header.m_dwService = Get<uint32_t>(in);
  GetBytes(in, header.m_szAccount, sizeof header.m_szAccount);
  header.m_dwIp = Get<uint32_t>(in);
  GetBytes(in, header.m_Mac, sizeof header.m_Mac);
  GetBytes(in, header.m_Flags, sizeof header.m_Flags);
  header.m_Time = Get<uint64_t>(in);
  header.m_dwBodyLength = Get<uint32_t>(in);
  return header;
}

uint32_t ReadBodyLength(const uint8_t* header) {
  const uint8_t* in = header + kBodyLengthOffset;
  return Get<uint32_t>(in);
}

void WriteBodyLength(uint8_t* header, uint32_t length) {
  uint8_t* out = header + kBodyLengthOffset;
  Put(out, length);
}

uint64_t LocalFileTimeNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t units = duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(now.time_since_epoch()).count();
  return static_cast<uint64_t>(units + static_cast<int64_t>(local.tm_gmtoff) * 10000000) + kFileTimeUnixEpoch;
}
