/*
 * Keeps one process-wide callback and calls it afresh for each request, so no manager pointer is
 * cached here.
 */
#include "console/controls/ActiveMachineManager.h"

#include <utility>

namespace {

MachineManagerSource& Source() {
  static MachineManagerSource source;
  return source;
}

}  // namespace

void SetMachineManagerSource(MachineManagerSource source) { Source() = std::move(source); }

CMachineManager* GetActiveMachineManager() { return Source() ? Source()() : nullptr; }
