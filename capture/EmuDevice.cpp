/*
 * Plays the capture driver inside the process: Control checks each request against a table of
 * codes and sizes and runs its handler under mutex_. An adapter is opened, given events and shared
 * rings, then started; a drain thread then empties its send ring into Transmit, while Deliver
 * fills the receive ring and signals the receive event. ringMutex guards the ring pointers and the
 * capturing flag, sentMutex the sent frames, and mutex_ is taken before either, never after. The
 * drain thread must not take mutex_, because closing an adapter joins that thread while holding
 * it.
 */
#include "capture/EmuDevice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "capture/EmuControl.h"
#include "capture/Ring.h"

namespace {

constexpr size_t kKeptFrames = 4096;  // per adapter, for TakeSent
// Counts the terminating NUL too, so the longest accepted name has 32767 code units before it.
constexpr uint32_t kMaxNameBytes = 2 * 32768;

// A ring ends right at a page that may not be touched, so that anything reading past its end faults at once.
uint8_t* MapRing(void*& mapping) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds the ring up to whole pages. With 4096-byte pages, a ring of 10000 bytes would get 12288
  // and start 2288 bytes in, so that its last byte touches the guard page.
  const size_t data = (kRingSize + page - 1) / page * page;
  void* area = mmap(nullptr, data + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  mprotect(static_cast<uint8_t*>(area) + data, page, PROT_NONE);
  mapping = area;
  // The ring needn't start where the mapping does, so the caller keeps the mapping's base
  // separately for UnmapRing.
  return static_cast<uint8_t*>(area) + data - kRingSize;
}

void UnmapRing(void*& mapping) {
  if (!mapping) return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // The size must be worked out just as in MapRing, guard page included, or part of the area stays
  // mapped.
  munmap(mapping, (kRingSize + page - 1) / page * page + page);
  mapping = nullptr;
}

// Copies the bytes because a request buffer has no promised alignment for a 32-bit read.
uint32_t Read32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

void Write32(uint8_t* p, uint32_t value) { std::memcpy(p, &value, 4); }

// A UTF-16 name with its terminating NUL and no NUL before it.
bool IsName(const uint8_t* bytes, uint32_t length) {
  // Four bytes are one character and its NUL, so an empty name is refused. ByName relies on this
  // when it subtracts the NUL from the length.
  if (length < 4 || length % 2 || length > kMaxNameBytes) return false;
  for (uint32_t i = 0; i + 2 < length; i += 2) {
    if (bytes[i] == 0 && bytes[i + 1] == 0) return false;
  }
  return bytes[length - 2] == 0 && bytes[length - 1] == 0;
}

// A field without a NUL yields all 256 units, and the scan never leaves the field.
std::u16string FieldText(const char16_t* field) {
  size_t length = 0;
  while (length < kCapNameUnits && field[length]) ++length;
  return std::u16string(field, length);
}

}  // namespace

// Input and output sizes of each control code: kName is a NUL-terminated UTF-16 name, kAnySize an output buffer
// that must hold the whole answer.
struct CEmuDevice::CodeRule {
  uint32_t code;
  int64_t inSize;
  int64_t outSize;
  Handler handler;
};

namespace {
// Both markers are negative, so they can't equal a real 32-bit length; this is why the rule's
// sizes are signed 64-bit.
constexpr int64_t kName = -1;
constexpr int64_t kAnySize = -2;
}  // namespace

const CEmuDevice::CodeRule* CEmuDevice::FindRule(uint32_t code) {
  static const CodeRule rules[] = {
      {ZUZUZUVO_GET_ADATPTLIST, 0, kAnySize, &CEmuDevice::GetAdaptList},
      {ZUZUZUVO_OPEN_ADAPTER, kName, 4, &CEmuDevice::OpenAdapter},
      {ZUZUZUVO_CLOSE_ADAPTER, 4, 0, &CEmuDevice::CloseAdapter},
      {ZUZUZUVO_LOCK_SHAREMEMORY, sizeof(CapShareMemory), sizeof(CapShareMemory), &CEmuDevice::LockShareMemory},
      {ZUZUZUVO_START_CAPTURE, sizeof(CapIdValue), 0, &CEmuDevice::StartCapture},
      {ZUZUZUVO_SET_RESET_EVENT, sizeof(CapResetEventRecord), 0, &CEmuDevice::SetResetEvent},
      {ZUZUZUVO_STOP_CAPTURE, sizeof(CapIdValue), 0, &CEmuDevice::StopCapture},
      {ZUZUZUVO_GET_ADAPTINFO, kName, kCapAdaptInfoIoSize, &CEmuDevice::GetAdaptInfo},
      {ZUZUZUVO_SET_ADAPTINFO, kCapAdaptInfoIoSize, 0, &CEmuDevice::SetAdaptInfo},
      {ZUZUZUVO_SET_FILTER_RULE, CAPDLL_KERULE_SIZE, 0, &CEmuDevice::SetFilterRule},
      {ZUZUZUVO_RESET_FILTER_RULE, 0, 0, &CEmuDevice::ResetFilterRule},
      {ZUZUZUVO_SET_NETMASK, 4, 0, &CEmuDevice::SetNetMask},
      {ZUZUZUVO_SET_PROXY, 4, 0, &CEmuDevice::SetProxy},
      {ZUZUZUVO_SET_PROMISC, 4, 0, &CEmuDevice::SetPromisc},
      {ZUZUZUVO_SET_WORKMODE, sizeof(CapIdValue), 0, &CEmuDevice::SetWorkMode},
      {ZUZUZUVO_CREATE_EVENTS, sizeof(CapEventRecord), 0, &CEmuDevice::CreateEvents},
  };
  for (const CodeRule& rule : rules) {
    if (rule.code == code) return &rule;
  }
  return nullptr;
}

CEmuDevice::CEmuDevice(bool available) : available_(available) { SetDefaults(); }

// A virtual call made from a base destructor runs the base class's version, so a derived device
// with its own feed has to call Shutdown from its own destructor. The second call made here then
// finds no handle and does nothing.
CEmuDevice::~CEmuDevice() { Shutdown(); }

// Closes every open adapter, which joins the drain threads, and then drops the reset event and the
// handle. It does nothing when the device isn't open, so it can be called repeatedly.
void CEmuDevice::Shutdown() {
  std::lock_guard lock(mutex_);
  if (handle_) {
    for (auto& adapter : adapters_) {
      if (adapter->id) CloseAdapterLocked(*adapter);
    }
    if (resetEvent_) events_.Close(resetEvent_);
    resetEvent_ = 0;
    resetName_.clear();
    handle_ = 0;
  }
}

void CEmuDevice::SetDefaults() {
  adapters_.clear();
  const uint8_t first[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01};
  const uint8_t second[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x02};
  AddAdapter(u"emu0", first);
  AddAdapter(u"emu1", second);
}

void CEmuDevice::AddAdapter(const std::u16string& name, const uint8_t mac[6]) {
  auto adapter = std::make_shared<EmuAdapter>();
  adapter->name = name;
  std::memcpy(adapter->mac, mac, 6);
  // The MAC also goes into the information block, so that GetAdaptInfo reports it before anything
  // has been written back.
  std::memcpy(adapter->info + offsetof(ADAPTINFO, byMac), mac, 6);
  // The index makes the prefix unique in the list: the second adapter gets 0x454D0001.
  // SetAdaptInfo finds its adapter by this value alone.
  adapter->prefix = 0x454D0000u | static_cast<uint32_t>(adapters_.size());
  adapters_.push_back(std::move(adapter));
}

uint32_t CEmuDevice::Open(const char16_t* path) {
  std::lock_guard lock(mutex_);
  ++callCounts_[QXCAP_EMU_DEVICE_OPEN];
  // The fault is used up before the other checks, so it counts down even on an open that would
  // have been refused anyway.
  if (TakeFault(failCalls_, QXCAP_EMU_DEVICE_OPEN)) return 0;
  // Only one handle exists at a time: a second Open fails until the first is closed.
  if (!available_ || handle_ || !path || std::u16string_view(path) != kCapDevicePath) return 0;
  handle_ = nextHandle_++;
  // Zero means no device, so it is skipped when the counter wraps.
  if (handle_ == 0) handle_ = nextHandle_++;
  return handle_;
}

void CEmuDevice::Close(uint32_t device) {
  {
    // This scope ends before Shutdown is called, because Shutdown locks mutex_ itself.
    std::lock_guard lock(mutex_);
    if (!device || device != handle_) return;
  }
  Shutdown();
}

// Runs the checks in a fixed order: fault, handle, code, pointers, sizes, handler. Handlers run
// one at a time with mutex_ held and may read a fixed-size input without checking its length. The
// call is counted even when it is then refused, and returned stays 0 unless the handler succeeds.
bool CEmuDevice::Control(uint32_t device, uint32_t code, const void* in, uint32_t inLength, void* out,
                         uint32_t outLength, uint32_t* returned) {
  if (returned) *returned = 0;
  std::lock_guard lock(mutex_);
  ++callCounts_[code];
  if (TakeFault(failCalls_, code)) return false;
  if (!available_ || !device || device != handle_) return false;
  // Splits the code into its fields: 0x122004 has device type 0x12 in the upper 16 bits, method 0
  // in bits 0 and 1, and access 0 in bits 14 and 15.
  const bool buffered =
      (code >> 16) == kCapDeviceType && (code & 3) == kCapMethodBuffered && ((code >> 14) & 3) == kCapAnyAccess;
  const CodeRule* rule = buffered ? FindRule(code) : nullptr;
  if (!rule) return false;
  if ((inLength && !in) || (outLength && !out)) return false;
  const auto* input = static_cast<const uint8_t*>(in);
  // Name inputs vary in length and are checked by content; every other input must match its size
  // exactly. A null name arrives with length 0, which IsName refuses before reading anything.
  if (rule->inSize == kName ? !IsName(input, inLength) : rule->inSize != inLength) return false;
  // For kAnySize the handler itself compares the answer with outLength.
  if (rule->outSize != kAnySize && rule->outSize != outLength) return false;
  uint32_t written = 0;
  if (!(this->*rule->handler)(input, inLength, static_cast<uint8_t*>(out), outLength, written)) return false;
  if (returned) *returned = written;
  return true;
}

// Looks the key up without inserting it, so codes that never had a fault add no entries.
bool CEmuDevice::TakeFault(std::map<uint32_t, uint32_t>& faults, uint32_t key) {
  auto it = faults.find(key);
  return it != faults.end() && TakeCount(it->second);
}

// Uses up one fault: a count of 2 gives true twice, then false. QXCAP_EMU_ALWAYS is left as it is
// and so never runs out.
bool CEmuDevice::TakeCount(uint32_t& times) {
  if (times == 0) return false;
  if (times != QXCAP_EMU_ALWAYS) --times;
  return true;
}

EmuAdapter* CEmuDevice::ById(uint32_t id) {
  // Closed adapters have id 0, so without this test a request for id 0 would match the first
  // closed one.
  if (!id) return nullptr;
  for (auto& adapter : adapters_) {
    if (adapter->id == id) return adapter.get();
  }
  return nullptr;
}

// Expects a name that passed IsName. "emu0" arrives as 10 bytes with its NUL, so text gets 10 / 2
// - 1 = 4 units and 8 bytes are copied.
EmuAdapter* CEmuDevice::ByName(const uint8_t* name, uint32_t bytes) {
  std::u16string text(bytes / 2 - 1, u'\0');
  std::memcpy(text.data(), name, bytes - 2);
  for (auto& adapter : adapters_) {
    if (adapter->name == text) return adapter.get();
  }
  return nullptr;
}

bool CEmuDevice::GetAdaptList(const uint8_t*, uint32_t, uint8_t* out, uint32_t outLength, uint32_t& written) {
  std::vector<uint8_t> list;
  if (listBytes_) {
    list = *listBytes_;
  } else {
    // Each name is written low byte first with its own NUL, and one more NUL ends the list: emu0
    // and emu1 take 10 + 10 + 2 = 22 bytes. With no adapters the answer is just the 2-byte end
    // mark.
    for (auto& adapter : adapters_) {
      for (char16_t unit : adapter->name) {
        list.push_back(static_cast<uint8_t>(unit));
        list.push_back(static_cast<uint8_t>(unit >> 8));
      }
      list.insert(list.end(), {0, 0});
    }
    list.insert(list.end(), {0, 0});
  }
  // A short buffer fails the call outright; no partial list is written.
  if (list.size() > outLength) return false;
  if (!list.empty()) std::memcpy(out, list.data(), list.size());
  written = static_cast<uint32_t>(list.size());
  return true;
}

bool CEmuDevice::OpenAdapter(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t, uint32_t& written) {
  EmuAdapter* adapter = ByName(in, inLength);
  if (!adapter || adapter->id) return false;
  // The call succeeds but the adapter stays closed, so it can be opened again afterwards.
  if (TakeCount(zeroIds_)) {
    Write32(out, 0);
    written = 4;
    return true;
  }
  // The id is given only after the attach succeeds, so a failed open leaves the adapter closed.
  if (!AttachAdapter(*adapter)) return false;
  adapter->id = nextId_++;
  if (adapter->id == 0) adapter->id = nextId_++;
  Write32(out, adapter->id);
  written = 4;
  return true;
}

bool CEmuDevice::CloseAdapter(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  EmuAdapter* adapter = ById(Read32(in));
  if (!adapter) return false;
  CloseAdapterLocked(*adapter);
  return true;
}

// Needs mutex_ held. Clearing the flag under ringMutex means that no later Deliver writes to the
// ring. StopFeed runs with ringMutex free, so that a delivery waiting for that mutex can still
// finish.
void CEmuDevice::StopCaptureLocked(EmuAdapter& adapter) {
  bool wasCapturing;
  {
    std::lock_guard ring(adapter.ringMutex);
    wasCapturing = adapter.capturing;
    adapter.capturing = false;
  }
  if (wasCapturing) StopFeed(adapter);
}

// The drain thread must not be running, since it waits on two of these events.
void CEmuDevice::ReleaseEventsLocked(EmuAdapter& adapter) {
  for (int i = 0; i < kEmuEventCount; ++i) {
    if (adapter.events[i]) events_.Close(adapter.events[i]);
    adapter.events[i] = 0;
    adapter.eventNames[i].clear();
  }
}

// The order matters. The drain thread is joined while its exit event still exists and before the
// rings are unmapped, because it reads the send ring without a lock. The pointers are cleared
// under ringMutex before unmapping, so Deliver can't pick up a dead ring. The information block
// and the sent frames outlive the close.
void CEmuDevice::CloseAdapterLocked(EmuAdapter& adapter) {
  StopCaptureLocked(adapter);
  if (adapter.draining) StopDrain(adapter);
  adapter.draining = false;
  {
    std::lock_guard ring(adapter.ringMutex);
    adapter.recvRing = nullptr;
    adapter.sendRing = nullptr;
    adapter.recvEvent = {};
  }
  UnmapRing(adapter.mappings[0]);
  UnmapRing(adapter.mappings[1]);
  ReleaseEventsLocked(adapter);
  DetachAdapter(adapter);
  adapter.id = 0;
  adapter.workMode = 0;
  adapter.startFlag = 0;
  adapter.promisc = false;
  adapter.holdSend = false;
}

bool CEmuDevice::LockShareMemory(const uint8_t* in, uint32_t, uint8_t* out, uint32_t, uint32_t& written) {
  CapShareMemory record;
  std::memcpy(&record, in, sizeof record);
  EmuAdapter* adapter = ById(record.dwAdapterId);
  if (!adapter) return false;
  record.qwRecvRing = 0;
  record.qwSendRing = 0;
  // With this fault the call succeeds and both addresses are 0. Otherwise a repeated call returns
  // the rings already mapped, and if only one mapping succeeds, it is kept for the next attempt.
  if (!TakeCount(unmapped_)) {
    std::lock_guard ring(adapter->ringMutex);
    if (!adapter->recvRing) adapter->recvRing = MapRing(adapter->mappings[0]);
    if (!adapter->sendRing) adapter->sendRing = MapRing(adapter->mappings[1]);
    if (!adapter->recvRing || !adapter->sendRing) return false;
    record.qwRecvRing = reinterpret_cast<uintptr_t>(adapter->recvRing);
    record.qwSendRing = reinterpret_cast<uintptr_t>(adapter->sendRing);
  }
  std::memcpy(out, &record, sizeof record);
  written = sizeof record;
  return true;
}

// Needs the events and both rings in place first. A start flag of 0 starts only the drain thread,
// so frames can be sent while none are received; any other value also starts the feed.
bool CEmuDevice::StartCapture(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  CapIdValue request;
  std::memcpy(&request, in, sizeof request);
  EmuAdapter* adapter = ById(request.dwAdapterId);
  if (!adapter || !adapter->events[kEmuRecv]) return false;
  {
    std::lock_guard ring(adapter->ringMutex);
    if (!adapter->recvRing || !adapter->sendRing) return false;
    // Resolved before capturing is set, so the first delivered frame already has an event to
    // signal.
    adapter->recvEvent = events_.Resolve(adapter->events[kEmuRecv]);
  }
  adapter->startFlag = request.dwValue;
  if (!adapter->draining) StartDrain(*adapter);
  adapter->draining = true;
  if (request.dwValue == 0) return true;
  bool wasCapturing;
  {
    std::lock_guard ring(adapter->ringMutex);
    wasCapturing = adapter->capturing;
    // Set before StartFeed, because Deliver discards frames while the flag is false. If the feed
    // fails to start, the flag is taken back below, but the drain thread keeps running until the
    // adapter is closed.
    adapter->capturing = true;
  }
  if (wasCapturing || StartFeed(*adapter)) return true;
  std::lock_guard ring(adapter->ringMutex);
  adapter->capturing = false;
  return false;
}

// Ends receiving only: the drain thread goes on and frames can still be sent. Stopping an adapter
// that isn't capturing succeeds as well.
bool CEmuDevice::StopCapture(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  CapIdValue request;
  std::memcpy(&request, in, sizeof request);
  EmuAdapter* adapter = ById(request.dwAdapterId);
  if (!adapter || request.dwValue != 0) return false;
  StopCaptureLocked(*adapter);
  return true;
}

bool CEmuDevice::SetResetEvent(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  CapResetEventRecord record;
  std::memcpy(&record, in, sizeof record);
  const std::u16string name = FieldText(record.szName);
  // The new event is opened before the old one is closed, so a failure leaves the old registration
  // in force.
  const uint32_t event = events_.Open(name.c_str());
  if (!event) return false;
  if (resetEvent_) events_.Close(resetEvent_);
  resetEvent_ = event;
  resetName_ = name;
  return true;
}

bool CEmuDevice::GetAdaptInfo(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t, uint32_t& written) {
  EmuAdapter* adapter = ByName(in, inLength);
  if (!adapter) return false;
  Write32(out, adapter->prefix);
  std::memcpy(out + 4, adapter->info, sizeof adapter->info);
  written = kCapAdaptInfoIoSize;
  return true;
}

// The adapter is found by the prefix that GetAdaptInfo returned, so it needn't be open and its
// name isn't sent back.
bool CEmuDevice::SetAdaptInfo(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  const uint32_t prefix = Read32(in);
  for (auto& adapter : adapters_) {
    if (adapter->prefix == prefix) {
      std::memcpy(adapter->info, in + 4, sizeof adapter->info);
      return true;
    }
  }
  return false;
}

// The rule is only recorded: Deliver doesn't consult it, so it filters no injected frames.
bool CEmuDevice::SetFilterRule(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  ruleSet_ = true;
  ruleHead_ = Read32(in);
  return true;
}

bool CEmuDevice::ResetFilterRule(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  ruleSet_ = false;
  return true;
}

bool CEmuDevice::SetNetMask(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  netMask_ = Read32(in);
  return true;
}

bool CEmuDevice::SetProxy(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  proxy_ = Read32(in);
  return true;
}

bool CEmuDevice::SetPromisc(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  EmuAdapter* adapter = ById(Read32(in));
  if (!adapter) return false;
  // No call turns this off again; it ends when the adapter is closed.
  adapter->promisc = true;
  SetPromiscuous(*adapter);
  return true;
}

bool CEmuDevice::SetWorkMode(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  CapIdValue request;
  std::memcpy(&request, in, sizeof request);
  EmuAdapter* adapter = ById(request.dwAdapterId);
  if (!adapter) return false;
  adapter->workMode = request.dwValue;
  return true;
}

bool CEmuDevice::CreateEvents(const uint8_t* in, uint32_t, uint8_t*, uint32_t, uint32_t&) {
  auto record = std::make_unique<CapEventRecord>();
  std::memcpy(record.get(), in, sizeof *record);
  EmuAdapter* adapter = ById(record->dwAdapterId);
  // Refused while the drain thread runs, because that thread resolved its events when it started
  // and would go on waiting on the old ones.
  if (!adapter || adapter->draining) return false;
  const char16_t* fields[kEmuEventCount] = {record->szSend, record->szRecv, record->szException, record->szExitSend};
  uint32_t opened[kEmuEventCount] = {};
  std::u16string names[kEmuEventCount];
  // All four are opened before the old set is released. If the third fails, the first two are
  // closed and the adapter keeps what it had.
  for (int i = 0; i < kEmuEventCount; ++i) {
    names[i] = FieldText(fields[i]);
    opened[i] = events_.Open(names[i].c_str());
    if (!opened[i]) {
      for (int j = 0; j < i; ++j) events_.Close(opened[j]);
      return false;
    }
  }
  ReleaseEventsLocked(*adapter);
  for (int i = 0; i < kEmuEventCount; ++i) {
    adapter->events[i] = opened[i];
    adapter->eventNames[i] = names[i];
  }
  return true;
}

// The thread gets shared ownership of the adapter, so the object can't vanish under it. drainStop
// must be cleared before the thread starts, or a thread started after an earlier stop would end at
// once.
void CEmuDevice::StartDrain(EmuAdapter& adapter) {
  adapter.drainStop = false;
  std::shared_ptr<EmuAdapter> shared;
  for (auto& candidate : adapters_) {
    if (candidate.get() == &adapter) shared = candidate;
  }
  adapter.drain = std::thread(&CEmuDevice::DrainLoop, this, std::move(shared));
}

void CEmuDevice::StopDrain(EmuAdapter& adapter) {
  if (!adapter.drain.joinable()) return;
  // The flag is set before the event, so the woken thread is sure to see it.
  adapter.drainStop = true;
  events_.Set(adapter.events[kEmuExitSend]);
  adapter.drain.join();
}

void CEmuDevice::DrainLoop(std::shared_ptr<EmuAdapter> adapter) {
  const CCapEvent waits[2] = {events_.Resolve(adapter->events[kEmuSend]),
                              events_.Resolve(adapter->events[kEmuExitSend])};
  for (;;) {
    const int woken = CCapEvent::WaitAny(waits, 2, kCapWaitInfinite);
    // Tested before the index, so the loop ends even when the send event is the one reported.
    // Frames still in the ring are then left there.
    if (adapter->drainStop) return;
    if (woken == 1) return;
    if (woken != 0) {
      // The wait failed or gave an unexpected result; the pause keeps the loop from spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    DrainSendRing(*adapter);
  }
}

void CEmuDevice::DrainSendRing(EmuAdapter& adapter) {
  if (adapter.holdSend) return;  // the frames wait for the next signal
  uint8_t* ring;
  {
    std::lock_guard lock(adapter.ringMutex);
    // The lock covers only the copy of the pointer. The ring stays mapped while it is read below,
    // because closing the adapter joins this thread before unmapping.
    ring = adapter.sendRing;
  }
  if (!ring) return;
  while (uint8_t* record = RingReadNext(ring)) {
    // The record's length includes its head, hence the subtraction. Transmit reads the frame in
    // place, so the record is released only afterwards; the sender could overwrite it otherwise.
    Transmit(adapter, record + kRingRecordHead, RingRecordLength(record) - kRingRecordHead, record[kRecordKind],
             record[kRecordFlag]);
    RingReleaseRecord(record);
  }
}

void CEmuDevice::Transmit(EmuAdapter& adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag) {
  {
    std::lock_guard lock(adapter.sentMutex);
    ++adapter.sentCount;
    if (keepSent_) {
      // When 4096 frames are waiting, the oldest makes room for the new one; sentCount still
      // counts them all.
      if (adapter.sent.size() == kKeptFrames) adapter.sent.pop_front();
      adapter.sent.push_back({std::vector<uint8_t>(frame, frame + length), kind, flag});
    }
  }
  adapter.sentCv.notify_all();
}

// Writes frames in order up to the first one the ring refuses: if the fourth of 5 doesn't fit,
// written is 3, refused is true and the fifth isn't tried. When the adapter isn't capturing,
// written is 0 and refused stays false, so the two cases can be told apart. One signal covers the
// whole batch.
EmuDelivery CEmuDevice::Deliver(EmuAdapter& adapter, const EmuFrame* frames, uint32_t count) {
  EmuDelivery delivery;
  CCapEvent received;
  {
    std::lock_guard ring(adapter.ringMutex);
    if (!adapter.capturing || !adapter.recvRing) return delivery;
    for (; delivery.written < count; ++delivery.written) {
      const EmuFrame& frame = frames[delivery.written];
      if (!RingWriteRecord(adapter.recvRing, frame.bytes, frame.length, frame.kind, frame.flag)) {
        delivery.refused = true;
        break;
      }
    }
    // Copied under the lock because closing the adapter clears it; the signal itself is sent after
    // the lock is released.
    received = adapter.recvEvent;
  }
  if (delivery.written) received.Set();
  return delivery;
}

// Test control.

std::shared_ptr<EmuAdapter> CEmuDevice::AdapterAt(uint32_t index) {
  std::lock_guard lock(mutex_);
  return index < adapters_.size() ? adapters_[index] : nullptr;
}

void CEmuDevice::ResetForTest() {
  std::lock_guard lock(mutex_);
  bool anyOpen = false;
  for (auto& adapter : adapters_) anyOpen = anyOpen || adapter->id;
  // An open adapter may own a running drain thread, so the list is rebuilt only when all are
  // closed.
  if (!anyOpen) SetDefaults();
  listBytes_.reset();
  failCalls_.clear();
  callCounts_.clear();
  zeroIds_ = 0;
  unmapped_ = 0;
  events_.FailCreates(0);
  keepSent_ = true;
  feedBatch_ = kEmuDefaultFeedBatch;
  for (auto& adapter : adapters_) {
    std::lock_guard sent(adapter->sentMutex);
    adapter->sent.clear();
    adapter->sentCount = 0;
    adapter->dropped = 0;
  }
}

bool CEmuDevice::SetAdapters(const std::vector<std::pair<std::u16string, std::array<uint8_t, 6>>>& adapters) {
  std::lock_guard lock(mutex_);
  for (auto& adapter : adapters_) {
    if (adapter->id) return false;
  }
  adapters_.clear();
  for (const auto& [name, mac] : adapters) AddAdapter(name, mac.data());
  return true;
}

void CEmuDevice::SetListBytes(std::optional<std::vector<uint8_t>> bytes) {
  std::lock_guard lock(mutex_);
  listBytes_ = std::move(bytes);
}

bool CEmuDevice::Inject(uint32_t index, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag) {
  std::shared_ptr<EmuAdapter> adapter = AdapterAt(index);
  if (!adapter) return false;
  const EmuFrame injected = {frame, length, kind, flag};
  const EmuDelivery delivery = Deliver(*adapter, &injected, 1);
  // Only a full ring counts as a drop; a frame sent to an adapter that isn't capturing doesn't.
  if (delivery.refused) ++adapter->dropped;
  return delivery.written == 1;
}

void CEmuDevice::SetFeedBatch(uint32_t frames) { feedBatch_ = std::clamp<uint32_t>(frames, 1, kEmuMaxFeedBatch); }

bool CEmuDevice::RaiseException(uint32_t index) {
  std::lock_guard lock(mutex_);
  return index < adapters_.size() && events_.Set(adapters_[index]->events[kEmuException]);
}

bool CEmuDevice::RaiseReset() {
  std::lock_guard lock(mutex_);
  return events_.Set(resetEvent_);
}

void CEmuDevice::HoldSend(uint32_t index, bool hold) {
  std::lock_guard lock(mutex_);
  if (index >= adapters_.size()) return;
  adapters_[index]->holdSend = hold;
  // DrainSendRing used up earlier signals while the hold was on, so releasing it signals again;
  // otherwise waiting frames would stay until the next send.
  if (!hold && adapters_[index]->events[kEmuSend]) events_.Set(adapters_[index]->events[kEmuSend]);
}

bool CEmuDevice::TakeSent(uint32_t index, EmuSentFrame& frame) {
  std::shared_ptr<EmuAdapter> adapter = AdapterAt(index);
  if (!adapter) return false;
  std::lock_guard lock(adapter->sentMutex);
  if (adapter->sent.empty()) return false;
  frame = std::move(adapter->sent.front());
  adapter->sent.pop_front();
  return true;
}

uint64_t CEmuDevice::SentCount(uint32_t index) {
  std::shared_ptr<EmuAdapter> adapter = AdapterAt(index);
  if (!adapter) return 0;
  std::lock_guard lock(adapter->sentMutex);
  return adapter->sentCount;
}

// count is compared with the running total, not with frames sent from now on, so a total already
// reached returns at once. Only sentMutex is involved in the wait, so control calls go on
// meanwhile.
bool CEmuDevice::WaitSent(uint32_t index, uint64_t count, uint32_t timeoutMs) {
  std::shared_ptr<EmuAdapter> adapter = AdapterAt(index);
  if (!adapter) return false;
  std::unique_lock lock(adapter->sentMutex);
  return adapter->sentCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return adapter->sentCount >= count; });
}

void CEmuDevice::FailCall(uint32_t code, uint32_t times) {
  std::lock_guard lock(mutex_);
  // Replaces what was left of an earlier fault for this code; 0 cancels it.
  failCalls_[code] = times;
}

void CEmuDevice::ZeroAdapterId(uint32_t times) {
  std::lock_guard lock(mutex_);
  zeroIds_ = times;
}

void CEmuDevice::UnmapRings(uint32_t times) {
  std::lock_guard lock(mutex_);
  unmapped_ = times;
}

uint32_t CEmuDevice::CallCount(uint32_t code) {
  std::lock_guard lock(mutex_);
  auto it = callCounts_.find(code);
  return it == callCounts_.end() ? 0 : it->second;
}

uint8_t* CEmuDevice::Ring(uint32_t index, bool send) {
  std::shared_ptr<EmuAdapter> adapter = AdapterAt(index);
  if (!adapter) return nullptr;
  std::lock_guard lock(adapter->ringMutex);
  return send ? adapter->sendRing : adapter->recvRing;
}

// Device-wide values are answered first, whatever the index. An unknown value or an index past the
// list gives 0, which can't be told from a real 0.
uint32_t CEmuDevice::Value(uint32_t index, uint32_t what) {
  std::lock_guard lock(mutex_);
  switch (what) {
    case QXCAP_EMU_PROXY:
      return proxy_;
    case QXCAP_EMU_NETMASK:
      return netMask_;
    case QXCAP_EMU_RULE_SET:
      return ruleSet_;
    case QXCAP_EMU_RULE_HEAD:
      return ruleHead_;
    case QXCAP_EMU_DEVICE_OPENED:
      return handle_ != 0;
    case QXCAP_EMU_RESET_EVENT:
      return resetEvent_ != 0;
    default:
      break;
  }
  if (index >= adapters_.size()) return 0;
  EmuAdapter& adapter = *adapters_[index];
  switch (what) {
    case QXCAP_EMU_ADAPTER_ID:
      return adapter.id;
    case QXCAP_EMU_CAPTURING: {
      std::lock_guard ring(adapter.ringMutex);
      return adapter.capturing;
    }
    case QXCAP_EMU_PROMISC:
      return adapter.promisc;
    case QXCAP_EMU_WORKMODE:
      return adapter.workMode;
    case QXCAP_EMU_STARTFLAG:
      return adapter.startFlag;
    case QXCAP_EMU_DROPPED:
      return static_cast<uint32_t>(adapter.dropped);
    default:
      return 0;
  }
}

std::u16string CEmuDevice::EventName(uint32_t index, uint32_t which) {
  std::lock_guard lock(mutex_);
  // The reset event belongs to the device, so it is answered before the index is checked.
  if (which == QXCAP_EMU_EV_RESET) return resetName_;
  if (index >= adapters_.size() || which >= kEmuEventCount) return {};
  return adapters_[index]->eventNames[which];
}
