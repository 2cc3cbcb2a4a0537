// The order of machines inside a group when the machine tree sorts them: by machine name, address, online
// state, day traffic or mark name.
#pragma once

#include <cstdint>

class CMachineItem;

class CMachineCompare {
 public:
  enum Mode : int32_t { kByName = 0, kByAddress = 1, kByOnline = 2, kByTraffic = 3, kByMark = 4 };

  explicit CMachineCompare(int32_t mode) : m_mode(mode) {}

  // <0 when a goes first, >0 when b does, 0 when equal: also when either record is missing or the mode is
  // unknown. Names compare ignoring case as ANSI text; traffic is the machines' own day counters, ascending.
  int operator()(const CMachineItem* a, const CMachineItem* b) const;

 private:
  int32_t m_mode;
};
