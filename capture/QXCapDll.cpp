// The exported interface of QXCapDll: the CAPDLL_ functions over the adapter table, the class CQXCapDll and the
// variable nQXCapDll.
#include "capture/include/QXCapDll.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "capture/CapState.h"
#include "capture/CaptureThreads.h"
#include "capture/Driver.h"
#include "capture/DriverCalls.h"
#include "capture/NameList.h"
#include "capture/Ring.h"

namespace {

constexpr char kVersion[] = "netsnare 3.6";
// MapRings pauses 1 ms after each failed try, so 999 tries give the driver about a second or a
// little more before the open fails.
constexpr int kShareMemoryAttempts = 999;

// No C++ exception leaves an exported function: failures are 0 or null, as always.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <typename Body>
void Guarded(Body body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

// A caller's name: its length in code units, or nullopt when it is null or longer than any table name.
std::optional<size_t> NameLength(const CAPDLL_WCHAR* name) {
  if (!name) return std::nullopt;
  // The bound is inclusive: a name of exactly kCapMaxNameUnits units passes if its terminator
  // follows, and reading stops one unit past that length.
  for (size_t i = 0; i <= kCapMaxNameUnits; ++i) {
    if (!name[i]) return i;
  }
  return std::nullopt;
}

// The terminator is counted, so 4 units give (4 + 1) * 2 = 10 bytes.
uint32_t NameBytes(size_t units) { return static_cast<uint32_t>((units + 1) * sizeof(char16_t)); }

CapAdapter* FindByName(const CAPDLL_WCHAR* name, size_t length) {
  for (CapAdapter& entry : CapState().adapters) {
    // Comparing the terminator too makes this a whole-name match: "eth1" against "eth10" differs
    // in the fifth unit, 0 against '0'.
    if (entry.listed && std::memcmp(entry.szName, name, NameBytes(length)) == 0) return &entry;
  }
  return nullptr;
}

// Works by pointer distance, so entry must be a reference into the table itself; a copy would give
// a meaningless index.
uint32_t IndexOf(const CapAdapter& entry) { return static_cast<uint32_t>(&entry - CapState().adapters); }

// Forgets a closed entry without releasing anything. An open entry must go through CloseEntry
// instead, or its adapter and events would be lost.
void ClearEntry(CapAdapter& entry) {
  entry.dwWorkMode = 0;
  entry.dwPromisc = 0;
  std::memset(entry.szName, 0, sizeof entry.szName);
  entry.shareMemory = {};
  entry.adaptInfo = {};
  entry.events = {};
  entry.packetCallback = nullptr;
  entry.exceptionCallback = nullptr;
  entry.listed = false;
}

bool OpenDevice() { return CapState().hDevice || QXCAP_OpenDevide(); }

void StartResetNotification(ResetCallback callback) {
  CapProcess& state = CapState();
  // Stored before the thread check, so a later call replaces the callback while the one
  // notification thread keeps running.
  state.resetCallback = callback;
  if (state.resetThread.joinable()) return;
  if (!state.resetEvent.hEvent && !QXCAP_CreateResetServerEvent(state.resetEvent)) return;
  state.hResetExit = QXCapDriver().CreateEvent(nullptr);
  if (!state.hResetExit) return;
  // The thread's lambda holds its own reference, so the flag outlives the reset of state.resetStop
  // for as long as the thread may read it.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  const uint32_t resetEvent = state.resetEvent.hEvent;
  const uint32_t exitEvent = state.hResetExit;
  // If the thread can't start, only the exit event is closed. The reset event stays in the state,
  // and the next call reuses it.
  if (!StartCapThread(state.resetThread,
                      [stop, resetEvent, exitEvent] { ResetNotifyThread(stop, resetEvent, exitEvent); })) {
    QXCapDriver().CloseEvent(state.hResetExit);
    state.hResetExit = 0;
    return;
  }
  state.resetStop = std::move(stop);
}

void StopResetNotification() {
  CapProcess& state = CapState();
  if (state.resetThread.joinable()) {
    *state.resetStop = true;
    // The flag is set before this signal, so a thread woken by it already finds the stop request.
    // Both events are closed only after the join call returns, because the thread was given their
    // handles.
    QXCapDriver().SetEvent(state.hResetExit);
    JoinCapThread(state.resetThread);
  }
  state.resetStop.reset();
  if (state.hResetExit) QXCapDriver().CloseEvent(state.hResetExit);
  state.hResetExit = 0;
  if (state.resetEvent.hEvent) QXCapDriver().CloseEvent(state.resetEvent.hEvent);
  state.resetEvent = {};
}

// The table after a listing: open entries keep their place (their handles stay valid), the other names fill the
// free entries in the order the driver gave them.
void PlaceNames(const std::vector<std::u16string>& names) {
  CapProcess& state = CapState();
  // Marks entries already matched in this listing, so a name that the driver gives twice can't
  // claim the same open entry again.
  bool placed[kCapMaxAdapters] = {};
  for (const std::u16string& name : names) {
    CapAdapter* target = nullptr;
    for (CapAdapter& entry : state.adapters) {
      // An open entry with this name wins over a free one. With entry 0 free and entry 1 open as
      // "eth1", the list "eth2", "eth1" puts "eth2" in entry 0 and leaves "eth1" in entry 1.
      if (entry.dwAdapterId && !placed[IndexOf(entry)] && name == entry.szName) target = &entry;
    }
    for (CapAdapter& entry : state.adapters) {
      // The test on target makes this the first free entry; when none is left, the placing ends.
      if (!target && !entry.listed) target = &entry;
    }
    if (!target) break;
    placed[IndexOf(*target)] = true;
    if (!target->dwAdapterId) {
      // Copies no terminator: it relies on szName having been zeroed by ClearEntry, which
      // CAPDLL_GetAdaptLists runs on closed entries before calling here.
      std::copy(name.begin(), name.end(), target->szName);
      target->listed = true;
    }
    QXCAP_GetAdaptInfoEx(target->szName, NameBytes(name.size()), &target->adaptInfo);
  }
  state.adapterCount = 0;
  // Counts an open entry even when the new listing lacks its name, since it stays listed until it
  // is closed and a later listing clears it.
  for (CapAdapter& entry : state.adapters) state.adapterCount += entry.listed;
}

// Also serves as the clean-up for an open that failed halfway, and does no harm on an entry that
// was never opened. The name and the listed mark survive, so the adapter can be opened again
// without a new listing.
void CloseEntry(CapAdapter& entry) {
  entry.lock.Lock();
  entry.lockExists = false;  // no sender or forwarder touches the send ring from here on
  entry.sendRing = nullptr;
  entry.sendEvent = {};
  entry.exceptionEvent = {};
  entry.lock.Unlock();
  // Comes after the locked section: a sender that held the lock has finished with the ring by now,
  // and a later one finds lockExists false.
  if (entry.dwAdapterId) QXCAP_CloseAdapter(entry.dwAdapterId, entry);
  entry.dwAdapterId = 0;
  entry.shareMemory = {};
  entry.sendDamageReported = false;
}

void BuildEventNames(CapAdapter& entry, bool communicateOnly) {
  const uint32_t index = IndexOf(entry);
  // The id of the opening thread goes into the event names along with the table index, and the
  // COM_ prefix separates communicate-only openings from full ones.
  const uint32_t thread = static_cast<uint32_t>(gettid());
  const std::string prefix = communicateOnly ? "COM_" : "";
  CapEventName(entry.events.szSend, (prefix + "QXCAP_DRV_SENDACKET_").c_str(), index, true, thread);
  CapEventName(entry.events.szRecv, (prefix + "QXCAP_DRV_RECVPACKET_").c_str(), index, true, thread);
  CapEventName(entry.events.szException, (prefix + "QXCAP_DRV_CARD_EXCEPTION_").c_str(), index, true, thread);
  CapEventName(entry.events.szExitSend, (prefix + "QXCAP_DRV_EXIT_SEND_THREAD_").c_str(), index, true, thread);
}

bool MapRings(CapAdapter& entry) {
  for (int attempt = 0; attempt < kShareMemoryAttempts; ++attempt) {
    entry.shareMemory = {};
    // Success alone isn't enough: both ring addresses must be non-zero and multiples of 4, because
    // the ring code accesses the header words as 32-bit atomics.
    if (QXCAP_LockShareMemory(entry.dwAdapterId, entry.shareMemory) && entry.shareMemory.qwRecvRing &&
        entry.shareMemory.qwSendRing && entry.shareMemory.qwRecvRing % 4 == 0 &&
        entry.shareMemory.qwSendRing % 4 == 0) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Opens a listed adapter in a fixed order: driver handle, rings, events, work mode, sending,
// capture. The device must already be open, as it is after a successful CAPDLL_GetAdaptLists. Each
// failure after the rings step begins goes through CloseEntry, which undoes what was done so far.
// The handle returned is the address of the table entry.
CAPDLL_HANDLE OpenAdapter(const CAPDLL_WCHAR* name, uint32_t workMode, bool communicateOnly, uint32_t startFlag,
                          PacketCallback onPacket, ExceptionCallback onException) {
  const std::optional<size_t> length = NameLength(name);
  CapAdapter* entry = length ? FindByName(name, *length) : nullptr;
  if (!entry || !CapState().hDevice) return nullptr;
  if (entry->dwAdapterId) {
    QXCAP_Trace(__FILE__, __LINE__, "adapter %u is open already", IndexOf(*entry));
    return nullptr;
  }
  entry->dwAdapterId = QXCAP_OpenAdapter(entry->szName, NameBytes(*length));
  if (!entry->dwAdapterId) return nullptr;
  if (!MapRings(*entry)) {
    CloseEntry(*entry);
    return nullptr;
  }
  // Set before capture starts, so the first packet or exception already finds its callback.
  entry->packetCallback = onPacket;
  entry->exceptionCallback = onException;
  entry->events = {};
  BuildEventNames(*entry, communicateOnly);
  if (!QXCAP_CreateEvents(entry->dwAdapterId, entry->events)) {
    CloseEntry(*entry);
    return nullptr;
  }
  QXCAP_SetWorkMode(workMode, *entry);
  // From this section on CAPDLL_SendPacket accepts frames. Ring and events are published together
  // under the lock, so a sender never sees one without the others.
  entry->lock.Lock();
  entry->lockExists = true;
  entry->sendRing = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(entry->shareMemory.qwSendRing));
  entry->sendEvent = QXCapDriver().ResolveEvent(entry->events.hSend);
  entry->exceptionEvent = QXCapDriver().ResolveEvent(entry->events.hException);
  entry->lock.Unlock();
  // startFlag counts only for a communicate-only opening; a full one passes 1 whatever the caller
  // gave.
  if (!QXCAP_StartCapture(entry->dwAdapterId, *entry, communicateOnly ? startFlag : 1)) {
    CloseEntry(*entry);
    return nullptr;
  }
  if (!communicateOnly && workMode != CAPDLL_WORKMODE_NOPROMISC) QXCAP_SetPromisc(entry->dwAdapterId, *entry);
  return entry;
}

}  // namespace

uint32_t nQXCapDll = 0;

CQXCapDll::CQXCapDll() = default;

// Copies nothing: the object on the left keeps its state.
CQXCapDll& CQXCapDll::operator=(const CQXCapDll&) { return *this; }

extern "C" {

const char* CAPDLL_GetVersion(void) { return kVersion; }

const char* CAPDLL_GetVersion1(void) { return kVersion; }

int32_t CAPDLL_GetAdaptLists(void* buffer, uint32_t* length, ResetCallback onReset) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    if (!length) return 0;
    if (!OpenDevice()) {
      *length = 0;
      return 0;
    }
    if (onReset) StartResetNotification(onReset);
    for (CapAdapter& entry : CapState().adapters) {
      // Names that have vanished from the system drop out here, while open entries are kept
      // because callers still hold their handles.
      if (!entry.dwAdapterId) ClearEntry(entry);
    }
    if (!buffer) *length = 0;
    if (*length) std::memset(buffer, 0, *length);
    // A failed listing still returns 1, with *length 0, so callers must look at the length as well
    // as the result.
    if (!QXCAP_GetAdaptList(buffer, length)) *length = 0;
    PlaceNames(ParseAdapterNames(static_cast<const uint8_t*>(buffer), *length));
    return 1;
  });
}

int32_t CAPDLL_GetAdaptInfo(const CAPDLL_WCHAR* name, ADAPTINFO* info) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    const std::optional<size_t> length = NameLength(name);
    if (!length || !info || !OpenDevice()) return 0;
    // A listed name is answered from the table's copy; any other name is put to the driver.
    if (CapAdapter* entry = FindByName(name, *length)) {
      std::memcpy(info, &entry->adaptInfo, sizeof *info);
      return 1;
    }
    return QXCAP_GetAdaptInfoEx(name, NameBytes(*length), info);
  });
}

CAPDLL_HANDLE CAPDLL_OpenAdaptComAndCap(const CAPDLL_WCHAR* name, uint32_t workMode, PacketCallback onPacket,
                                        ExceptionCallback onException) {
  return Guarded<CAPDLL_HANDLE>(nullptr, [&] { return OpenAdapter(name, workMode, false, 1, onPacket, onException); });
}

CAPDLL_HANDLE CAPDLL_OpenAdaptOnlyCommunicate(const CAPDLL_WCHAR* name, uint32_t workMode, uint32_t startFlag,
                                              PacketCallback onPacket, ExceptionCallback onException) {
  return Guarded<CAPDLL_HANDLE>(nullptr,
                                [&] { return OpenAdapter(name, workMode, true, startFlag, onPacket, onException); });
}

int32_t CAPDLL_SendPacket(CAPDLL_HANDLE adapter, const uint8_t* frame, uint32_t length) {
  CapAdapter* entry = adapter ? CapFindByHandle(adapter) : nullptr;
  // An empty frame may have a null pointer; a null frame with a length is refused.
  if (!entry || (!frame && length)) return 0;
  bool written = false;
  bool damaged = false;
  CCapEvent event;
  entry->lock.Lock();
  if (entry->lockExists && entry->sendRing) {
    // A full ring or a frame over 4,086 bytes fails with damaged still false, so the caller gets 0
    // and no event is signalled.
    written = RingWritePacket(frame, length, entry->sendRing, &damaged);
    event = written ? entry->sendEvent : entry->exceptionEvent;
  }
  entry->lock.Unlock();
  if (written) {
    // Set outside the lock, on the copy taken inside it: signalling may transmit on this very
    // thread, and other senders needn't wait for that.
    event.Set();
    // A successful write re-arms the damage report. Loading first avoids a store to the shared
    // flag on each send.
    if (entry->sendDamageReported.load(std::memory_order_relaxed)) entry->sendDamageReported = false;
    return 1;
  }
  // A damaged send ring is reported once, through the adapter's exception path.
  if (damaged && !entry->sendDamageReported.exchange(true)) event.Set();
  return 0;
}

int32_t CAPDLL_SetFilterRule(CAPDLL_HANDLE, const _KERULE* rule) {
  // The handle is ignored: the rule isn't tied to one adapter.
  return Guarded<int32_t>(0, [&]() -> int32_t { return rule && QXCAP_SetFilterRule(rule); });
}

int32_t CAPDLL_ReSetFilterRule(CAPDLL_HANDLE) {
  return Guarded<int32_t>(0, []() -> int32_t { return QXCAP_ResetFilterRule(); });
}

int32_t CAPDLL_SetProxy(uint32_t value) {
  return Guarded<int32_t>(0, [&]() -> int32_t { return QXCAP_SetProxy(value); });
}

int32_t CAPDLL_SetNetMask(uint32_t value) {
  return Guarded<int32_t>(0, [&]() -> int32_t { return QXCAP_SetNetMask(value); });
}

void CAPDLL_CloseAdapt(CAPDLL_HANDLE adapter) {
  Guarded([&] {
    if (CapAdapter* entry = CapFindByHandle(adapter)) CloseEntry(*entry);
  });
}

void CAPDLL_StopCapturePacket(void) {
  Guarded([] {
    CapProcess& state = CapState();
    if (state.hDevice) {
      // Adapters are closed before the device they were opened through.
      for (CapAdapter& entry : state.adapters) CloseEntry(entry);
      QXCAP_CloseDevice(state.hDevice);
    }
    StopResetNotification();
  });
}

}  // extern "C"
