// A lock of the capture library: the process-wide callback lock and each open adapter's lock. A receive thread
// waits for it with LockUnless, so that it gives up when it is being stopped: closing one adapter from inside
// another adapter's packet callback never waits for a thread that waits for the callback lock.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

class CCapLock {
 public:
  CCapLock() = default;
  CCapLock(const CCapLock&) = delete;
  CCapLock& operator=(const CCapLock&) = delete;

  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  // False, without the lock, once stop is set.
  bool LockUnless(const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_acquire)) {
      if (mutex_.try_lock_for(std::chrono::milliseconds(5))) return true;
    }
    return false;
  }
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::timed_mutex mutex_;
};
