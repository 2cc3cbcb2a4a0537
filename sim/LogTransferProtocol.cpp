/*
 * Holds the rules for day names and subtypes: which words name a subtype, what a day folder's name
 * looks like and which of its files a subtype covers.
 */
#include "sim/LogTransferProtocol.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/ModelText.h"

namespace log_transfer {

// On an unknown word subtype keeps the value it had.
bool ParseSubtype(std::string_view text, Subtype& subtype) {
  static constexpr std::array<std::pair<std::string_view, Subtype>, 5> kNames = {{{"DATA", Subtype::kData},
                                                                                  {"MAIL", Subtype::kMail},
                                                                                  {"FTP", Subtype::kFtp},
                                                                                  {"WEB", Subtype::kWeb},
                                                                                  {"ALL", Subtype::kAll}}};
  for (const auto& [name, value] : kNames) {
    if (EqualsNoCase(text, name)) {
      subtype = value;
      return true;
    }
  }
  return false;
}

// Only the form is tested, not the calendar. The fixed width makes the order of the strings the
// order of the days.
bool IsDayName(std::string_view text) {
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool BelongsToSubtype(Subtype subtype, std::string_view day, std::string_view pathInDay) {
  if (subtype == Subtype::kAll) return true;
  // The day's own files are named by the last two digits: "20240315" gives "15", hence "15.data".
  // A shorter day is taken whole, which keeps substr within range.
  const std::string stem(day.substr(day.size() < 2 ? 0 : day.size() - 2));
  if (subtype == Subtype::kData) {
    return pathInDay == stem + ".data" || pathInDay == stem + ".warn" || pathInDay == stem + ".flux";
  }
  // The stand-in tells the backed-up items of one service from another's by neither folder nor record.
  return pathInDay == stem + ".file" || pathInDay.find('/') != std::string_view::npos;
}

}  // namespace log_transfer
