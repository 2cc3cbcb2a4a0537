// The checks of the advanced-rule page and the sending of its rule list, without any window: the 20-rule limit,
// the name search of the page's list, the end time that must follow the start, request 278 with the whole list,
// and the 100 ms that must pass between two sends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CAdvRuleManager;
class CRequestComposer;

inline constexpr size_t kMaxAdvRules = 20;

// Whether a new name is refused: an entry of the list begins with it, ASCII case ignored (the list's own
// prefix search, so the beginning of an existing name is refused too, a longer name that begins with one is not).
bool IsRuleNameTaken(std::span<const std::u16string> names, std::u16string_view name);

// Whether an end time is taken: its minute of the day must come after the start's; seconds do not count.
bool IsEndAfterStart(int32_t startHour, int32_t startMinute, int32_t endHour, int32_t endMinute);

// Request 278 with the whole rule list of (rtype, rid) in packet; 0, or box 319 when the list cannot be written
// or packed.
uint32_t ComposeRuleList(const CAdvRuleManager& list, int32_t rtype, int32_t rid, uint32_t userId,
                         CRequestComposer& composer, std::string& packet);

// The time of the last send, against which a save is refused for 100 ms; never at first.
class CSendInterval {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kMinInterval{100};

  explicit CSendInterval(Clock clock = &std::chrono::steady_clock::now) : m_clock(std::move(clock)) {}
  void SetClock(Clock clock) { m_clock = std::move(clock); }

  // Whether a send may go now; if so, that time is returned for Sent.
  std::optional<std::chrono::steady_clock::time_point> Due() const;
  void Sent(std::chrono::steady_clock::time_point at) { m_last = at; }

 private:
  Clock m_clock;
  std::optional<std::chrono::steady_clock::time_point> m_last;
};
