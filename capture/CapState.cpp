#include "capture/CapState.h"

CapProcess& CapState() {
  static CapProcess* state = new CapProcess;
  return *state;
}

// Built at load, so the callback lock and the table exist before any caller's thread reaches them.
static const CapProcess& g_builtAtLoad = CapState();

CapAdapter* CapFindByHandle(CAPDLL_HANDLE handle) {
  CapProcess& state = CapState();
  for (CapAdapter& entry : state.adapters) {
    if (&entry == handle) return &entry;
  }
  return nullptr;
}
