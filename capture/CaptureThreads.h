// The capture library's threads: one receive thread per open adapter, short-lived exception-callback threads and
// the process's reset-notification thread. Each is stopped by its stop flag and exit event and then joined, never
// killed; a thread that stops itself (from inside its own callback) is let go instead, and touches nothing after.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "capture/CapState.h"

// What a receive thread works on, fixed when it starts.
struct CapReceiveContext {
  std::atomic<bool> stop{false};
  CapAdapter* adapter = nullptr;
  uint8_t* recvRing = nullptr;
  uint32_t recvEvent = 0;
  uint32_t exceptionEvent = 0;
  uint32_t exitEvent = 0;
  uint32_t sendEvent = 0;
  uint32_t workMode = 0;
  PacketCallback packetCallback = nullptr;
  ExceptionCallback exceptionCallback = nullptr;
};

void ReceiveThread(std::shared_ptr<CapReceiveContext> context);
void ExceptionCallbackThread(ExceptionCallback callback, CAPDLL_HANDLE adapter);
void ResetNotifyThread(std::shared_ptr<std::atomic<bool>> stop, uint32_t resetEvent, uint32_t exitEvent);

// Starts a thread on body, retrying every 1 ms while the system refuses (at most a second).
bool StartCapThread(std::thread& thread, std::function<void()> body);
// Joins the thread, or lets it go when it is the calling thread.
void JoinCapThread(std::thread& thread);
// Starts an exception-callback thread for the adapter (nothing without a callback).
void StartExceptionCallback(CapAdapter& adapter, ExceptionCallback callback);
// Joins every exception-callback thread of the adapter but the calling one.
void JoinExceptionThreads(CapAdapter& adapter);
