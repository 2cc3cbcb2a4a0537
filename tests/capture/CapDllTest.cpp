// The capture library through its exports, over the emulated device: listing, information, opening and its
// failures, receiving, forwarding, sending, notifications, damaged rings, and callbacks that close or stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "capture/DriverRecords.h"
#include "capture/EmuControl.h"
#include "capture/include/QXCapDll.h"

namespace {

using namespace std::chrono_literals;

// One packet callback as it was called. The bytes are a copy, so tests may look at them after the
// library has reused or released the frame.
struct Frame {
  CAPDLL_HANDLE adapter;
  std::vector<uint8_t> bytes;
  uint8_t kind;
  uint8_t flag;
};

// What the callbacks saw. Hooks are set before the adapter opens.
struct Recorder {
  // Guards frames, exceptions and resets. The two atomics below are used outside it, since a lock
  // held around the hook would itself keep callbacks apart and hide an overlap.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Frame> frames;
  std::vector<CAPDLL_HANDLE> exceptions;
  int resets = 0;
  // Packet callbacks running at this moment; a callback that finds it above 0 on entry sets
  // overlapped.
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::function<void(CAPDLL_HANDLE, const uint8_t*, uint32_t, uint8_t*)> packetHook;
  std::function<void(CAPDLL_HANDLE)> exceptionHook;
  std::function<void()> resetHook;

  // ready runs with the mutex held, so it reads the members directly. Calling FrameCount or
  // ExceptionCount in it would lock the same mutex twice. The result is false when the time runs
  // out first.
  template <typename Ready>
  bool WaitUntil(Ready ready, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, ready);
  }
  size_t FrameCount() {
    std::lock_guard lock(mutex);
    return frames.size();
  }
  size_t ExceptionCount() {
    std::lock_guard lock(mutex);
    return exceptions.size();
  }
};

// The callbacks are plain functions, so they reach the recorder of the running test through this
// pointer, which SetUp sets before a test can open an adapter.
Recorder* g_recorder = nullptr;

void OnPacket(CAPDLL_HANDLE adapter, void* context, const uint8_t* frame, uint32_t length, uint8_t* kind,
              uint8_t* flag) {
  Recorder& r = *g_recorder;
  // fetch_add gives the count before the call: 0 for a callback on its own, 1 or more when another
  // is still inside. A context that is not null sets the same flag, so overlapped stands for
  // either failure.
  if (r.inside.fetch_add(1) != 0 || context != nullptr) r.overlapped = true;
  // Copied before the hook runs, so kind is the one received, even if the hook then changes it.
  Frame seen{adapter, std::vector<uint8_t>(frame, frame + length), *kind, *flag};
  // The frame is not touched after the hook: the hook may close the adapter, and the frame with it.
  if (r.packetHook) r.packetHook(adapter, frame, length, kind);
  r.inside.fetch_sub(1);
  std::lock_guard lock(r.mutex);
  r.frames.push_back(std::move(seen));
  r.changed.notify_all();
}

// The callbacks wake the test under the lock: a callback that closed its own adapter or stopped the library
// runs on a thread nobody waits for, and a test that sees its count and ends must not destroy the recorder
// while that thread is still inside notify_all.
void OnException(CAPDLL_HANDLE adapter, void*) {
  Recorder& r = *g_recorder;
  // The hook runs before the exception is recorded and without the lock. A test that sees the new
  // count therefore knows that the hook has returned.
  if (r.exceptionHook) r.exceptionHook(adapter);
  std::lock_guard lock(r.mutex);
  r.exceptions.push_back(adapter);
  r.changed.notify_all();
}

void OnReset() {
  Recorder& r = *g_recorder;
  if (r.resetHook) r.resetHook();
  std::lock_guard lock(r.mutex);
  ++r.resets;
  r.changed.notify_all();
}

// Builds the list as the driver gives it: 16-bit units with the low byte first, a zero unit after
// each name and one more after the last. {u"z"} gives 6 bytes: 7A 00, 00 00, 00 00. An empty list
// gives the closing unit alone.
std::vector<uint8_t> ListBytes(const std::vector<std::u16string>& names) {
  std::vector<uint8_t> bytes;
  for (const std::u16string& name : names) {
    for (char16_t unit : name) bytes.insert(bytes.end(), {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)});
    bytes.insert(bytes.end(), {0, 0});
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// Gives each test a freshly reset emulated device and a recorder of its own. Tests drive the
// library through its exports and use emu for the driver's side: to inject frames, make calls fail
// and read the driver's state.
class CapDllTest : public ::testing::Test {
 protected:
  const QXCapEmuControl* emu = QXCapTestControl();
  std::unique_ptr<Recorder> recorder = std::make_unique<Recorder>();

  void SetUp() override {
    ASSERT_NE(emu, nullptr);
    // The control table is a plain structure of functions, so a different size means that test and
    // library were built with different layouts.
    ASSERT_EQ(emu->size, sizeof(QXCapEmuControl));
    emu->Reset();
    g_recorder = recorder.get();
  }
  void TearDown() override {
    // The library is stopped before the device is reset, and while the recorder still exists: the
    // fixture's members are destroyed only after TearDown.
    CAPDLL_StopCapturePacket();
    emu->Reset();
  }

  // Throws the names away, as the tests want the side effect: listing fills the library's table,
  // in which opening looks up its names.
  bool List(ResetCallback onReset = nullptr) {
    uint8_t buffer[8192];
    uint32_t length = sizeof buffer;
    return CAPDLL_GetAdaptLists(buffer, &length, onReset) == 1;
  }
  CAPDLL_HANDLE Open(const char16_t* name, uint32_t workMode = 0) {
    return CAPDLL_OpenAdaptComAndCap(name, workMode, OnPacket, OnException);
  }
  // False when the driver did not take the frame, for instance because the receive ring is full.
  bool Inject(uint32_t adapter, std::vector<uint8_t> frame, uint8_t kind = 1, uint8_t flag = 0) {
    return emu->Inject(adapter, frame.data(), static_cast<uint32_t>(frame.size()), kind, flag) == 1;
  }
  // Empties what the driver has sent so far, oldest first. kinds, when given, gets one entry for
  // each frame returned, so the two vectors share their indexes.
  std::vector<std::vector<uint8_t>> TakeAllSent(uint32_t adapter, std::vector<uint8_t>* kinds = nullptr) {
    std::vector<std::vector<uint8_t>> all;
    uint8_t buffer[4096];
    uint32_t length = 0;
    uint8_t kind = 0, flag = 0;
    while (emu->TakeSent(adapter, buffer, sizeof buffer, &length, &kind, &flag)) {
      all.emplace_back(buffer, buffer + length);
      if (kinds) kinds->push_back(kind);
    }
    return all;
  }
  std::u16string EventName(uint32_t adapter, uint32_t which) {
    char16_t buffer[kCapNameUnits];
    emu->EventName(adapter, which, buffer, kCapNameUnits);
    return buffer;
  }
  // Polls, since a change of the driver's values wakes nobody. 5000 rounds of at least 1 ms give a
  // limit of 5 seconds or a little more.
  bool WaitValue(uint32_t adapter, uint32_t what, uint32_t value) {
    for (int i = 0; i < 5000; ++i) {
      if (emu->Value(adapter, what) == value) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
};

// Widens char by char, which is right for ASCII only; here it gets decimal numbers.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST_F(CapDllTest, VersionAndExportedObjects) {
  EXPECT_STREQ(CAPDLL_GetVersion(), "netsnare 3.6");
  // Compares the pointers, not the texts: both exports must return the same string.
  EXPECT_EQ(CAPDLL_GetVersion1(), CAPDLL_GetVersion());
  CQXCapDll first, second;
  EXPECT_EQ(&(first = second), &first);
  EXPECT_EQ(nQXCapDll, 0u);
}

TEST_F(CapDllTest, ListingFailsWhenTheDeviceCannotBeOpened) {
  // Only the next opening of the device fails, so the same call succeeds when it is repeated
  // below.
  emu->FailCall(QXCAP_EMU_DEVICE_OPEN, 1);
  uint8_t buffer[64];
  uint32_t length = sizeof buffer;
  EXPECT_EQ(CAPDLL_GetAdaptLists(buffer, &length, nullptr), 0);
  EXPECT_EQ(length, 0u);
  // The failed call set the length to 0, so it must hold the buffer's size again before the next
  // call.
  length = sizeof buffer;
  EXPECT_EQ(CAPDLL_GetAdaptLists(buffer, &length, nullptr), 1);
  // Two names of four units, such as emu0 and emu1, take 2 * (4 + 1) units, and the closing unit
  // makes 11, which is 22 bytes.
  EXPECT_EQ(length, 22u);
  EXPECT_EQ(CAPDLL_GetAdaptLists(buffer, nullptr, nullptr), 0);
}

TEST_F(CapDllTest, ListingTakesShortAndLongNamesUpToTwenty) {
  std::vector<std::u16string> names = {u"A", std::u16string(300, u'x')};
  // Makes 21 names: A, the long one and n2 to n20. n19 is the twentieth and the last to fit in the
  // table.
  for (int i = 2; i <= 20; ++i) names.push_back(std::u16string(u"n").append(Wide(std::to_string(i))));
  const std::vector<uint8_t> bytes = ListBytes(names);
  emu->SetListBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(List());
  ADAPTINFO info;
  // Counted after the listing, which asks the driver itself. As long as the number stays the same,
  // answers come from the table.
  const uint32_t infoCalls = emu->CallCount(ZUZUZUVO_GET_ADAPTINFO);
  EXPECT_EQ(CAPDLL_GetAdaptInfo(u"A", &info), 1);  // in the table: the cached record
  // The name of 300 units is kept cut to 255, and is found by that shortened form.
  EXPECT_EQ(CAPDLL_GetAdaptInfo(std::u16string(255, u'x').c_str(), &info), 1);
  EXPECT_EQ(CAPDLL_GetAdaptInfo(u"n19", &info), 1);
  EXPECT_EQ(emu->CallCount(ZUZUZUVO_GET_ADAPTINFO), infoCalls);
  EXPECT_EQ(CAPDLL_GetAdaptInfo(u"n20", &info), 0);  // the 21st name is not in the table
  EXPECT_EQ(emu->CallCount(ZUZUZUVO_GET_ADAPTINFO), infoCalls + 1);
  const uint32_t openCalls = emu->CallCount(ZUZUZUVO_OPEN_ADAPTER);
  // Opening does not ask the driver about a name that is missing from the table, unlike the
  // information call above.
  EXPECT_EQ(Open(u"n20"), nullptr);
  EXPECT_EQ(emu->CallCount(ZUZUZUVO_OPEN_ADAPTER), openCalls);

  // A second listing replaces the first: A was in the table before and is no longer found.
  const std::vector<uint8_t> single = ListBytes({u"z"});
  emu->SetListBytes(single.data(), static_cast<uint32_t>(single.size()));
  ASSERT_TRUE(List());
  EXPECT_EQ(CAPDLL_GetAdaptInfo(u"z", &info), 1);
  EXPECT_EQ(CAPDLL_GetAdaptInfo(u"A", &info), 0);
}

TEST_F(CapDllTest, InfoIsCompletedFromTheSystemTableAndCached) {
  // One system adapter with emu0's MAC, two addresses and one gateway. Its data should appear in
  // emu0's record and leave emu1's alone.
  QXCapEmuSystemAdapter system = {};
  const uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01};  // emu0's
  std::memcpy(system.mac, mac, 6);
  system.addressCount = 2;
  system.addresses[0] = 0x050200C0;
  system.masks[0] = 0x00FFFFFF;
  system.addresses[1] = 0x060200C0;
  system.masks[1] = 0x0000FFFF;
  system.gatewayCount = 1;
  system.gateways[0] = 0x010200C0;
  emu->SetSystemAdapters(&system, 1);
  ASSERT_TRUE(List());
  EXPECT_EQ(emu->CallCount(ZUZUZUVO_SET_ADAPTINFO), 1u);  // emu1's MAC is not in the table: not written back

  const uint32_t infoCalls = emu->CallCount(ZUZUZUVO_GET_ADAPTINFO);
  ADAPTINFO info;
  ASSERT_EQ(CAPDLL_GetAdaptInfo(u"emu0", &info), 1);
  EXPECT_EQ(emu->CallCount(ZUZUZUVO_GET_ADAPTINFO), infoCalls);
  EXPECT_EQ(info.dwIpCount, 2u);
  EXPECT_EQ(info.dwIp[0], 0x050200C0u);
  EXPECT_EQ(info.dwMask[1], 0x0000FFFFu);
  // Places past the count are zero, not left over from the buffer: two addresses fill 0 and 1, and
  // one gateway fills 0.
  EXPECT_EQ(info.dwIp[2], 0u);
  EXPECT_EQ(info.dwGateway[0], 0x010200C0u);
  EXPECT_EQ(info.dwGateway[1], 0u);
  EXPECT_EQ(std::memcmp(info.byMac, mac, 6), 0);

  ASSERT_EQ(CAPDLL_GetAdaptInfo(u"emu1", &info), 1);
  // Without a match in the system's table the record keeps what the driver gave: its MAC, and here
  // no addresses.
  EXPECT_EQ(info.dwIpCount, 0u);
  EXPECT_EQ(info.byMac[5], 2);
  EXPECT_EQ(CAPDLL_GetAdaptInfo(nullptr, &info), 0);
  EXPECT_EQ(CAPDLL_GetAdaptInfo(u"emu0", nullptr), 0);
}

TEST_F(CapDllTest, ResetNotificationIsSetUpWheneverACallbackIsGiven) {
  ADAPTINFO info;
  CAPDLL_GetAdaptInfo(u"emu0", &info);  // opens the device without the notification
  ASSERT_EQ(emu->Value(0, QXCAP_EMU_DEVICE_OPENED), 1u);
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_RESET_EVENT), 0u);
  // The device is already open now, so the notification must be set up by this call and cannot
  // depend on the device being opened by it.
  ASSERT_TRUE(List(OnReset));
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_RESET_EVENT), 1u);
  const std::u16string name = EventName(0, QXCAP_EMU_EV_RESET);
  // The name holds the id of the thread that made the listing call, which is this one, so gettid
  // gives the same number.
  EXPECT_EQ(name, u"QXCAP_DRV_RESET_SERVER_" + Wide(std::to_string(gettid())) + u"QX");
  ASSERT_EQ(emu->RaiseReset(), 1);
  EXPECT_TRUE(recorder->WaitUntil([&] { return recorder->resets == 1; }));
}

// The stop runs on the library's own notification thread. If it waited for that thread to end, it
// would wait for itself and the test would time out.
TEST_F(CapDllTest, ResetCallbackMayStopTheLibrary) {
  recorder->resetHook = [] { CAPDLL_StopCapturePacket(); };
  ASSERT_TRUE(List(OnReset));
  ASSERT_NE(Open(u"emu0"), nullptr);
  ASSERT_EQ(emu->RaiseReset(), 1);
  EXPECT_TRUE(recorder->WaitUntil([&] { return recorder->resets == 1; }));
  EXPECT_TRUE(WaitValue(0, QXCAP_EMU_DEVICE_OPENED, 0));
  // Cleared once the first reset has been counted, which happens after the hook has returned, so
  // nothing is calling it any more.
  recorder->resetHook = nullptr;
  ASSERT_TRUE(List(OnReset));  // everything starts anew
  EXPECT_NE(Open(u"emu0"), nullptr);
}

// One way of opening an adapter and what the driver should then see; prefix is what the event
// names start with.
struct ModeCase {
  bool communicateOnly;
  uint32_t workMode;
  uint32_t promisc;
  const char16_t* prefix;
};

// The test framework finds this by its argument type and uses it to describe a case, which would
// otherwise be shown as raw bytes, pointer included.
void PrintTo(const ModeCase& c, std::ostream* out) {
  *out << (c.communicateOnly ? "OnlyCommunicate" : "ComAndCap") << "_mode" << c.workMode;
}

class CapDllModeTest : public CapDllTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CapDllModeTest, PromiscuousModeAndEventNames) {
  const ModeCase& c = GetParam();
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = c.communicateOnly
                             ? CAPDLL_OpenAdaptOnlyCommunicate(u"emu1", c.workMode, 0, OnPacket, OnException)
                             : CAPDLL_OpenAdaptComAndCap(u"emu1", c.workMode, OnPacket, OnException);
  ASSERT_NE(handle, nullptr);
  // With capture, work modes 0 and 1 turn promiscuous mode on and mode 2 does not. An adapter
  // opened only to communicate stays out of it in mode 0 too, given 0 as its next argument.
  EXPECT_EQ(emu->Value(1, QXCAP_EMU_PROMISC), c.promisc);
  EXPECT_EQ(emu->Value(1, QXCAP_EMU_WORKMODE), c.workMode);
  EXPECT_EQ(emu->Value(1, QXCAP_EMU_STARTFLAG), c.communicateOnly ? 0u : 1u);
  // From thread 4242, the send event of an adapter opened only to communicate is
  // COM_QXCAP_DRV_SENDACKET_1_4242QX. The number before the thread id differs between adapters.
  const std::u16string tail = u"1_" + Wide(std::to_string(gettid())) + u"QX";
  const std::u16string prefix = c.prefix;
  EXPECT_EQ(EventName(1, QXCAP_EMU_EV_SEND), prefix + u"QXCAP_DRV_SENDACKET_" + tail);
  EXPECT_EQ(EventName(1, QXCAP_EMU_EV_RECV), prefix + u"QXCAP_DRV_RECVPACKET_" + tail);
  EXPECT_EQ(EventName(1, QXCAP_EMU_EV_EXCEPTION), prefix + u"QXCAP_DRV_CARD_EXCEPTION_" + tail);
  EXPECT_EQ(EventName(1, QXCAP_EMU_EV_EXIT_SEND), prefix + u"QXCAP_DRV_EXIT_SEND_THREAD_" + tail);
}

INSTANTIATE_TEST_SUITE_P(Table, CapDllModeTest,
                         ::testing::Values(ModeCase{false, 0, 1, u""}, ModeCase{false, 1, 1, u""},
                                           ModeCase{false, 2, 0, u""}, ModeCase{true, 0, 0, u"COM_"}));

TEST_F(CapDllTest, AdaptersOpenedFromOneThreadGetDifferentEventNames) {
  ASSERT_TRUE(List());
  ASSERT_NE(Open(u"emu0"), nullptr);
  ASSERT_NE(Open(u"emu1"), nullptr);
  // Both names hold the same thread id. If nothing else set them apart, the two adapters would
  // share one event and wake each other's threads.
  EXPECT_NE(EventName(0, QXCAP_EMU_EV_RECV), EventName(1, QXCAP_EMU_EV_RECV));
}

TEST_F(CapDllTest, AnOpenAdapterCannotBeOpenedAgainUntilClosed) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = Open(u"emu0");
  ASSERT_NE(handle, nullptr);
  const uint32_t id = emu->Value(0, QXCAP_EMU_ADAPTER_ID);
  // The count shows that the refusals below come from the library's own table. A second open call
  // to the driver could disturb the adapter id that the first open relies on.
  const uint32_t openCalls = emu->CallCount(ZUZUZUVO_OPEN_ADAPTER);
  EXPECT_EQ(Open(u"emu0"), nullptr);
  EXPECT_EQ(CAPDLL_OpenAdaptOnlyCommunicate(u"emu0", 0, 1, OnPacket, OnException), nullptr);
  EXPECT_EQ(emu->CallCount(ZUZUZUVO_OPEN_ADAPTER), openCalls);
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_ADAPTER_ID), id);
  ASSERT_TRUE(Inject(0, {1, 2, 3}));  // the first open still works
  EXPECT_TRUE(recorder->WaitUntil([&] { return recorder->frames.size() == 1; }));
  CAPDLL_CloseAdapt(handle);
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_ADAPTER_ID), 0u);
  // A handle stands for the adapter's entry in the table, so closing and opening again gives the
  // same pointer.
  EXPECT_EQ(Open(u"emu0"), handle);  // the same entry
  uint32_t notAHandle = 0;
  CAPDLL_CloseAdapt(&notAHandle);  // ignored
}

// The step of opening that is made to fail. The names in PrintTo are picked by number, so they
// must stay in this order.
enum class Fault { kZeroId, kEvent, kRegisterEvents, kStartCapture, kOpenCall, kNoRings };

void PrintTo(Fault fault, std::ostream* out) {
  static const char* const names[] = {"ZeroId", "Event", "RegisterEvents", "StartCapture", "OpenCall", "NoRings"};
  *out << names[static_cast<int>(fault)];
}

class CapDllOpenFaultTest : public CapDllTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(CapDllOpenFaultTest, FailedStepGivesNullAndLeavesTheAdapterClosed) {
  ASSERT_TRUE(List());
  switch (GetParam()) {
    case Fault::kZeroId:
      emu->ZeroAdapterId(1);
      break;
    case Fault::kEvent:
      emu->FailEvents(1);
      break;
    case Fault::kRegisterEvents:
      emu->FailCall(ZUZUZUVO_CREATE_EVENTS, 1);
      break;
    case Fault::kStartCapture:
      emu->FailCall(ZUZUZUVO_START_CAPTURE, 1);
      break;
    case Fault::kOpenCall:
      emu->FailCall(ZUZUZUVO_OPEN_ADAPTER, 1);
      break;
    case Fault::kNoRings:
      // The other faults strike once, but mapping the rings is tried several times, so they must
      // stay unmapped for the whole of the first open.
      emu->UnmapRings(QXCAP_EMU_ALWAYS);
      break;
  }
  CAPDLL_HANDLE handle = Open(u"emu0");
  EXPECT_EQ(handle, nullptr);
  // An id of 0 means that the driver no longer has the adapter open, so the steps done before the
  // failure were undone.
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_ADAPTER_ID), 0u);
  // Needed for the ring fault only; the others are used up by now. The second open must then work
  // in full, down to a frame that arrives.
  emu->UnmapRings(0);
  CAPDLL_HANDLE again = Open(u"emu0");
  EXPECT_NE(again, nullptr);
  ASSERT_TRUE(Inject(0, {9}));
  EXPECT_TRUE(recorder->WaitUntil([&] { return recorder->frames.size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Table, CapDllOpenFaultTest,
                         ::testing::Values(Fault::kZeroId, Fault::kEvent, Fault::kRegisterEvents, Fault::kStartCapture,
                                           Fault::kOpenCall, Fault::kNoRings));

TEST_F(CapDllTest, RingsMappedAfterAFewAttemptsAreTaken) {
  ASSERT_TRUE(List());
  emu->UnmapRings(3);
  EXPECT_NE(Open(u"emu0"), nullptr);
  // Three attempts find no rings and the fourth gets them, and the library stops asking after
  // that.
  EXPECT_EQ(emu->CallCount(ZUZUZUVO_LOCK_SHAREMEMORY), 4u);
}

TEST_F(CapDllTest, FramesReachThePacketCallbackInOrderInPlace) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = Open(u"emu0");
  ASSERT_NE(handle, nullptr);
  constexpr int kFrames = 2000;
  for (int i = 0; i < kFrames; ++i) {
    // Lengths run from 60 to 1459 bytes, so records start at changing places in the ring's blocks.
    std::vector<uint8_t> frame(60 + i % 1400, 0);
    // The first two bytes hold the frame's number, low byte first: frame 1999 is 0x07CF and starts
    // with CF 07. One byte would repeat after 256 frames and could hide a loss.
    frame[0] = static_cast<uint8_t>(i);
    frame[1] = static_cast<uint8_t>(i >> 8);
    while (!Inject(0, frame, static_cast<uint8_t>(1 + i % 3), 5)) std::this_thread::yield();  // ring full: retry
  }
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->frames.size() == kFrames; }));
  for (int i = 0; i < kFrames; ++i) {
    const Frame& frame = recorder->frames[i];
    ASSERT_EQ(frame.adapter, handle);
    ASSERT_EQ(frame.bytes.size(), 60u + i % 1400);
    ASSERT_EQ(frame.bytes[0] | (frame.bytes[1] << 8), i);
    EXPECT_EQ(frame.kind, 1 + i % 3);
    EXPECT_EQ(frame.flag, 5);
  }
  EXPECT_FALSE(recorder->overlapped);
}

TEST_F(CapDllTest, PacketCallbacksOfAllAdaptersNeverOverlap) {
  // Keeps each callback inside a little longer, so that two receive threads without a common lock
  // would very likely meet and be seen.
  recorder->packetHook = [](CAPDLL_HANDLE, const uint8_t*, uint32_t, uint8_t*) { std::this_thread::sleep_for(20us); };
  ASSERT_TRUE(List());
  ASSERT_NE(Open(u"emu0"), nullptr);
  ASSERT_NE(Open(u"emu1"), nullptr);
  auto inject = [&](uint32_t adapter) {
    for (int i = 0; i < 300; ++i) Inject(adapter, std::vector<uint8_t>(64, static_cast<uint8_t>(i)));
  };
  // Two threads inject at once, so both adapters have frames waiting at the same time.
  std::thread first(inject, 0), second(inject, 1);
  first.join();
  second.join();
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->frames.size() == 600; }));
  EXPECT_FALSE(recorder->overlapped);
}

// The vectors are indexed by the record's number, which is also the first byte of the injected
// frame.
struct ForwardCase {
  uint32_t workMode;
  std::vector<uint8_t> injectedKinds;
  std::vector<bool> callbackSetsKindFour;
  std::vector<uint8_t> expectedSent;  // first bytes: 0xF0 + i marks the frame sent from callback i
};

void PrintTo(const ForwardCase& c, std::ostream* out) {
  *out << "mode" << c.workMode << "_" << c.injectedKinds.size() << "frames";
}

class CapDllForwardTest : public CapDllTest, public ::testing::WithParamInterface<ForwardCase> {};

// Each callback sends a marker frame; forwarding happens after the callback, so the send ring shows for every
// record its marker and then, if it was forwarded, the record.
TEST_P(CapDllForwardTest, ForwardsReceivedRecordsButNotKindFour) {
  const ForwardCase& c = GetParam();
  recorder->packetHook = [&c](CAPDLL_HANDLE adapter, const uint8_t* frame, uint32_t, uint8_t* kind) {
    // Changes the kind through the callback's pointer; the library must look at it again after the
    // callback to decide on forwarding.
    if (c.callbackSetsKindFour[frame[0]]) *kind = CAPDLL_KIND_NOFORWARD;
    const uint8_t marker[20] = {static_cast<uint8_t>(0xF0 + frame[0])};
    CAPDLL_SendPacket(adapter, marker, sizeof marker);  // under the callback lock, takes the adapter lock
  };
  ASSERT_TRUE(List());
  ASSERT_NE(Open(u"emu0", c.workMode), nullptr);
  for (size_t i = 0; i < c.injectedKinds.size(); ++i) {
    ASSERT_TRUE(Inject(0, std::vector<uint8_t>(30, static_cast<uint8_t>(i)), c.injectedKinds[i]));
  }
  // Waits for the expected number of frames only. The comparison below then checks which they are
  // and in what order.
  ASSERT_EQ(emu->WaitSent(0, c.expectedSent.size(), 5000), 1);
  std::vector<uint8_t> kinds;
  std::vector<uint8_t> firstBytes;
  for (const auto& sent : TakeAllSent(0, &kinds)) firstBytes.push_back(sent[0]);
  EXPECT_EQ(firstBytes, c.expectedSent);
  for (size_t i = 0; i < kinds.size(); ++i) {
    // Own frames carry kind 8; forwarded records keep the kind they were received with.
    EXPECT_EQ(kinds[i], firstBytes[i] >= 0xF0 ? 8 : c.injectedKinds[firstBytes[i]]);
  }
}

// In mode 0 only the markers go out. In mode 1, record 0 gives F0 and 0; record 1 is set to kind 4
// by its callback and record 2 arrives with it, so they give only F1 and F2; record 3 gives F3 and
// 3. Mode 3 forwards both of its records.
INSTANTIATE_TEST_SUITE_P(
    Table, CapDllForwardTest,
    ::testing::Values(ForwardCase{0, {1, 1, 1}, {false, false, false}, {0xF0, 0xF1, 0xF2}},
                      ForwardCase{1, {1, 1, 4, 2}, {false, true, false, false}, {0xF0, 0, 0xF1, 0xF2, 0xF3, 3}},
                      ForwardCase{3, {2, 2}, {false, false}, {0xF0, 0, 0xF1, 1}}));

TEST_F(CapDllTest, SendPacketReportsWhatIsLost) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = CAPDLL_OpenAdaptOnlyCommunicate(u"emu1", 0, 0, OnPacket, OnException);
  ASSERT_NE(handle, nullptr);
  // One byte more than a frame may have, so that the same buffer serves for the length that is
  // refused and for the largest one allowed.
  std::vector<uint8_t> frame(CAPDLL_MAX_FRAME + 1, 0x11);
  EXPECT_EQ(CAPDLL_SendPacket(nullptr, frame.data(), 60), 0);
  EXPECT_EQ(CAPDLL_SendPacket(frame.data(), frame.data(), 60), 0);  // not a handle
  EXPECT_EQ(CAPDLL_SendPacket(handle, nullptr, 60), 0);
  EXPECT_EQ(CAPDLL_SendPacket(handle, frame.data(), CAPDLL_MAX_FRAME + 1), 0);

  // The emulated driver stops taking frames, so the ring fills up and its size can be counted.
  emu->HoldSend(1, 1);
  int written = 0;
  while (CAPDLL_SendPacket(handle, frame.data(), CAPDLL_MAX_FRAME) == 1) ++written;
  EXPECT_EQ(written, 256);  // one frame per block; the full ring loses the next
  // A single byte is refused as well: what counts is a free block, not the length of the frame.
  EXPECT_EQ(CAPDLL_SendPacket(handle, frame.data(), 1), 0);
  emu->HoldSend(1, 0);
  ASSERT_EQ(emu->WaitSent(1, 256, 5000), 1);
  EXPECT_EQ(CAPDLL_SendPacket(handle, frame.data(), 1), 1);
  ASSERT_EQ(emu->WaitSent(1, 257, 5000), 1);
  // A full ring is reported by the return value alone and does not reach the exception callback.
  EXPECT_EQ(recorder->ExceptionCount(), 0u);

  CAPDLL_CloseAdapt(handle);
  // The closed adapter's entry still exists, but a send through it must be refused.
  EXPECT_EQ(CAPDLL_SendPacket(handle, frame.data(), 60), 0);
}

TEST_F(CapDllTest, SendsFromManyThreadsArriveInEachThreadsOrder) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = CAPDLL_OpenAdaptOnlyCommunicate(u"emu0", 0, 1, OnPacket, OnException);
  ASSERT_NE(handle, nullptr);
  constexpr int kThreads = 8, kFrames = 400;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFrames; ++i) {
        // The sender's number, then the frame's number with the low byte first. 400 frames do not
        // fit in one byte.
        const uint8_t frame[64] = {static_cast<uint8_t>(t), static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
        if (CAPDLL_SendPacket(handle, frame, sizeof frame) != 1) ++failed;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  ASSERT_EQ(emu->WaitSent(0, kThreads * kFrames, 5000), 1);
  // The next number expected from each thread. Frames of different threads may mix freely, but a
  // lost, doubled or swapped frame of one thread breaks its count.
  std::vector<int> next(kThreads, 0);
  for (const auto& sent : TakeAllSent(0)) {
    ASSERT_LT(sent[0], kThreads);
    EXPECT_EQ(sent[1] | (sent[2] << 8), next[sent[0]]++);
  }
  for (int count : next) EXPECT_EQ(count, kFrames);
}

// The driver's list changes while emu1 is open. Its handle points to a table entry, so that entry
// must outlive listings that move the adapter or leave it out.
TEST_F(CapDllTest, ListingAgainKeepsOpenHandles) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = Open(u"emu1");
  ASSERT_NE(handle, nullptr);
  // The driver now lists the adapters the other way round, and then not at all.
  const std::vector<uint8_t> reversed = ListBytes({u"emu0", u"emu2", u"emu1"});
  emu->SetListBytes(reversed.data(), static_cast<uint32_t>(reversed.size()));
  ASSERT_TRUE(List());
  const std::vector<uint8_t> none = ListBytes({});
  emu->SetListBytes(none.data(), static_cast<uint32_t>(none.size()));
  ASSERT_TRUE(List());
  emu->SetListBytes(reversed.data(), static_cast<uint32_t>(reversed.size()));
  ASSERT_TRUE(List());
  EXPECT_EQ(Open(u"emu1"), nullptr);  // still open, in its old entry
  ASSERT_TRUE(Inject(1, {4, 5, 6}));
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->frames.size() == 1; }));
  // The frame comes with the handle from before the listings, although emu1 is now third in the
  // driver's list.
  EXPECT_EQ(recorder->frames[0].adapter, handle);
  const uint8_t frame[20] = {0x33};
  EXPECT_EQ(CAPDLL_SendPacket(handle, frame, sizeof frame), 1);
  EXPECT_EQ(emu->WaitSent(1, 1, 5000), 1);
  CAPDLL_HANDLE other = Open(u"emu0");
  EXPECT_NE(other, nullptr);
  // emu0 must get an entry of its own and not the one that emu1 still holds.
  EXPECT_NE(other, handle);
}

TEST_F(CapDllTest, ExceptionEventReachesTheExceptionCallback) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = Open(u"emu0");
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(emu->RaiseException(0), 1);
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->exceptions.size() == 1; }));
  EXPECT_EQ(recorder->exceptions[0], handle);
}

TEST_F(CapDllTest, DamagedReceiveRingIsReportedOnceAndNotRead) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = Open(u"emu0");
  ASSERT_NE(handle, nullptr);
  // Ring 0 of an adapter is the one it receives on, ring 1 the one it sends on.
  uint8_t* ring = emu->Ring(0, 0);
  ASSERT_NE(ring, nullptr);
  const uint32_t badOffset = 5000;
  std::memcpy(ring + 16, &badOffset, 4);  // the read offset, beyond any block
  ASSERT_TRUE(Inject(0, {1}));
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->exceptions.size() == 1; }));
  ASSERT_TRUE(Inject(0, {2}));
  ASSERT_TRUE(Inject(0, {3}));
  // Works as a marker: once this exception has been recorded, the receive events before it have
  // been dealt with, so a second report of the damage would have been counted.
  ASSERT_EQ(emu->RaiseException(0), 1);  // taken after the receive event
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->exceptions.size() == 2; }));
  CAPDLL_CloseAdapt(handle);  // joins the exception threads
  // One exception for the damaged ring and one raised by hand; the frames injected after the
  // damage add none.
  EXPECT_EQ(recorder->ExceptionCount(), 2u);
  EXPECT_EQ(recorder->FrameCount(), 0u);
}

TEST_F(CapDllTest, DamagedSendRingIsReportedAndNotWritten) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = Open(u"emu0");
  ASSERT_NE(handle, nullptr);
  // Keeps the driver away from the send ring while its header is damaged, so that only the library
  // meets the bad value.
  emu->HoldSend(0, 1);
  uint8_t* ring = emu->Ring(0, 1);
  ASSERT_NE(ring, nullptr);
  // The ring has 256 blocks, so block 300 lies outside it.
  const uint32_t badBlock = 300;
  std::memcpy(ring + 4, &badBlock, 4);  // the write block
  const uint8_t frame[20] = {};
  EXPECT_EQ(CAPDLL_SendPacket(handle, frame, sizeof frame), 0);
  // The second send fails as well, but the damage is reported only once, as the count at the end
  // shows.
  EXPECT_EQ(CAPDLL_SendPacket(handle, frame, sizeof frame), 0);
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->exceptions.size() == 1; }));
  CAPDLL_CloseAdapt(handle);
  EXPECT_EQ(recorder->ExceptionCount(), 1u);
}

// Which callback ends its own adapter or the whole library. PrintTo picks its names by number, so
// both must keep the same order.
enum class Stopper { kOwnPacketCallbackCloses, kPacketCallbackStops, kExceptionCallbackCloses };

void PrintTo(Stopper stopper, std::ostream* out) {
  static const char* const names[] = {"OwnPacketCallbackCloses", "PacketCallbackStops", "ExceptionCallbackCloses"};
  *out << names[static_cast<int>(stopper)];
}

class CapDllSelfStopTest : public CapDllTest, public ::testing::WithParamInterface<Stopper> {};

// The callback runs on a thread that closing would normally wait for. The call must return all the
// same, leave the adapter closed and let it be opened again.
TEST_P(CapDllSelfStopTest, CallbackMayCloseItsAdapterOrStop) {
  std::atomic<bool> hookDone{false};
  const Stopper stopper = GetParam();
  recorder->packetHook = [&](CAPDLL_HANDLE adapter, const uint8_t*, uint32_t, uint8_t*) {
    if (stopper == Stopper::kOwnPacketCallbackCloses) CAPDLL_CloseAdapt(adapter);
    if (stopper == Stopper::kPacketCallbackStops) CAPDLL_StopCapturePacket();
    hookDone = true;
  };
  recorder->exceptionHook = [&](CAPDLL_HANDLE adapter) {
    CAPDLL_CloseAdapt(adapter);
    hookDone = true;
  };
  ASSERT_TRUE(List());
  ASSERT_NE(Open(u"emu0"), nullptr);
  if (stopper == Stopper::kExceptionCallbackCloses) {
    ASSERT_EQ(emu->RaiseException(0), 1);
  } else {
    ASSERT_TRUE(Inject(0, {1}));
  }
  EXPECT_TRUE(WaitValue(0, QXCAP_EMU_ADAPTER_ID, 0));
  // The adapter's id can reach 0 while the hook is still running. The hook uses locals of this
  // test, so the test waits for its last step before it goes on.
  for (int i = 0; i < 5000 && !hookDone; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(hookDone);
  recorder->packetHook = nullptr;
  recorder->exceptionHook = nullptr;
  if (stopper == Stopper::kPacketCallbackStops) {
    EXPECT_EQ(emu->Value(0, QXCAP_EMU_DEVICE_OPENED), 0u);
    // Stopping also closed the device, so the library needs a new listing before it can open an
    // adapter; after a mere close the table is still there.
    ASSERT_TRUE(List());
  }
  ASSERT_NE(Open(u"emu0"), nullptr);
  ASSERT_TRUE(Inject(0, {2}));
  // Looks at the last frame only, as the frame that triggered the close may have been recorded
  // before it.
  EXPECT_TRUE(recorder->WaitUntil([&] { return !recorder->frames.empty() && recorder->frames.back().bytes[0] == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Table, CapDllSelfStopTest,
                         ::testing::Values(Stopper::kOwnPacketCallbackCloses, Stopper::kPacketCallbackStops,
                                           Stopper::kExceptionCallbackCloses));

// The callback of emu0 holds the callback lock and closes emu1, whose receive thread waits for
// that same lock. If closing simply joined that thread, neither could go on.
TEST_F(CapDllTest, ClosingAnAdapterWhoseThreadWaitsForTheCallbackLock) {
  std::atomic<bool> inFirst{false}, secondWaiting{false}, closed{false};
  CAPDLL_HANDLE second = nullptr;
  recorder->packetHook = [&](CAPDLL_HANDLE, const uint8_t* frame, uint32_t, uint8_t*) {
    if (frame[0] != 1) return;
    inFirst = true;
    while (!secondWaiting) std::this_thread::sleep_for(1ms);
    // secondWaiting is set right after the frame is injected, so this gives emu1's thread time to
    // wake up and reach the lock.
    std::this_thread::sleep_for(20ms);  // the other receive thread now waits for the callback lock
    CAPDLL_CloseAdapt(second);
    closed = true;
  };
  ASSERT_TRUE(List());
  ASSERT_NE(Open(u"emu0"), nullptr);
  second = Open(u"emu1");
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(Inject(0, {1}));
  for (int i = 0; i < 5000 && !inFirst; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(inFirst);
  ASSERT_TRUE(Inject(1, {2}));
  secondWaiting = true;
  for (int i = 0; i < 10000 && !closed; ++i) std::this_thread::sleep_for(1ms);
  // A plain failure would go on to TearDown, which calls into the library while the callback is
  // still stuck in it. Ending the process makes the hang show as a failure.
  if (!closed) {
    std::fprintf(stderr, "closing from another adapter's callback hung\n");
    std::abort();
  }
  EXPECT_EQ(emu->Value(1, QXCAP_EMU_ADAPTER_ID), 0u);
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->frames.size() == 1; }));
  EXPECT_EQ(recorder->frames[0].bytes[0], 1);  // the closed adapter's frame was never handed out
}

TEST_F(CapDllTest, FailedStopOfCaptureStillEndsTheReceiveThread) {
  ASSERT_TRUE(List());
  CAPDLL_HANDLE handle = Open(u"emu0");
  ASSERT_NE(handle, nullptr);
  // Closing must end the receive thread by itself and not count on the driver's answer to the stop
  // call.
  emu->FailCall(ZUZUZUVO_STOP_CAPTURE, 1);
  CAPDLL_CloseAdapt(handle);
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_ADAPTER_ID), 0u);
  ASSERT_EQ(Open(u"emu0"), handle);
  ASSERT_TRUE(Inject(0, {7}));
  ASSERT_TRUE(recorder->WaitUntil([&] { return recorder->frames.size() == 1; }));
  CAPDLL_CloseAdapt(handle);
  // If the old thread had lived on, two threads would read the same ring and the frame could be
  // handed out twice.
  EXPECT_EQ(recorder->FrameCount(), 1u);  // only the new thread took it
}

TEST_F(CapDllTest, SettingsReachTheDriver) {
  auto rule = std::make_unique<_KERULE>();
  std::memset(rule->byData, 0, sizeof rule->byData);
  rule->byData[0] = 0x78;
  // Before the first listing the device is not open, so settings are refused and not kept for
  // later.
  EXPECT_EQ(CAPDLL_SetFilterRule(nullptr, rule.get()), 0);  // no device yet
  EXPECT_EQ(CAPDLL_SetProxy(1), 0);
  ASSERT_TRUE(List());
  EXPECT_NE(CAPDLL_SetFilterRule(nullptr, rule.get()), 0);  // the handle selects nothing
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_RULE_SET), 1u);
  // The first byte of the rule, seen from the driver's side, shows that the rule's data arrived
  // and not just the call.
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_RULE_HEAD), 0x78u);
  EXPECT_EQ(CAPDLL_SetFilterRule(nullptr, nullptr), 0);
  EXPECT_NE(CAPDLL_ReSetFilterRule(nullptr), 0);
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_RULE_SET), 0u);
  EXPECT_NE(CAPDLL_SetProxy(8080), 0);
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_PROXY), 8080u);
  EXPECT_NE(CAPDLL_SetNetMask(0x00FFFFFF), 0);
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_NETMASK), 0x00FFFFFFu);
  // A failure in the driver must come back as 0 and not be hidden by the library.
  emu->FailCall(ZUZUZUVO_SET_NETMASK, 1);
  EXPECT_EQ(CAPDLL_SetNetMask(1), 0);
}

TEST_F(CapDllTest, StopWithNothingOpenIsHarmlessAndListingStartsAnew) {
  CAPDLL_StopCapturePacket();
  ASSERT_TRUE(List(OnReset));
  CAPDLL_HANDLE handle = Open(u"emu0");
  ASSERT_NE(handle, nullptr);
  CAPDLL_StopCapturePacket();
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_ADAPTER_ID), 0u);
  EXPECT_EQ(emu->Value(0, QXCAP_EMU_RESET_EVENT), 0u);
  // The handle is from before the stop; a send through it is refused without touching the rings.
  EXPECT_EQ(CAPDLL_SendPacket(handle, reinterpret_cast<const uint8_t*>("x"), 1), 0);
  // Stops a second time with nothing open, now after the library has been in use.
  CAPDLL_StopCapturePacket();
  ASSERT_TRUE(List(OnReset));
  // The entries keep their place across a stop, so the same adapter gets the same handle again.
  EXPECT_EQ(Open(u"emu0"), handle);
}

}  // namespace
