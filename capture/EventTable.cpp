#include "capture/EventTable.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <vector>

struct CEventTable::Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
};

struct CEventTable::Event {
  std::atomic<bool> signalled{false};
  std::mutex mutex;  // waiters
  std::vector<Waiter*> waiters;

  bool TryTake() {
    bool expected = true;
    return signalled.load(std::memory_order_relaxed) &&
           signalled.compare_exchange_strong(expected, false, std::memory_order_acq_rel);
  }
  void Add(Waiter* waiter) {
    std::lock_guard lock(mutex);
    waiters.push_back(waiter);
  }
  void Remove(Waiter* waiter) {
    std::lock_guard lock(mutex);
    std::erase(waiters, waiter);
  }
};

std::shared_ptr<CEventTable::Event> CEventTable::Find(uint32_t handle) {
  std::shared_lock lock(mutex_);
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

uint32_t CEventTable::AddHandle(std::shared_ptr<Event> event) {
  // Caller holds mutex_ exclusively.
  const uint32_t handle = nextHandle_++;
  if (handle == 0) return 0;  // all handles used up
  handles_.emplace(handle, std::move(event));
  return handle;
}

uint32_t CEventTable::Create(const char16_t* name) {
  for (uint32_t left = failCreates_.load(); left > 0;) {
    if (failCreates_.compare_exchange_weak(left, left - 1)) return 0;
  }
  std::unique_lock lock(mutex_);
  if (!name || !*name) return AddHandle(std::make_shared<Event>());
  std::weak_ptr<Event>& slot = names_[std::u16string(name)];
  std::shared_ptr<Event> event = slot.lock();
  if (!event) {
    event = std::make_shared<Event>();
    slot = event;
  }
  return AddHandle(std::move(event));
}

uint32_t CEventTable::Open(const char16_t* name) {
  if (!name || !*name) return 0;
  std::unique_lock lock(mutex_);
  auto it = names_.find(std::u16string(name));
  if (it == names_.end()) return 0;
  std::shared_ptr<Event> event = it->second.lock();
  return event ? AddHandle(std::move(event)) : 0;
}

bool CEventTable::Set(uint32_t handle) {
  std::shared_ptr<Event> event = Find(handle);
  if (!event) return false;
  if (event->signalled.exchange(true, std::memory_order_acq_rel)) return true;
  std::lock_guard lock(event->mutex);
  for (Waiter* waiter : event->waiters) {
    {
      std::lock_guard wake(waiter->mutex);
      waiter->woken = true;
    }
    waiter->cv.notify_one();
  }
  return true;
}

int CEventTable::Wait(const uint32_t* handles, uint32_t count, uint32_t timeoutMs) {
  if (count == 0 || count > kCapMaxWaitEvents) return kCapWaitFailed;
  std::array<std::shared_ptr<Event>, kCapMaxWaitEvents> events;
  for (uint32_t i = 0; i < count; ++i) {
    events[i] = Find(handles[i]);
    if (!events[i]) return kCapWaitFailed;
  }
  auto take = [&]() -> int {
    for (uint32_t i = 0; i < count; ++i) {
      if (events[i]->TryTake()) return static_cast<int>(i);
    }
    return kCapWaitTimeout;
  };
  int taken = take();
  if (taken >= 0 || timeoutMs == 0) return taken;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Waiter waiter;
  for (uint32_t i = 0; i < count; ++i) events[i]->Add(&waiter);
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
  for (uint32_t i = 0; i < count; ++i) events[i]->Remove(&waiter);
  return taken;
}

void CEventTable::Close(uint32_t handle) {
  std::shared_ptr<Event> event;
  std::unique_lock lock(mutex_);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  event = std::move(it->second);
  handles_.erase(it);
  // Forget names whose event is gone.
  if (event.use_count() == 1) {
    event.reset();
    std::erase_if(names_, [](const auto& entry) { return entry.second.expired(); });
  }
}
