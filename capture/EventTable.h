// Named auto-reset events of the driver seam: created not signalled, a wait takes the signal of one event and
// resets it. Creating an existing name opens that event. Handles are 32-bit and never handed out twice.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

constexpr uint32_t kCapWaitInfinite = 0xFFFFFFFF;
constexpr int kCapWaitTimeout = -1;
constexpr int kCapWaitFailed = -2;
constexpr uint32_t kCapMaxWaitEvents = 8;

class CEventTable {
 public:
  CEventTable() = default;
  CEventTable(const CEventTable&) = delete;
  CEventTable& operator=(const CEventTable&) = delete;

  // A null or empty name creates an unnamed event. 0 on failure.
  uint32_t Create(const char16_t* name);
  // 0 when no event has that name.
  uint32_t Open(const char16_t* name);
  bool Set(uint32_t handle);
  // Waits until one of the events is signalled and takes its signal: its index, kCapWaitTimeout or kCapWaitFailed
  // (an unknown handle, or more than kCapMaxWaitEvents).
  int Wait(const uint32_t* handles, uint32_t count, uint32_t timeoutMs);
  void Close(uint32_t handle);

  // Fault for tests: the next times creations fail.
  void FailCreates(uint32_t times) { failCreates_ = times; }

 private:
  struct Waiter;
  struct Event;

  std::shared_ptr<Event> Find(uint32_t handle);
  uint32_t AddHandle(std::shared_ptr<Event> event);

  std::shared_mutex mutex_;
  std::unordered_map<uint32_t, std::shared_ptr<Event>> handles_;
  std::map<std::u16string, std::weak_ptr<Event>> names_;
  uint32_t nextHandle_ = 1;
  std::atomic<uint32_t> failCreates_{0};
};
