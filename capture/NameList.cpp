/*
 * Walks the bytes two at a time, gathering units until a NUL completes the name; an odd last byte
 * is ignored.
 */
#include "capture/NameList.h"

std::vector<std::u16string> ParseAdapterNames(const uint8_t* bytes, size_t length, size_t maxNames) {
  std::vector<std::u16string> names;
  std::u16string current;
  size_t units = 0;  // of the current name, counted past the cut
  for (size_t i = 0; i + 1 < length && names.size() < maxNames; i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));  // little-endian
    if (unit != 0) {
      if (units++ < kCapMaxNameUnits) current.push_back(unit);
      continue;
    }
    if (units == 0) break;
    names.push_back(std::move(current));
    // A moved-from string has unspecified contents.
    current.clear();
    units = 0;
  }
  return names;
}
