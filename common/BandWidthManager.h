// Bandwidth, traffic and online-time limits of one rule set for the 16 traffic types (0 all traffic, 1 TCP,
// 2 UDP, ... 15 other traffic), each with its three counter records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/RuleAction.h"

class CXmlElement;

class CBandWidthManager {
 public:
  static constexpr int kTypeCount = 16;
  static constexpr size_t kValueCount = 9;
  static constexpr size_t kCounterCount = 3;

  // The nine values of one traffic type, in their text order.
  struct Slot {
    int32_t m_nEnabled = 0;        // bandwidth control on (1) or off (0)
    int32_t m_nUnitMinutes = 1;    // length of the time unit
    int32_t m_nUpKBytes = 2000;    // most kilobytes uploaded per time unit
    int32_t m_nDownKBytes = 4000;  // most kilobytes downloaded per time unit
    int32_t m_nPeriod = 0;         // online-time period: 0 none, 1 a day, 2 a week, 3 a month
    int32_t m_nOnlineMinutes = 300;
    int32_t m_nUpMBytes = 100;    // most megabytes uploaded in the period
    int32_t m_nDownMBytes = 300;  // most megabytes downloaded in the period
    uint8_t m_byAction = kActionAlarm;
    bool operator==(const Slot&) const = default;
  };
  struct Counter {
    uint32_t m_dwStartTick = 0;
    int64_t m_nCount = 0;
  };

  CBandWidthManager() = default;
  virtual ~CBandWidthManager() = default;

  static bool IsType(int type) { return type >= 0 && type < kTypeCount; }

  Slot& GetSlot(int type) { return slots_[type]; }  // type in 0..15
  const Slot& GetSlot(int type) const { return slots_[type]; }
  const Counter& GetCounter(int type, size_t index) const { return counters_[type][index]; }

  // Appends the type's nine values joined by '/' and restarts its counters. A type outside 0..15 is refused.
  bool FormatType(int type, std::string& text);
  // Reads nine '/'-separated values into the type; fewer fields, or a type outside 0..15, change nothing.
  bool ParseType(int type, std::string_view text);
  void ResetCounters();
  // Every value of every type and every counter to 0.
  void Zero();

  // Reads each "FS" child ("FT" type, "FV" values); types without one keep their values. False when the tag
  // is not "CBandWidthManager".
  bool FromXml(const CXmlElement* element);

 private:
  std::array<Slot, kTypeCount> slots_{};
  std::array<std::array<Counter, kCounterCount>, kTypeCount> counters_{};
};
