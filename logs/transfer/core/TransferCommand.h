// The log transfer program's command line: one token an argument, in the order "IP:%s" "PORT:%d" "SDATE:%s"
// "EDATE:%s" "PATH:%s" "TYPE:LOG" "SUBTYPE:%s" "USER:%s" "PW:%s", and the day texts it carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the program fetches: the record, alarm and statistics files (DATA), the backed-up items of a service
// (MAIL, FTP, WEB), or everything (ALL).
namespace transfer_subtype {
inline constexpr std::u16string_view kData = u"DATA";
inline constexpr std::u16string_view kMail = u"MAIL";
inline constexpr std::u16string_view kFtp = u"FTP";
inline constexpr std::u16string_view kWeb = u"WEB";
inline constexpr std::u16string_view kAll = u"ALL";
}  // namespace transfer_subtype

struct TransferRequest {
  static constexpr uint16_t kDefaultPort = 8084;

  std::u16string server;  // dotted IPv4
  uint16_t port = kDefaultPort;
  std::string startDay;  // "YYYYMMDD"
  std::string endDay;
  std::u16string folder;  // as it is: one argument, so a space needs no quotes
  std::u16string subtype;
  std::u16string user;
  // The password typed at login: the peer's command line is the only place it goes.
  std::u16string password;
};

std::vector<std::u16string> TransferArguments(const TransferRequest& request);

// "%04d%02d%02d".
std::string DayText(int year, int month, int day);
