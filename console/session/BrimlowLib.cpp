/*
 * Starts and stops the lookup library through one shared wrapper, whose atomic flag tells whether
 * Init has completed since the last Exit.
 */
#include "console/session/BrimlowLib.h"

#include "platform/AutoResetEvent.h"
#include "platform/Brimlow.h"

namespace {

// The console takes no answers from the library.
void IgnoreAnswer(void*, const sockaddr*, const char*, int) {}

}  // namespace

bool CBrimlowLib::Init(void* context) {
  CAutoResetEvent started;
  fnInitBrimlow(context, 0, &started, &IgnoreAnswer);
  // The event lives on this stack frame, so the signal must come before Init returns.
  started.Wait();
  m_started.store(true);
  return true;
}

int CBrimlowLib::Exit() {
  fnExitBrimlow();
  m_started.store(false);
  return 1;
}

CBrimlowLib& BrimlowLib() {
  static CBrimlowLib library;
  return library;
}
