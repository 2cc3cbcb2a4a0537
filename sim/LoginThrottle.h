// Failed logins counted per source address: after each failure the next answer to that address waits
// longer (the base delay, doubled with every further failure, up to kMaxDelayMs), so reconnecting does not
// buy fresh guesses. A success clears the address; an address quiet for kForgetMs is forgotten.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CLoginThrottle {
 public:
  static constexpr int64_t kMaxDelayMs = 30'000;
  static constexpr int64_t kForgetMs = 15 * 60'000;

  explicit CLoginThrottle(int64_t baseDelayMs) : m_baseDelayMs(baseDelayMs) {}

  // The earliest time at which a login from address may be answered.
  int64_t AnswerAt(const std::string& address) const;
  void Failed(const std::string& address, int64_t nowMs);
  void Succeeded(const std::string& address) { m_failures.erase(address); }
  // Drops the addresses whose last failure is older than kForgetMs.
  void Forget(int64_t nowMs);

 private:
  struct Failures {
    int count = 0;
    int64_t lastMs = 0;
  };
  int64_t m_baseDelayMs;
  std::map<std::string, Failures> m_failures;
};
