// The capture library's wrappers of the driver's control calls. Each makes one call on the process's device handle
// and returns its success; a failure is reported to QXCAP_Trace (source file, line, message), which records nothing.
#pragma once

#include <cstdint>

#include "capture/CapState.h"

void QXCAP_Trace(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The device handle, or 0; kept in the process state either way.
uint32_t QXCAP_OpenDevide();
void QXCAP_CloseDevice(uint32_t device);
// length: the buffer's size in, the bytes returned out (0 when the call fails).
bool QXCAP_GetAdaptList(void* buffer, uint32_t* length);
// The driver's adapter id, 0 on failure.
uint32_t QXCAP_OpenAdapter(const char16_t* name, uint32_t nameBytes);
// Stops the capture when a receive thread exists, closes the adapter in the driver and closes its four events.
bool QXCAP_CloseAdapter(uint32_t id, CapAdapter& entry);
bool QXCAP_LockShareMemory(uint32_t id, CapShareMemory& record);
// Creates the four events under the record's names (handles into the record), then registers them.
bool QXCAP_CreateEvents(uint32_t id, CapEventRecord& record);
bool QXCAP_SetWorkMode(uint32_t mode, CapAdapter& entry);
bool QXCAP_SetPromisc(uint32_t id, CapAdapter& entry);
// Exit event, start of capture, receive thread; false (with nothing left behind) when any of them fails.
bool QXCAP_StartCapture(uint32_t id, CapAdapter& entry, uint32_t startFlag);
// Stops and joins the receive thread whatever the driver answers, then closes its exit event.
bool QXCAP_StopCapture(uint32_t id, CapAdapter& entry);
bool QXCAP_SetFilterRule(const _KERULE* rule);
bool QXCAP_ResetFilterRule();
bool QXCAP_SetProxy(uint32_t value);
bool QXCAP_SetNetMask(uint32_t value);
// Builds the reset event's name from the calling thread, creates the event and registers it.
bool QXCAP_CreateResetServerEvent(CapResetEventRecord& record);
// The driver's record for the name, completed from the system's adapter table and written back: 1 or 0.
bool QXCAP_GetAdaptInfoEx(const char16_t* name, uint32_t nameBytes, ADAPTINFO* out);

// "prefix" + digits + "_" + digits + "QX" style names: the event names of the library.
void CapEventName(char16_t (&field)[kCapNameUnits], const char* prefix, uint32_t index, bool withIndex,
                  uint32_t thread);
