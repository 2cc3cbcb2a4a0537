/*
 * Keeps a failure count and the last failure time per address; the wait is worked out from them on
 * demand, not stored.
 */
#include "sim/LoginThrottle.h"

#include <algorithm>

int64_t CLoginThrottle::AnswerAt(const std::string& address) const {
  const auto found = m_failures.find(address);
  if (found == m_failures.end() || m_baseDelayMs <= 0) return 0;
  // Doubling past 2^20 only ever meets the cap.
  const int doublings = std::min(found->second.count - 1, 20);
  // With a base of 1000, a third failure gives 1000 << 2, so 4000 ms after lastMs.
  return found->second.lastMs + std::min(m_baseDelayMs << doublings, kMaxDelayMs);
}

void CLoginThrottle::Failed(const std::string& address, int64_t nowMs) {
  Failures& failures = m_failures[address];
  ++failures.count;
  failures.lastMs = nowMs;
}

void CLoginThrottle::Forget(int64_t nowMs) {
  std::erase_if(m_failures, [nowMs](const auto& entry) { return nowMs - entry.second.lastMs > kForgetMs; });
}
