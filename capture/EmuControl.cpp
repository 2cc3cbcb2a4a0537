// The C control table of the emulated device (EmuControl.h), over the process's device.
#include "capture/EmuControl.h"

#include <algorithm>
#include <cstring>

#include "capture/DriverSelect.h"
#include "capture/SystemAdapters.h"

namespace {

CEmuDevice& Device() { return QXCapEmuDevice(); }

void Reset() {
  Device().ResetForTest();
  // The system's adapter table is kept outside the device, so the device's own reset doesn't reach
  // it and it has to be restored here.
  SetSystemAdaptersForTest(std::nullopt);
}

int SetAdapters(const QXCapEmuAdapter* adapters, uint32_t count) {
  std::vector<std::pair<std::u16string, std::array<uint8_t, 6>>> list;
  for (uint32_t i = 0; i < count; ++i) {
    std::array<uint8_t, 6> mac;
    std::memcpy(mac.data(), adapters[i].mac, 6);
    // A null name becomes an empty one, because a u16string can't be built from a null pointer.
    list.emplace_back(adapters[i].name ? adapters[i].name : u"", mac);
  }
  return Device().SetAdapters(list);
}

// Null and empty differ: null brings back the adapters' names, while a non-null pointer with
// length 0 makes the list call succeed with no bytes at all.
void SetListBytes(const uint8_t* bytes, uint32_t length) {
  if (!bytes) {
    Device().SetListBytes(std::nullopt);
  } else {
    Device().SetListBytes(std::vector<uint8_t>(bytes, bytes + length));
  }
}

void SetSystemAdapters(const QXCapEmuSystemAdapter* adapters, uint32_t count) {
  std::vector<SystemAdapter> table;
  for (uint32_t i = 0; i < count; ++i) {
    SystemAdapter entry;
    std::memcpy(entry.mac, adapters[i].mac, 6);
    // The arrays hold 8 entries, so a larger count is cut: with addressCount 12, the first 8
    // address and mask pairs are taken. The gateways below follow the same limit.
    for (uint32_t a = 0; a < std::min<uint32_t>(adapters[i].addressCount, 8); ++a) {
      entry.addresses.emplace_back(adapters[i].addresses[a], adapters[i].masks[a]);
    }
    for (uint32_t g = 0; g < std::min<uint32_t>(adapters[i].gatewayCount, 8); ++g) {
      entry.gateways.push_back(adapters[i].gateways[g]);
    }
    table.push_back(std::move(entry));
  }
  SetSystemAdaptersForTest(std::move(table));
}

int Inject(uint32_t adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag) {
  return Device().Inject(adapter, frame, length, kind, flag);
}

int RaiseException(uint32_t adapter) { return Device().RaiseException(adapter); }
int RaiseReset() { return Device().RaiseReset(); }
void HoldSend(uint32_t adapter, int hold) { Device().HoldSend(adapter, hold != 0); }

// The frame leaves the queue even when the buffer is null or too small, and length reports its
// full size: a 60-byte frame taken with capacity 20 copies 20 bytes and reports 60. Nothing is
// written to the outputs when no frame is waiting.
int TakeSent(uint32_t adapter, uint8_t* buffer, uint32_t capacity, uint32_t* length, uint8_t* kind, uint8_t* flag) {
  EmuSentFrame frame;
  if (!Device().TakeSent(adapter, frame)) return 0;
  const uint32_t size = static_cast<uint32_t>(frame.bytes.size());
  if (buffer && !frame.bytes.empty()) std::memcpy(buffer, frame.bytes.data(), std::min(size, capacity));
  if (length) *length = size;
  if (kind) *kind = frame.kind;
  if (flag) *flag = frame.flag;
  return 1;
}

uint64_t SentCount(uint32_t adapter) { return Device().SentCount(adapter); }
int WaitSent(uint32_t adapter, uint64_t count, uint32_t timeoutMs) {
  return Device().WaitSent(adapter, count, timeoutMs);
}
void KeepSent(int keep) { Device().KeepSent(keep != 0); }
void FailCall(uint32_t code, uint32_t times) { Device().FailCall(code, times); }
void ZeroAdapterId(uint32_t times) { Device().ZeroAdapterId(times); }
void UnmapRings(uint32_t times) { Device().UnmapRings(times); }
void FailEvents(uint32_t times) { Device().FailEvents(times); }
uint32_t CallCount(uint32_t code) { return Device().CallCount(code); }
// The pointer leads straight into the mapped ring and is dead once the adapter is closed, which
// unmaps it.
uint8_t* Ring(uint32_t adapter, int send) { return Device().Ring(adapter, send != 0); }
uint32_t Value(uint32_t adapter, uint32_t what) { return Device().Value(adapter, what); }

// Returns the full length even when the copy is cut: a 10-unit name with units 8 copies 7 units,
// puts the NUL at index 7 and returns 10.
uint32_t EventName(uint32_t adapter, uint32_t which, CAPDLL_WCHAR* buffer, uint32_t units) {
  const std::u16string name = Device().EventName(adapter, which);
  if (buffer && units) {
    const size_t copied = std::min<size_t>(name.size(), units - 1);
    std::memcpy(buffer, name.data(), copied * sizeof(char16_t));
    buffer[copied] = 0;
  }
  return static_cast<uint32_t>(name.size());
}

void SetFeedBatch(uint32_t frames) { Device().SetFeedBatch(frames); }

// Every initializer is a constant, so the table is complete before any constructor of a static
// object runs, including the one that hands it out at load.
const QXCapEmuControl kTable = {
    .size = sizeof(QXCapEmuControl),
    .Reset = Reset,
    .SetAdapters = SetAdapters,
    .SetListBytes = SetListBytes,
    .SetSystemAdapters = SetSystemAdapters,
    .Inject = Inject,
    .RaiseException = RaiseException,
    .RaiseReset = RaiseReset,
    .HoldSend = HoldSend,
    .TakeSent = TakeSent,
    .SentCount = SentCount,
    .WaitSent = WaitSent,
    .KeepSent = KeepSent,
    .FailCall = FailCall,
    .ZeroAdapterId = ZeroAdapterId,
    .UnmapRings = UnmapRings,
    .FailEvents = FailEvents,
    .CallCount = CallCount,
    .Ring = Ring,
    .Value = Value,
    .EventName = EventName,
    .SetFeedBatch = SetFeedBatch,
};

}  // namespace

const QXCapEmuControl& QXCapEmuControlTable() { return kTable; }
