// A lock of the capture library: the process-wide callback lock and each open adapter's lock. A receive thread
// waits for it with LockUnless, so that it gives up when it is being stopped: closing one adapter from inside
// another adapter's packet callback never waits for a thread that waits for the callback lock.
// Made of a mutex and a condition variable, whose timed wait the thread sanitizer follows (a timed mutex's
// is not followed there).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CCapLock {
 public:
  CCapLock() = default;
  CCapLock(const CCapLock&) = delete;
  CCapLock& operator=(const CCapLock&) = delete;

  void Lock() {
    std::unique_lock hold(m_mutex);
    m_free.wait(hold, [this] { return !m_held; });
    m_held = true;
  }
  // Wakes a waiter before letting go of the mutex, so that the lock is not touched once another thread may own
  // (and end) it.
  void Unlock() {
    std::lock_guard hold(m_mutex);
    m_held = false;
    m_free.notify_one();
  }
  // False, without the lock, once stop is set. Whoever sets stop does not wake the waiter, so it looks again
  // every few milliseconds.
  bool LockUnless(const std::atomic<bool>& stop) {
    std::unique_lock hold(m_mutex);
    for (;;) {
      if (stop.load(std::memory_order_acquire)) return false;
      if (!m_held) break;
      m_free.wait_for(hold, std::chrono::milliseconds(5));
    }
    m_held = true;
    return true;
  }
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::mutex m_mutex;
  std::condition_variable m_free;
  bool m_held = false;
};
