// An auto-reset event: Set wakes one waiter, or the next one to wait, and the event is clear again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class CAutoResetEvent {
 public:
  void Set() {
    {
      std::lock_guard lock(m_mutex);
      m_signalled = true;
    }
    m_changed.notify_one();
  }

  void Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_signalled; });
    m_signalled = false;
  }

  // False when timeout passed without a Set.
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [this] { return m_signalled; })) return false;
    m_signalled = false;
    return true;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_signalled = false;
};
