// Named auto-reset events of the driver seam behind 32-bit handles: created not signalled, a wait takes the signal
// of one event and resets it. Creating an existing name opens that event; a name goes with the last handle of its
// event. Handles are never handed out twice. A thread that uses the same events many times resolves their handles
// once (Resolve) and sets and waits on the resolved events.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "capture/CapEvent.h"

class CEventTable {
 public:
  CEventTable() = default;
  CEventTable(const CEventTable&) = delete;
  CEventTable& operator=(const CEventTable&) = delete;

  // A null or empty name creates an unnamed event. 0 on failure.
  uint32_t Create(const char16_t* name);
  // 0 when no event has that name.
  uint32_t Open(const char16_t* name);
  // The event behind the handle, empty when there is none. It stays usable after the handle is closed.
  CCapEvent Resolve(uint32_t handle);
  bool Set(uint32_t handle) { return Resolve(handle).Set(); }
  // CCapEvent::WaitAny over the events behind the handles; kCapWaitFailed when one is unknown.
  int Wait(const uint32_t* handles, uint32_t count, uint32_t timeoutMs);
  void Close(uint32_t handle);

  // Fault for tests: the next times creations fail.
  void FailCreates(uint32_t times) { failCreates_ = times; }

 private:
  uint32_t AddHandle(const CCapEvent& event);

  std::shared_mutex mutex_;
  std::unordered_map<uint32_t, CCapEvent> handles_;
  std::map<std::u16string, CCapEvent> names_;
  uint32_t nextHandle_ = 1;
  std::atomic<uint32_t> failCreates_{0};
};
