// The emulated capture device, standing in for the kernel capture driver behind the driver seam. It answers the
// control calls exactly as the driver interface defines them (device type 0x12, buffered, exact record sizes),
// hands out adapter ids, maps two rings per open adapter, fills the receive ring with delivered frames and
// drains the send ring by the ring rules, signals the adapters' events, and lets tests inject frames and faults.
// On its own it has two adapters, "emu0" and "emu1", that receive only injected frames, and it keeps what it drains
// from a send ring for tests; the AF_PACKET backend (CPacketDevice) puts real interfaces behind the same rules.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/Driver.h"
#include "capture/DriverRecords.h"
#include "capture/EventTable.h"

// A frame handed to the receive ring: bytes the caller keeps until Deliver returns.
struct EmuFrame {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  uint8_t kind = 0;
  uint8_t flag = 0;
};

// What became of frames handed to the receive ring: how many went in, and whether the ring refused the next one
// (it is full, or damaged).
struct EmuDelivery {
  uint32_t written = 0;
  bool refused = false;
};

// Frames the AF_PACKET backend takes from its socket at a time and writes into the receive ring before it signals
// the receive event once.
constexpr uint32_t kEmuDefaultFeedBatch = 64;
constexpr uint32_t kEmuMaxFeedBatch = 128;  // a batch of the longest frames still fits an empty ring

struct EmuSentFrame {
  std::vector<uint8_t> bytes;
  uint8_t kind = 0;
  uint8_t flag = 0;
};

// Event slots of an adapter, in the order of the event registration record.
enum EmuEvent { kEmuSend = 0, kEmuRecv, kEmuException, kEmuExitSend, kEmuEventCount };

struct EmuAdapter {
  std::u16string name;
  uint8_t mac[6] = {};
  uint8_t info[sizeof(ADAPTINFO)] = {};
  uint32_t prefix = 0;

  // While open; under the device mutex.
  uint32_t id = 0;
  uint32_t workMode = 0;
  uint32_t startFlag = 0;
  bool promisc = false;
  uint32_t events[kEmuEventCount] = {};
  std::u16string eventNames[kEmuEventCount];
  void* mappings[2] = {};

  // The ring mapping and the receive ring's writers; under ringMutex.
  std::mutex ringMutex;
  uint8_t* recvRing = nullptr;
  uint8_t* sendRing = nullptr;
  bool capturing = false;
  CCapEvent recvEvent;               // resolved when capture starts
  std::atomic<uint64_t> dropped{0};  // frames the receive ring refused for good

  // What drains the send ring: by default a thread of its own.
  bool draining = false;  // under the device mutex
  std::thread drain;
  std::atomic<bool> drainStop{false};
  std::atomic<bool> holdSend{false};
  std::mutex sentMutex;
  std::condition_variable sentCv;
  std::deque<EmuSentFrame> sent;
  uint64_t sentCount = 0;

  // The AF_PACKET backend's socket, and the send event whose sink transmits.
  int socket = -1;
  CCapEvent sendEvent;
};

class CEmuDevice : public IQXCapDriver {
 public:
  // An unavailable device refuses to open.
  explicit CEmuDevice(bool available = true);
  ~CEmuDevice() override;
  CEmuDevice(const CEmuDevice&) = delete;
  CEmuDevice& operator=(const CEmuDevice&) = delete;

  uint32_t Open(const char16_t* path) override;
  bool Control(uint32_t device, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
               uint32_t* returned) override;
  void Close(uint32_t device) override;
  uint32_t CreateEvent(const char16_t* name) override { return events_.Create(name); }
  bool SetEvent(uint32_t event) override { return events_.Set(event); }
  int WaitEvents(const uint32_t* events, uint32_t count, uint32_t timeoutMs) override {
    return events_.Wait(events, count, timeoutMs);
  }
  void CloseEvent(uint32_t event) override { events_.Close(event); }
  CCapEvent ResolveEvent(uint32_t event) override { return events_.Resolve(event); }

  // Test control (EmuControl.h describes each).
  void ResetForTest();
  bool SetAdapters(const std::vector<std::pair<std::u16string, std::array<uint8_t, 6>>>& adapters);
  void SetListBytes(std::optional<std::vector<uint8_t>> bytes);
  bool Inject(uint32_t index, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag);
  bool RaiseException(uint32_t index);
  bool RaiseReset();
  void HoldSend(uint32_t index, bool hold);
  bool TakeSent(uint32_t index, EmuSentFrame& frame);
  uint64_t SentCount(uint32_t index);
  bool WaitSent(uint32_t index, uint64_t count, uint32_t timeoutMs);
  void KeepSent(bool keep) { keepSent_ = keep; }
  // Frames per batch of the AF_PACKET backend, 1 to kEmuMaxFeedBatch; taken when a capture starts.
  void SetFeedBatch(uint32_t frames);
  uint32_t FeedBatch() const { return feedBatch_; }
  void FailCall(uint32_t code, uint32_t times);
  void ZeroAdapterId(uint32_t times);
  void UnmapRings(uint32_t times);
  void FailEvents(uint32_t times) { events_.FailCreates(times); }
  uint32_t CallCount(uint32_t code);
  uint8_t* Ring(uint32_t index, bool send);
  uint32_t Value(uint32_t index, uint32_t what);
  std::u16string EventName(uint32_t index, uint32_t which);

 protected:
  // Backend hooks, called under the device mutex.
  virtual bool AttachAdapter(EmuAdapter&) { return true; }
  virtual void DetachAdapter(EmuAdapter&) {}
  virtual bool StartFeed(EmuAdapter&) { return true; }
  virtual void StopFeed(EmuAdapter&) {}
  virtual void SetPromiscuous(EmuAdapter&) {}
  // Start and stop what drains the send ring (by default a thread that waits on the send event and calls
  // DrainSendRing); the adapter's events and rings exist meanwhile.
  virtual void StartDrain(EmuAdapter& adapter);
  virtual void StopDrain(EmuAdapter& adapter);
  // Called by whatever drains for every frame taken from the send ring.
  virtual void Transmit(EmuAdapter& adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag);

  // Transmits every frame waiting in the send ring, unless sending is held.
  void DrainSendRing(EmuAdapter& adapter);

  // Writes the frames into a capturing adapter's receive ring in order until the ring refuses one, and signals
  // the receive event once when any went in.
  EmuDelivery Deliver(EmuAdapter& adapter, const EmuFrame* frames, uint32_t count);
  void AddAdapter(const std::u16string& name, const uint8_t mac[6]);
  // Closes the device; a backend calls it from its destructor, while its hooks still exist.
  void Shutdown();

 private:
  using Handler = bool (CEmuDevice::*)(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength,
                                       uint32_t& written);
  struct CodeRule;
  static const CodeRule* FindRule(uint32_t code);
  bool TakeFault(std::map<uint32_t, uint32_t>& faults, uint32_t key);
  bool TakeCount(uint32_t& times);
  std::shared_ptr<EmuAdapter> AdapterAt(uint32_t index);
  EmuAdapter* ById(uint32_t id);
  EmuAdapter* ByName(const uint8_t* name, uint32_t bytes);
  void CloseAdapterLocked(EmuAdapter& adapter);
  void StopCaptureLocked(EmuAdapter& adapter);
  void ReleaseEventsLocked(EmuAdapter& adapter);
  void DrainLoop(std::shared_ptr<EmuAdapter> adapter);
  void SetDefaults();

  bool GetAdaptList(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool OpenAdapter(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool CloseAdapter(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool LockShareMemory(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool StartCapture(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool SetResetEvent(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool StopCapture(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool GetAdaptInfo(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool SetAdaptInfo(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool SetFilterRule(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool ResetFilterRule(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool SetNetMask(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool SetProxy(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool SetPromisc(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool SetWorkMode(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);
  bool CreateEvents(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t&);

  const bool available_;
  CEventTable events_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<EmuAdapter>> adapters_;
  std::optional<std::vector<uint8_t>> listBytes_;
  uint32_t handle_ = 0;
  uint32_t nextHandle_ = 1;
  uint32_t nextId_ = 1;
  uint32_t resetEvent_ = 0;
  std::u16string resetName_;
  uint32_t proxy_ = 0;
  uint32_t netMask_ = 0;
  bool ruleSet_ = false;
  uint32_t ruleHead_ = 0;
  std::map<uint32_t, uint32_t> failCalls_;
  std::map<uint32_t, uint32_t> callCounts_;
  uint32_t zeroIds_ = 0;
  uint32_t unmapped_ = 0;
  std::atomic<bool> keepSent_{true};
  std::atomic<uint32_t> feedBatch_{kEmuDefaultFeedBatch};
};
