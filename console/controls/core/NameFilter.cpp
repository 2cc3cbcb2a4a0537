#include "console/controls/core/NameFilter.h"

#include <algorithm>

std::u16string QtNameFilter(std::u16string_view mfcFilter) {
  std::u16string out;
  while (!mfcFilter.empty()) {
    const size_t bar = mfcFilter.find(u'|');
    if (bar == std::u16string_view::npos || bar == 0) break;
    const std::u16string_view name = mfcFilter.substr(0, bar);
    mfcFilter.remove_prefix(bar + 1);
    size_t end = mfcFilter.find(u'|');
    if (end == std::u16string_view::npos) end = mfcFilter.size();
    const std::u16string_view patterns = mfcFilter.substr(0, end);
    mfcFilter.remove_prefix(std::min(end + 1, mfcFilter.size()));
    if (!out.empty()) out += u";;";
    out += std::u16string(name) + u" (" + std::u16string(patterns) + u")";
  }
  return out;
}
