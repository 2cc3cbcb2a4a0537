// The console's wrapper of the NetBIOS lookup library: starts it with the machine manager as its context and
// waits until it says it runs, and stops it at exit.
#pragma once

#include <atomic>

class CBrimlowLib {
 public:
  // Returns once the library has signalled that it started; there is no time limit, since the console does
  // not go on without it.
  bool Init(void* context);
  int Exit();
  bool IsStarted() const { return m_started.load(); }

 private:
  std::atomic<bool> m_started{false};
};

// The process's one wrapper.
CBrimlowLib& BrimlowLib();
