// A recursive lock: the same thread may take it again while it holds it. Embedded in the set containers,
// the rule lists, the managers and the links.
#pragma once

#include <mutex>

class CCriticalLock {
 public:
  CCriticalLock() = default;
  virtual ~CCriticalLock() = default;
  CCriticalLock(const CCriticalLock&) = delete;
  CCriticalLock& operator=(const CCriticalLock&) = delete;

  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  // BasicLockable, so std::lock_guard / std::unique_lock work on it.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::recursive_mutex mutex_;
};
