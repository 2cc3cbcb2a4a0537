#include "capture/CapEvent.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

struct CCapEvent::Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
};

struct CCapEvent::State {
  std::atomic<bool> signalled{false};
  std::mutex mutex;  // waiters
  std::vector<Waiter*> waiters;
};

CCapEvent CCapEvent::Make() {
  CCapEvent event;
  event.state_ = std::make_shared<State>();
  return event;
}

bool CCapEvent::Set() const {
  if (!state_) return false;
  if (state_->signalled.exchange(true, std::memory_order_acq_rel)) return true;
  std::lock_guard lock(state_->mutex);
  for (Waiter* waiter : state_->waiters) {
    {
      std::lock_guard wake(waiter->mutex);
      waiter->woken = true;
    }
    waiter->cv.notify_one();
  }
  return true;
}

bool CCapEvent::TryTake() const {
  bool expected = true;
  return state_->signalled.load(std::memory_order_relaxed) &&
         state_->signalled.compare_exchange_strong(expected, false, std::memory_order_acq_rel);
}

int CCapEvent::WaitAny(const CCapEvent* events, uint32_t count, uint32_t timeoutMs) {
  if (count == 0 || count > kCapMaxWaitEvents) return kCapWaitFailed;
  for (uint32_t i = 0; i < count; ++i) {
    if (!events[i]) return kCapWaitFailed;
  }
  auto take = [&]() -> int {
    for (uint32_t i = 0; i < count; ++i) {
      if (events[i].TryTake()) return static_cast<int>(i);
    }
    return kCapWaitTimeout;
  };
  int taken = take();
  if (taken >= 0 || timeoutMs == 0) return taken;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Waiter waiter;
  for (uint32_t i = 0; i < count; ++i) {
    std::lock_guard lock(events[i].state_->mutex);
    events[i].state_->waiters.push_back(&waiter);
  }
  for (;;) {
    // Registered before looking again, so a signal set from here on wakes this waiter.
    taken = take();
    if (taken >= 0) break;
    std::unique_lock lock(waiter.mutex);
    if (timeoutMs == kCapWaitInfinite) {
      waiter.cv.wait(lock, [&] { return waiter.woken; });
    } else if (!waiter.cv.wait_until(lock, deadline, [&] { return waiter.woken; })) {
      lock.unlock();
      taken = take();
      break;
    }
    waiter.woken = false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    std::lock_guard lock(events[i].state_->mutex);
    std::erase(events[i].state_->waiters, &waiter);
  }
  return taken;
}
