// An auto-reset event of the driver seam, as a thread holds it once its handle is resolved: set it, or wait until
// one of several is set and take that signal. Threads that set or wait on the same events for every batch of frames
// resolve the handles once and keep these, so that no handle is looked up per frame.
#pragma once

#include <cstdint>
#include <memory>

constexpr uint32_t kCapWaitInfinite = 0xFFFFFFFF;
constexpr int kCapWaitTimeout = -1;
constexpr int kCapWaitFailed = -2;
constexpr uint32_t kCapMaxWaitEvents = 8;

class CCapEvent {
 public:
  // An empty event: setting it fails, waiting on it fails.
  CCapEvent() = default;
  // A new event, not signalled.
  static CCapEvent Make();

  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const CCapEvent& other) const = default;

  // False for an empty event.
  bool Set() const;
  // Waits until one of the events is signalled and takes its signal: its index, kCapWaitTimeout or kCapWaitFailed
  // (an empty event, none, or more than kCapMaxWaitEvents).
  static int WaitAny(const CCapEvent* events, uint32_t count, uint32_t timeoutMs);

 private:
  struct State;
  struct Waiter;

  bool TryTake() const;

  std::shared_ptr<State> state_;
};
