// An auto-reset event of the driver seam, as a thread holds it once its handle is resolved: set it, or wait until
// one of several is set and take that signal. Threads that set or wait on the same events for every batch of frames
// resolve the handles once and keep these, so that no handle is looked up per frame.
//
// An event may have a source: a descriptor and a pump that takes what the descriptor has and sets the event. A
// thread that waits on such an event runs the pump itself whenever the descriptor is readable, so that what feeds
// the event needs no thread of its own and no thread wakes another for it. Likewise an event may have a sink, which
// takes its signals on the thread that sets it, in place of any waiter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

constexpr uint32_t kCapWaitInfinite = 0xFFFFFFFF;
constexpr int kCapWaitTimeout = -1;
constexpr int kCapWaitFailed = -2;
constexpr uint32_t kCapMaxWaitEvents = 8;

class CCapEvent {
 public:
  // Runs on a waiting thread, never on two at once; true when it is worth running again before the waiter polls
  // the descriptor.
  using Pump = std::function<bool()>;

  // An empty event: setting it fails, waiting on it fails.
  CCapEvent() = default;
  // A new event, not signalled.
  static CCapEvent Make();

  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const CCapEvent& other) const = default;

  // False for an empty event.
  bool Set() const;
  // Waits until one of the events is signalled and takes its signal: its index, kCapWaitTimeout or kCapWaitFailed
  // (an empty event, none, or more than kCapMaxWaitEvents). The lowest index wins when several are signalled.
  static int WaitAny(const CCapEvent* events, uint32_t count, uint32_t timeoutMs);

  // Sources and sinks of an empty event are ignored.
  // Feeds the event from the descriptor through the pump (replacing any source it had).
  void AttachSource(int descriptor, Pump pump) const;
  // Returns once no pump of the event runs any more; waiters go on waiting for its other signals.
  void DetachSource() const;
  // Runs the sink for the event's signals on the threads that set it, never on two at once (a setter that finds
  // it running leaves its signal to the running one).
  void AttachSink(std::function<void()> sink) const;
  // Returns once no sink of the event runs any more.
  void DetachSink() const;

 private:
  struct State;
  struct Source;
  struct Sink;
  struct Waiter;

  bool TryTake() const;
  std::shared_ptr<Source> CurrentSource() const;

  std::shared_ptr<State> state_;
};
