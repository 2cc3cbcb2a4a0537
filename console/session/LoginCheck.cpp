/*
 * Validates a login entry, copies it into the settings and builds the changing caption text.
 * StoreLoginEntry checks nothing itself and relies on CheckLoginEntry having returned 0.
 * LoginCaptionNow reads the clocks, while FormatLoginCaption depends on its arguments alone, so
 * fixed inputs give a repeatable caption.
 */
#include "console/session/LoginCheck.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/AnsiCodec.h"
#include "common/codec/Md5.h"
#include "console/session/ConsoleSettings.h"
#include "res/ids/LoginIds.h"

namespace {

// The steady clock ignores changes to the system time. The cast keeps the low 32 bits, so the
// count wraps after about 49.7 days.
uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::array<uint16_t, 8> LocalTimeRecord() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // std::tm has no fraction of a second; taking it from the same now keeps all eight fields at one
  // instant.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
  return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
          static_cast<uint16_t>(local.tm_wday),        static_cast<uint16_t>(local.tm_mday),
          static_cast<uint16_t>(local.tm_hour),        static_cast<uint16_t>(local.tm_min),
          static_cast<uint16_t>(local.tm_sec),         static_cast<uint16_t>(millis)};
}

}  // namespace

uint32_t CheckLoginEntry(const LoginEntry& entry) {
  if (entry.user.empty()) return ids::IDS_LOGIN_EMPTY_USER;
  if (entry.password.empty() && entry.server != kLocalServer) return ids::IDS_LOGIN_NEEDS_PASSWORD;
  return 0;
}

bool StoreLoginEntry(const LoginEntry& entry, CConsoleSettings& settings) {
  settings.TypedPassword = entry.password;
  settings.PasswordDigest = Md5String(ToAnsi(entry.password));
  settings.strServer = entry.server;
  settings.strUserName = entry.user;
  return settings.SaveAll(false);
}

std::u16string FormatLoginCaption(uint32_t tick1, uint32_t tick2, uint32_t tick3,
                                  const std::array<uint16_t, 8>& localTime) {
  char counts[32];
  // The longest result is six characters: remainders 8, 98 and 998 print as "8", "62" and "3e6".
  std::snprintf(counts, sizeof counts, "%u%x%x", tick1 % 9, tick2 % 99, tick3 % 999);
  uint8_t record[16];
  for (size_t i = 0; i < localTime.size(); ++i) {
    // Shifting fixes the byte order whatever the host's: 2024 is 0x07E8 and is stored as E8 07.
    record[2 * i] = static_cast<uint8_t>(localTime[i]);
    record[2 * i + 1] = static_cast<uint8_t>(localTime[i] >> 8);
  }
  return FromAnsi(std::string(counts) + Md5Buffer(record, sizeof record));
}

std::u16string LoginCaptionNow() {
  const uint32_t tick1 = TickCount();
  const uint32_t tick2 = TickCount();
  const uint32_t tick3 = TickCount();
  return FormatLoginCaption(tick1, tick2, tick3, LocalTimeRecord());
}
