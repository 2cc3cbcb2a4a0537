#include "platform/Brimlow.h"

#include <atomic>

#include "platform/AutoResetEvent.h"

namespace {
std::atomic<bool> g_running{false};
}

int fnInitBrimlow(void* context, uint32_t number, CAutoResetEvent* started, BrimlowCallback callback) {
  if (started == nullptr) return 0;
  g_running = true;
  started->Set();
  return 1;
}

int fnExitBrimlow() {
  g_running = false;
  return 1;
}

bool BrimlowIsRunning() { return g_running; }
