// Small text helpers of the data model: decimal numbers inside narrow '/'-separated field texts, read as the
// C library reads them (leading white space, an optional sign, the leading digits, 0 without any), names
// compared ignoring ASCII case, and the millisecond tick of the counters.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/XmlValues.h"

inline std::u16string WidenAscii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

inline int32_t FieldInt32(std::string_view text) { return ParseInt32(WidenAscii(text)); }
inline int64_t FieldInt64(std::string_view text) { return ParseInt64(WidenAscii(text)); }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Milliseconds since an arbitrary start, wrapping at 32 bits like the system tick count.
inline uint32_t TickCount32() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
