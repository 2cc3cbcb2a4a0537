/*
 * Turns the capture library's operations on its device, adapters, events and filter settings into
 * control calls to the driver, reporting failure as false or 0. The calls use the device handle
 * kept in the process state, so the device has to be opened first. Starting a capture copies the
 * ring address, event handles and callbacks from the adapter's entry into a context for the
 * receive thread, so the entry must be filled in by then. Stopping ends and joins the threads
 * before the events they wait on are closed.
 */
#include "capture/DriverCalls.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "capture/AdaptInfo.h"
#include "capture/CaptureThreads.h"
#include "capture/Driver.h"
#include "capture/Ring.h"
#include "capture/SystemAdapters.h"

namespace {

// After a failed call the returned length is 0, whatever count the driver wrote.
bool Control(const char* file, int line, uint32_t code, const void* in, uint32_t inLength, void* out,
             uint32_t outLength, uint32_t* returned = nullptr) {
  uint32_t written = 0;
  const bool ok = QXCapDriver().Control(CapState().hDevice, code, in, inLength, out, outLength, &written);
  if (returned) *returned = ok ? written : 0;
  if (!ok) QXCAP_Trace(file, line, "control call %#x failed", code);
  return ok;
}

// One control call on the process's device, traced with the caller's place.
#define CallDriver(...) Control(__FILE__, __LINE__, __VA_ARGS__)

// 0 stands for no event, as the driver never hands out that handle, so closing twice does nothing
// the second time.
void CloseEventHandle(uint32_t& handle) {
  if (handle) QXCapDriver().CloseEvent(handle);
  handle = 0;
}

uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

}  // namespace

void QXCAP_Trace(const char*, int, const char*, ...) {}

// With prefix "P_", index 3 and thread 1234 the name is "P_3_1234QX"; without the index it is
// "P_1234QX".
void CapEventName(char16_t (&field)[kCapNameUnits], const char* prefix, uint32_t index, bool withIndex,
                  uint32_t thread) {
  std::string text = prefix;
  if (withIndex) text += std::to_string(index) + "_";
  text += std::to_string(thread) + "QX";
  std::fill(std::begin(field), std::end(field), u'\0');
  // Copying at most one unit less than the field holds leaves a terminating zero from the fill,
  // even when a long name is cut.
  std::copy_n(text.begin(), std::min<size_t>(text.size(), kCapNameUnits - 1), field);
}

uint32_t QXCAP_OpenDevide() {
  const uint32_t device = QXCapDriver().Open(kCapDevicePath);
  CapState().hDevice = device;
  if (!device) QXCAP_Trace(__FILE__, __LINE__, "cannot open the capture device");
  return device;
}

void QXCAP_CloseDevice(uint32_t device) {
  QXCapDriver().Close(device);
  CapState().hDevice = 0;
}

// length is the buffer's size on entry and the bytes written on return. With a null buffer the
// entry value is not read and the driver is offered no room.
bool QXCAP_GetAdaptList(void* buffer, uint32_t* length) {
  return CallDriver(ZUZUZUVO_GET_ADATPTLIST, nullptr, 0, buffer, buffer ? *length : 0, length);
}

uint32_t QXCAP_OpenAdapter(const char16_t* name, uint32_t nameBytes) {
  uint32_t id = 0;
  return CallDriver(ZUZUZUVO_OPEN_ADAPTER, name, nameBytes, &id, sizeof id) ? id : 0;
}

bool QXCAP_CloseAdapter(uint32_t id, CapAdapter& entry) {
  // Either sign of a capture is enough to stop it first, because the receive thread waits on the
  // events closed below.
  if (entry.receiveThread.joinable() || entry.receive) QXCAP_StopCapture(id, entry);
  const bool ok = CallDriver(ZUZUZUVO_CLOSE_ADAPTER, &id, sizeof id, nullptr, 0);
  // The events are ours, whatever the driver said: closing them lets the names be created afresh.
  CloseEventHandle(entry.events.hSend);
  CloseEventHandle(entry.events.hRecv);
  CloseEventHandle(entry.events.hException);
  CloseEventHandle(entry.events.hExitSend);
  return ok;
}

bool QXCAP_LockShareMemory(uint32_t id, CapShareMemory& record) {
  record.dwAdapterId = id;
  return CallDriver(ZUZUZUVO_LOCK_SHAREMEMORY, &record, sizeof record, &record, sizeof record);
}

// The record's names must be filled in before the call, since the events are created under them.
bool QXCAP_CreateEvents(uint32_t id, CapEventRecord& record) {
  record.dwAdapterId = id;
  IQXCapDriver& driver = QXCapDriver();
  record.hSend = driver.CreateEvent(record.szSend);
  record.hRecv = driver.CreateEvent(record.szRecv);
  record.hException = driver.CreateEvent(record.szException);
  record.hExitSend = driver.CreateEvent(record.szExitSend);
  if (!record.hSend || !record.hRecv || !record.hException || !record.hExitSend) {
    QXCAP_Trace(__FILE__, __LINE__, "cannot create the events of adapter %u", id);
    return false;  // the handles made so far are closed with the adapter
  }
  return CallDriver(ZUZUZUVO_CREATE_EVENTS, &record, sizeof record, nullptr, 0);
}

// A running receive thread works on the mode copied when it started, so a change reaches its
// forwarding choice only at the next start.
bool QXCAP_SetWorkMode(uint32_t mode, CapAdapter& entry) {
  entry.dwWorkMode = mode;
  const CapIdValue request = {entry.dwAdapterId, mode};
  return CallDriver(ZUZUZUVO_SET_WORKMODE, &request, sizeof request, nullptr, 0);
}

bool QXCAP_SetPromisc(uint32_t id, CapAdapter& entry) {
  entry.dwPromisc = 1;
  return CallDriver(ZUZUZUVO_SET_PROMISC, &id, sizeof id, nullptr, 0);
}

// Makes the exit event, then starts the driver, then the thread; a step that fails undoes the ones
// before it.
bool QXCAP_StartCapture(uint32_t id, CapAdapter& entry, uint32_t startFlag) {
  IQXCapDriver& driver = QXCapDriver();
  entry.hExitEvent = driver.CreateEvent(nullptr);
  if (!entry.hExitEvent) {
    QXCAP_Trace(__FILE__, __LINE__, "cannot create the exit event of adapter %u", id);
    return false;
  }
  const CapIdValue request = {id, startFlag};
  if (!CallDriver(ZUZUZUVO_START_CAPTURE, &request, sizeof request, nullptr, 0)) {
    CloseEventHandle(entry.hExitEvent);
    return false;
  }
  auto context = std::make_shared<CapReceiveContext>();
  context->adapter = &entry;
  context->recvRing = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(entry.shareMemory.qwRecvRing));
  context->recvEvent = entry.events.hRecv;
  context->exceptionEvent = entry.events.hException;
  context->exitEvent = entry.hExitEvent;
  context->sendEvent = entry.events.hSend;
  context->workMode = entry.dwWorkMode;
  context->packetCallback = entry.packetCallback;
  context->exceptionCallback = entry.exceptionCallback;
  // The lambda holds its own reference to the context, so the thread can go on reading it after
  // the entry has dropped its own.
  if (!StartCapThread(entry.receiveThread, [context] { ReceiveThread(context); })) {
    const CapIdValue stop = {id, 0};
    CallDriver(ZUZUZUVO_STOP_CAPTURE, &stop, sizeof stop, nullptr, 0);
    CloseEventHandle(entry.hExitEvent);
    return false;
  }
  entry.receive = std::move(context);
  return true;
}

bool QXCAP_StopCapture(uint32_t id, CapAdapter& entry) {
  // The flag is set before the event because the exit event has the highest index of the three
  // waited on: a pending receive signal is taken first, and a drain or a wait for the callback
  // lock looks at the flag alone.
  if (entry.receive) entry.receive->stop = true;
  QXCapDriver().SetEvent(entry.hExitEvent);
  const CapIdValue request = {id, 0};
  const bool ok = CallDriver(ZUZUZUVO_STOP_CAPTURE, &request, sizeof request, nullptr, 0);
  // The thread ends on its exit event whether or not the driver stopped, and is joined before anything it uses
  // is closed.
  JoinCapThread(entry.receiveThread);
  // The receive thread can start exception threads, so it is joined first; otherwise it could add
  // one after the list was emptied.
  JoinExceptionThreads(entry);
  CloseEventHandle(entry.hExitEvent);
  // When a packet callback stops its own adapter, the thread was detached instead of joined and
  // still checks the stop flag once the callback returns; its own reference keeps the context
  // alive for that.
  entry.receive.reset();
  return ok;
}

bool QXCAP_SetFilterRule(const _KERULE* rule) {
  return CallDriver(ZUZUZUVO_SET_FILTER_RULE, rule, sizeof *rule, nullptr, 0);
}

bool QXCAP_ResetFilterRule() { return CallDriver(ZUZUZUVO_RESET_FILTER_RULE, nullptr, 0, nullptr, 0); }

bool QXCAP_SetProxy(uint32_t value) { return CallDriver(ZUZUZUVO_SET_PROXY, &value, sizeof value, nullptr, 0); }

bool QXCAP_SetNetMask(uint32_t value) { return CallDriver(ZUZUZUVO_SET_NETMASK, &value, sizeof value, nullptr, 0); }

bool QXCAP_CreateResetServerEvent(CapResetEventRecord& record) {
  CapEventName(record.szName, "QXCAP_DRV_RESET_SERVER_", 0, false, CurrentThreadId());
  record.hEvent = QXCapDriver().CreateEvent(record.szName);
  if (!record.hEvent) {
    QXCAP_Trace(__FILE__, __LINE__, "cannot create the reset event");
    return false;
  }
  if (CallDriver(ZUZUZUVO_SET_RESET_EVENT, &record, sizeof record, nullptr, 0)) return true;
  CloseEventHandle(record.hEvent);  // unregistered: a later listing tries again
  return false;
}

// Reads the driver's record, completes it from the system's table and hands the result back to the
// driver. An adapter missing from that table gives false, and the driver's record is not changed.
bool QXCAP_GetAdaptInfoEx(const char16_t* name, uint32_t nameBytes, ADAPTINFO* out) {
  uint8_t exchange[kCapAdaptInfoIoSize];
  if (!CallDriver(ZUZUZUVO_GET_ADAPTINFO, name, nameBytes, exchange, sizeof exchange)) return false;
  if (!CompleteAdaptInfo(exchange, ReadSystemAdapters(), *out)) return false;
  // Only the record behind the four-byte prefix is replaced, so the driver gets back the prefix it
  // sent.
  std::memcpy(exchange + 4, out, sizeof *out);
  return CallDriver(ZUZUZUVO_SET_ADAPTINFO, exchange, sizeof exchange, nullptr, 0);
}
