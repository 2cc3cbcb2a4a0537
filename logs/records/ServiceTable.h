// The service codes of the stored records: the display name of each code and the mask bits that select it in a
// log query (the record matcher) or an alarm query (the alarm matcher).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct ServiceEntry {
  uint32_t code;
  // Empty for the six codes that are selected but have no name ("UnKnow").
  std::u16string_view name;
  // The record matcher passes the code when the query's mask has any of these bits.
  uint64_t recordBits;
  // The one bit the alarm matcher needs, kNoAlarmBit, or kAlarmAlways.
  int alarmBit;
};

inline constexpr int kNoAlarmBit = -1;
inline constexpr int kAlarmAlways = 64;

// Every entry, sorted by code.
std::span<const ServiceEntry> ServiceEntries();
// The entry of code, or null for a code outside the table.
const ServiceEntry* FindService(uint32_t code);
