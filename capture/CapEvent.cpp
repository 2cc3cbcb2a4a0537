#include "capture/CapEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The calling thread's wake descriptor: an eventfd that setters write and the thread polls while it waits, beside
// the descriptors of the events' sources. Made on the thread's first wait, closed when the thread ends.
class CThreadWake {
 public:
  CThreadWake() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~CThreadWake() {
    if (fd_ >= 0) close(fd_);
  }
  CThreadWake(const CThreadWake&) = delete;
  CThreadWake& operator=(const CThreadWake&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

int ThreadWakeFd() {
  thread_local CThreadWake wake;
  return wake.fd();
}

void Wake(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

void ClearWake(int fd) {
  uint64_t count;
  [[maybe_unused]] const ssize_t taken = read(fd, &count, sizeof count);
}

timespec Timespec(std::chrono::nanoseconds left) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
}

}  // namespace

struct CCapEvent::Waiter {
  int wakeFd;
  std::thread::id thread;
};

struct CCapEvent::Source {
  Source(int fd, Pump function) : descriptor(fd), pump(std::move(function)) {}
  const int descriptor;
  const Pump pump;
  std::mutex running;    // held while the pump runs
  bool attached = true;  // under running
  std::atomic<bool> maybeMore{true};

  // Runs the pump once, after any other waiter's run has ended.
  void Run() {
    std::lock_guard lock(running);
    if (attached) maybeMore.store(pump(), std::memory_order_relaxed);
  }
};

struct CCapEvent::Sink {
  explicit Sink(std::function<void()> function) : take(std::move(function)) {}
  const std::function<void()> take;
  std::mutex running;    // held while take runs
  bool attached = true;  // under running

  // Takes every signal, unless another thread is taking them already: that one sees this signal before it stops.
  void Take(std::atomic<bool>& signalled) {
    while (signalled.load(std::memory_order_acquire)) {
      std::unique_lock lock(running, std::try_to_lock);
      if (!lock.owns_lock() || !attached) return;
      while (signalled.exchange(false, std::memory_order_acq_rel)) take();
    }
  }
};

struct CCapEvent::State {
  std::atomic<bool> signalled{false};
  std::atomic<bool> sourced{false};  // the event has a source
  std::atomic<bool> sunk{false};     // a sink takes the signals
  std::mutex mutex;                  // waiters, source and sink
  std::vector<Waiter*> waiters;
  std::shared_ptr<Source> source;
  std::shared_ptr<Sink> sink;

  // Caller holds mutex. A waiter that sets its own event is awake already.
  void WakeWaiters() const {
    const std::thread::id self = std::this_thread::get_id();
    for (const Waiter* waiter : waiters) {
      if (waiter->thread != self) Wake(waiter->wakeFd);
    }
  }
};

CCapEvent CCapEvent::Make() {
  CCapEvent event;
  event.state_ = std::make_shared<State>();
  return event;
}

bool CCapEvent::Set() const {
  if (!state_) return false;
  const bool already = state_->signalled.exchange(true, std::memory_order_acq_rel);
  if (state_->sunk.load(std::memory_order_acquire)) {
    std::shared_ptr<Sink> sink;
    {
      std::lock_guard lock(state_->mutex);
      sink = state_->sink;
    }
    if (sink) sink->Take(state_->signalled);
    return true;
  }
  if (already) return true;
  std::lock_guard lock(state_->mutex);
  state_->WakeWaiters();
  return true;
}

bool CCapEvent::TryTake() const {
  bool expected = true;
  return state_->signalled.load(std::memory_order_relaxed) &&
         state_->signalled.compare_exchange_strong(expected, false, std::memory_order_acq_rel);
}

std::shared_ptr<CCapEvent::Source> CCapEvent::CurrentSource() const {
  if (!state_->sourced.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard lock(state_->mutex);
  return state_->source;
}

void CCapEvent::AttachSource(int descriptor, Pump pump) const {
  if (!state_) return;
  DetachSource();
  auto source = std::make_shared<Source>(descriptor, std::move(pump));
  std::lock_guard lock(state_->mutex);
  state_->source = std::move(source);
  state_->sourced.store(true, std::memory_order_release);
  state_->WakeWaiters();  // so that they poll the new descriptor
}

void CCapEvent::DetachSource() const {
  if (!state_) return;
  std::shared_ptr<Source> source;
  {
    std::lock_guard lock(state_->mutex);
    source = std::move(state_->source);
    state_->sourced.store(false, std::memory_order_release);
    state_->WakeWaiters();  // so that they stop polling the descriptor
  }
  if (!source) return;
  std::lock_guard running(source->running);
  source->attached = false;
}

void CCapEvent::AttachSink(std::function<void()> take) const {
  if (!state_) return;
  DetachSink();
  auto sink = std::make_shared<Sink>(std::move(take));
  {
    std::lock_guard lock(state_->mutex);
    state_->sink = sink;
    state_->sunk.store(true, std::memory_order_release);
  }
  sink->Take(state_->signalled);  // a signal that waited already
}

void CCapEvent::DetachSink() const {
  if (!state_) return;
  std::shared_ptr<Sink> sink;
  {
    std::lock_guard lock(state_->mutex);
    sink = std::move(state_->sink);
    state_->sunk.store(false, std::memory_order_release);
  }
  if (!sink) return;
  std::lock_guard running(sink->running);
  sink->attached = false;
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
  if (taken >= 0) return taken;
  // A source that left more behind is asked again before anything sleeps.
  bool anySource = false;
  for (uint32_t i = 0; i < count; ++i) {
    const std::shared_ptr<Source> source = events[i].CurrentSource();
    anySource = anySource || source;
    if (source && source->maybeMore.load(std::memory_order_relaxed)) source->Run();
  }
  taken = take();
  if (taken >= 0 || (timeoutMs == 0 && !anySource)) return taken;

  const int wakeFd = ThreadWakeFd();
  if (wakeFd < 0) return kCapWaitFailed;
  const bool timed = timeoutMs != kCapWaitInfinite;
  const auto deadline = timed ? std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)
                              : std::chrono::steady_clock::time_point::max();
  Waiter waiter{wakeFd, std::this_thread::get_id()};
  for (uint32_t i = 0; i < count; ++i) {
    std::lock_guard lock(events[i].state_->mutex);
    events[i].state_->waiters.push_back(&waiter);
  }
  std::array<std::shared_ptr<Source>, kCapMaxWaitEvents> sources;
  for (bool first = true;; first = false) {
    // Registered before looking again, so a signal set from here on wakes this waiter.
    taken = take();
    if (taken >= 0) break;
    std::array<pollfd, kCapMaxWaitEvents + 1> polled;
    polled[0] = {wakeFd, POLLIN, 0};
    uint32_t watched = 0;
    for (uint32_t i = 0; i < count; ++i) {
      std::shared_ptr<Source> source = events[i].CurrentSource();
      if (!source) continue;
      polled[1 + watched] = {source->descriptor, POLLIN, 0};
      sources[watched++] = std::move(source);
    }
    // Descriptors are looked at once even when the time is up.
    timespec left;
    if (timed) {
      const auto remaining = deadline - std::chrono::steady_clock::now();
      if (remaining <= std::chrono::nanoseconds::zero() && !first) break;
      left = Timespec(std::max<std::chrono::nanoseconds>(remaining, std::chrono::nanoseconds::zero()));
    }
    const int ready = ppoll(polled.data(), 1 + watched, timed ? &left : nullptr, nullptr);
    if (ready < 0 && errno != EINTR) {
      taken = kCapWaitFailed;
      break;
    }
    if (ready <= 0) continue;
    if (polled[0].revents) ClearWake(wakeFd);
    for (uint32_t k = 0; k < watched; ++k) {
      if (polled[1 + k].revents) sources[k]->Run();
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    std::lock_guard lock(events[i].state_->mutex);
    std::erase(events[i].state_->waiters, &waiter);
  }
  return taken;
}
