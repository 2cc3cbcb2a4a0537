/*
 * Compares two machine records for sorting, by the one key that the mode selects. There is no
 * second key, so machines with equal keys compare as 0.
 */
#include "console/machines/core/MachineCompare.h"

#include <arpa/inet.h>
#include <strings.h>

#include "common/MachineControl.h"

namespace {

template <typename T>
int Order(T a, T b) {
  // Compares instead of subtracting: with unsigned values 1 - 2 would wrap to a large positive
  // number.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// ASCII letters fold; the bytes of double-byte characters compare as they stand.
int CompareNoCase(const std::string& a, const std::string& b) {
  const int result = strcasecmp(a.c_str(), b.c_str());
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace

int CMachineCompare::operator()(const CMachineItem* a, const CMachineItem* b) const {
  if (!a || !b) return 0;
  switch (m_mode) {
    case kByName:
      return CompareNoCase(a->GetMachineName(), b->GetMachineName());
    case kByAddress:
      return Order(ntohl(a->m_dwIp), ntohl(b->m_dwIp));
    case kByOnline:
      // The operands are swapped to put online machines first: with only a online, Order(false,
      // true) gives -1.
      return Order(b->m_nOnline == 1, a->m_nOnline == 1);
    case kByTraffic:
      return Order(a->GetOwnRule().m_stats.m_nTraffic, b->GetOwnRule().m_stats.m_nTraffic);
    case kByMark:
      return CompareNoCase(a->GetMarkName(), b->GetMarkName());
    default:
      return 0;
  }
}
