// What the login dialog checks and stores on OK, and the caption that it renews ten times a second.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CConsoleSettings;

struct LoginEntry {
  std::u16string user;
  std::u16string password;
  std::u16string server;  // dotted IPv4
};

// The server address on which an empty password is accepted: the server's own machine.
inline constexpr char16_t kLocalServer[] = u"127.0.0.1";

// 0 when the entry may log in, else the box to show: 178 for an empty user name, 405 for an empty password
// with any server but 127.0.0.1.
uint32_t CheckLoginEntry(const LoginEntry& entry);

// The typed password, its MD5 digest (of the ANSI text), the server and the user into settings, which then
// saves its items. Only for an entry that passed the check. False when saving failed.
bool StoreLoginEntry(const LoginEntry& entry, CConsoleSettings& settings);

// "%d%x%x" of three tick counts taken modulo 9, 99 and 999, then the MD5 digest of the 16-byte local-time
// record (year, month, day of week, day, hour, minute, second, milliseconds; 16 bits each, little-endian).
std::u16string FormatLoginCaption(uint32_t tick1, uint32_t tick2, uint32_t tick3,
                                  const std::array<uint16_t, 8>& localTime);
// The same with the millisecond tick read anew for each count and the local time now.
std::u16string LoginCaptionNow();
