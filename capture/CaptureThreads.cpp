#include "capture/CaptureThreads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "capture/Driver.h"
#include "capture/Ring.h"

namespace {

void SleepMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// The highest normal priority: two steps above the process's (as far as the system lets this process go).
void RaisePriority() {
  const pid_t thread = gettid();
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
  if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(thread), current - 2);
}

// Forwarded records per signal of the send event, so that the driver starts sending while a long drain goes on.
constexpr uint32_t kForwardBatch = 64;

// True when the record went into the send ring; the caller signals the send event.
bool ForwardRecord(CapReceiveContext& context, const uint8_t* record) {
  CapAdapter& adapter = *context.adapter;
  bool forwarded = false;
  bool damaged = false;
  adapter.lock.Lock();
  if (adapter.lockExists && adapter.sendRing) forwarded = RingForwardRecord(adapter.sendRing, record, &damaged);
  adapter.lock.Unlock();
  if (damaged && !adapter.sendDamageReported.exchange(true)) {
    StartExceptionCallback(adapter, context.exceptionCallback);
  }
  return forwarded;
}

// Hands every new record to the packet callback; false when the thread is to end.
bool DrainReceiveRing(CapReceiveContext& context, const CCapEvent& sendEvent, bool& damageReported) {
  CCapLock& callbackLock = CapState().callbackLock;
  const bool forwarding = context.workMode != CAPDLL_WORKMODE_NOFORWARD;
  bool damaged = false;
  uint32_t unsignalled = 0;  // forwarded records the driver has not been told of
  while (uint8_t* record = RingReadNext(context.recvRing, &damaged)) {
    if (context.packetCallback) {
      if (!callbackLock.LockUnless(context.stop)) return false;
      context.packetCallback(context.adapter, nullptr, record + kRingRecordHead,
                             RingRecordLength(record) - kRingRecordHead, record + kRecordKind, record + kRecordFlag);
      callbackLock.Unlock();
      // The callback may have closed this adapter: then its rings are gone.
      if (context.stop) return false;
    }
    if (forwarding && record[kRecordKind] != kRingKindNoForward && ForwardRecord(context, record) &&
        ++unsignalled == kForwardBatch) {
      sendEvent.Set();
      unsignalled = 0;
    }
    RingReleaseRecord(record);
  }
  if (unsignalled) sendEvent.Set();
  // A damaged ring is reported once until it reads cleanly again.
  if (damaged && !damageReported) StartExceptionCallback(*context.adapter, context.exceptionCallback);
  damageReported = damaged;
  return true;
}

}  // namespace

void ReceiveThread(std::shared_ptr<CapReceiveContext> context) {
  RaisePriority();
  IQXCapDriver& driver = QXCapDriver();
  const CCapEvent waits[3] = {driver.ResolveEvent(context->recvEvent), driver.ResolveEvent(context->exceptionEvent),
                              driver.ResolveEvent(context->exitEvent)};
  const CCapEvent sendEvent = driver.ResolveEvent(context->sendEvent);
  bool damageReported = false;
  for (;;) {
    const int woken = CCapEvent::WaitAny(waits, 3, kCapWaitInfinite);
    if (context->stop) return;
    switch (woken) {
      case 0:
        if (!DrainReceiveRing(*context, sendEvent, damageReported)) return;
        break;
      case 1:
        StartExceptionCallback(*context->adapter, context->exceptionCallback);
        break;
      case 2:
        return;
      default:
        SleepMillisecond();
        break;
    }
  }
}

void ExceptionCallbackThread(ExceptionCallback callback, CAPDLL_HANDLE adapter) { callback(adapter, nullptr); }

void ResetNotifyThread(std::shared_ptr<std::atomic<bool>> stop, uint32_t resetEvent, uint32_t exitEvent) {
  const uint32_t waits[2] = {resetEvent, exitEvent};
  for (;;) {
    const int woken = QXCapDriver().WaitEvents(waits, 2, kCapWaitInfinite);
    if (*stop || woken == 1) return;
    if (woken != 0) {
      SleepMillisecond();
      continue;
    }
    if (ResetCallback callback = CapState().resetCallback.load()) callback();
    if (*stop) return;  // the callback stopped the library
  }
}

bool StartCapThread(std::thread& thread, std::function<void()> body) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    try {
      thread = std::thread(body);
      return true;
    } catch (const std::system_error&) {
      SleepMillisecond();
    }
  }
  return false;
}

void JoinCapThread(std::thread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

void StartExceptionCallback(CapAdapter& adapter, ExceptionCallback callback) {
  if (!callback) return;
  std::lock_guard lock(adapter.exceptionMutex);
  std::erase_if(adapter.exceptionThreads, [](CapExceptionThread& finished) {
    if (!*finished.done) return false;
    finished.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  CapExceptionThread started{std::thread(), done};
  CAPDLL_HANDLE handle = &adapter;
  if (StartCapThread(started.thread, [callback, handle, done] {
        ExceptionCallbackThread(callback, handle);
        *done = true;
      })) {
    adapter.exceptionThreads.push_back(std::move(started));
  }
}

void JoinExceptionThreads(CapAdapter& adapter) {
  std::vector<CapExceptionThread> threads;
  {
    std::lock_guard lock(adapter.exceptionMutex);
    threads.swap(adapter.exceptionThreads);
  }
  for (CapExceptionThread& entry : threads) JoinCapThread(entry.thread);
}
