/* lw_capture_test_support: receives the emulated device's control table from QXCapDll (EmuControl.h) and gives it to
 * tests. Linked only by tests and benchmarks. */
#include "capture/EmuControl.h"

static const QXCapEmuControl* g_control;

__attribute__((visibility("default"))) void QXCapEmuAttach(const QXCapEmuControl* control) { g_control = control; }

__attribute__((visibility("default"))) const QXCapEmuControl* QXCapTestControl(void) { return g_control; }
