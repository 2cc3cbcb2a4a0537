// The emulated capture device as a driver: the device path, the control codes and their exact record sizes,
// adapter ids, the rings, the events, the drain of the send ring; the named auto-reset events, and events fed
// from a descriptor by the thread that waits on them or taken by the thread that sets them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "capture/DriverSelect.h"
#include "capture/EmuControl.h"
#include "capture/EmuDevice.h"
#include "capture/Ring.h"

namespace {

// Fixture that gives each test its own device, opened through the real path, and sends requests
// the way a client would. OpenAdapter turns a name into an id; SetUpAdapter uses that id to map
// the rings and register the events, which has to be done before a capture can start.
class EmuDeviceTest : public ::testing::Test {
 protected:
  CEmuDevice device;
  // Declared after device because members are initialised in declaration order and this
  // initialiser already calls into it.
  uint32_t handle = device.Open(kCapDevicePath);

  // Reports only success or failure and drops the returned byte count; a test that needs the count
  // calls device.Control itself.
  bool Call(uint32_t code, const void* in, uint32_t inLength, void* out = nullptr, uint32_t outLength = 0) {
    uint32_t returned = 0;
    return device.Control(handle, code, in, inLength, out, outLength, &returned);
  }
  // The length is in bytes and includes the final nul, so u"emu0" is sent as (4 + 1) * 2 = 10. A
  // refused call gives 0, which the tests treat as no adapter.
  uint32_t OpenAdapter(const char16_t* name) {
    uint32_t id = 0;
    const uint32_t bytes = static_cast<uint32_t>((std::char_traits<char16_t>::length(name) + 1) * 2);
    return Call(ZUZUZUVO_OPEN_ADAPTER, name, bytes, &id, sizeof id) ? id : 0;
  }
  // Creates the four events under names, registers them and maps the rings; the record is kept.
  CapShareMemory SetUpAdapter(uint32_t id, CapEventRecord& record) {
    CapShareMemory memory = {id, 0, 0};
    // The same record is input and output: the id goes in, and the two ring addresses come back in
    // it.
    EXPECT_TRUE(Call(ZUZUZUVO_LOCK_SHAREMEMORY, &memory, sizeof memory, &memory, sizeof memory));
    record = {};
    record.dwAdapterId = id;
    char16_t* fields[4] = {record.szSend, record.szRecv, record.szException, record.szExitSend};
    uint32_t* handles[4] = {&record.hSend, &record.hRecv, &record.hException, &record.hExitSend};
    for (int i = 0; i < 4; ++i) {
      // The name is built from the slot and the adapter id, so slot 2 of adapter 1 becomes
      // u"ev21". Two adapters therefore never share an event by name.
      const std::u16string name = u"ev" + std::u16string(1, static_cast<char16_t>(u'0' + i)) +
                                  std::u16string(1, static_cast<char16_t>(u'0' + id));
      // Copies no terminator; the nul after the name comes from the record having been zeroed
      // above.
      std::copy(name.begin(), name.end(), fields[i]);
      *handles[i] = device.CreateEvent(fields[i]);
    }
    // Comes after the loop because registration refuses names for which no event exists yet.
    EXPECT_TRUE(Call(ZUZUZUVO_CREATE_EVENTS, &record, sizeof record));
    return memory;
  }
};

TEST(EmuDeviceOpenTest, OpensOnlyItsPathAndOnlyOnce) {
  CEmuDevice device;
  EXPECT_EQ(device.Open(u"\\\\.\\Other"), 0u);
  EXPECT_EQ(device.Open(nullptr), 0u);
  const uint32_t handle = device.Open(kCapDevicePath);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(device.Open(kCapDevicePath), 0u);  // no sharing
  device.Close(handle);
  EXPECT_NE(device.Open(kCapDevicePath), 0u);
  CEmuDevice unavailable(false);
  EXPECT_EQ(unavailable.Open(kCapDevicePath), 0u);
}

// One request that must be refused; the lengths are the ones passed to the device, not the sizes
// of the buffers.
struct SizeCase {
  uint32_t code;
  uint32_t inLength;
  uint32_t outLength;
};

// googletest finds this by argument lookup and uses it to show the parameter. The switch back to
// std::dec keeps the lengths decimal after the hexadecimal code.
void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << "code" << std::hex << c.code << std::dec << "_in" << c.inLength << "_out" << c.outLength;
}

class EmuDeviceSizeTest : public EmuDeviceTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(EmuDeviceSizeTest, RefusesCodesAndSizesOutsideTheInterface) {
  // Eight spare bytes keep both pointers non-null even when a length is 0, so a refusal comes from
  // the code or the size and not from a missing buffer.
  std::vector<uint8_t> in(GetParam().inLength + 8), out(GetParam().outLength + 8);
  EXPECT_FALSE(Call(GetParam().code, in.data(), GetParam().inLength, out.data(), GetParam().outLength));
}

// The first four rows vary the bit fields of a Windows control code: 0x132004 has 0x13 above bit
// 16 instead of 0x12, and 0x122007 has 3 in its low two method bits, where buffered is 0. The
// other rows keep a valid code and pass a wrong length.
INSTANTIATE_TEST_SUITE_P(
    Table, EmuDeviceSizeTest,
    ::testing::Values(SizeCase{0x132004, 0, 64},                 // another device type
                      SizeCase{0x122007, 0, 64},                 // not buffered
                      SizeCase{0x126004, 0, 64},                 // read access
                      SizeCase{0x122000, 0, 0},                  // no such function
                      SizeCase{ZUZUZUVO_GET_ADATPTLIST, 4, 64},  // takes no input
                      SizeCase{ZUZUZUVO_GET_ADATPTLIST, 0, 4},   // list does not fit
                      SizeCase{ZUZUZUVO_OPEN_ADAPTER, 3, 4},     // half a code unit
                      SizeCase{ZUZUZUVO_CLOSE_ADAPTER, 8, 0},
                      SizeCase{ZUZUZUVO_LOCK_SHAREMEMORY, 12, 12},  // the 32-bit record
                      SizeCase{ZUZUZUVO_START_CAPTURE, 4, 0}, SizeCase{ZUZUZUVO_SET_RESET_EVENT, 515, 0},
                      SizeCase{ZUZUZUVO_STOP_CAPTURE, 8, 4}, SizeCase{ZUZUZUVO_SET_ADAPTINFO, 718, 0},
                      SizeCase{ZUZUZUVO_SET_FILTER_RULE, CAPDLL_KERULE_SIZE - 1, 0},
                      SizeCase{ZUZUZUVO_RESET_FILTER_RULE, 4, 0}, SizeCase{ZUZUZUVO_SET_NETMASK, 2, 0},
                      SizeCase{ZUZUZUVO_SET_PROXY, 8, 0}, SizeCase{ZUZUZUVO_SET_PROMISC, 0, 0},
                      SizeCase{ZUZUZUVO_SET_WORKMODE, 4, 0}, SizeCase{ZUZUZUVO_CREATE_EVENTS, 2064, 0}));

TEST_F(EmuDeviceTest, NamesMustEndWithTheirOnlyNul) {
  uint32_t id = 0;
  const char16_t unterminated[] = {u'e', u'm', u'u', u'0'};
  EXPECT_FALSE(Call(ZUZUZUVO_OPEN_ADAPTER, unterminated, sizeof unterminated, &id, sizeof id));
  // The literal is in two pieces because \0 followed directly by the digit 0 would be read as one
  // octal escape. The array holds six units, 12 bytes, with a nul in the middle as well as at the
  // end.
  const char16_t inner[] =
      u"emu\0"
      u"0";
  EXPECT_FALSE(Call(ZUZUZUVO_OPEN_ADAPTER, inner, sizeof inner, &id, sizeof id));
  EXPECT_EQ(OpenAdapter(u"nothere"), 0u);
  // The well-formed name opens, so the refusals above were about the form of the name and not the
  // state of the device.
  EXPECT_NE(OpenAdapter(u"emu0"), 0u);
}

TEST_F(EmuDeviceTest, ListsItsAdaptersAndHandsOutDistinctIds) {
  uint8_t list[64] = {};
  uint32_t returned = 0;
  ASSERT_TRUE(device.Control(handle, ZUZUZUVO_GET_ADATPTLIST, nullptr, 0, list, sizeof list, &returned));
  // Two names of four units with a nul each, plus one closing nul: 5 + 5 + 1 = 11 units, or 22
  // bytes. The comparison below covers the 20 bytes of the names and their own nuls.
  EXPECT_EQ(returned, 22u);
  EXPECT_EQ(std::memcmp(list, u"emu0\0emu1\0", 20), 0);
  const uint32_t first = OpenAdapter(u"emu0");
  const uint32_t second = OpenAdapter(u"emu1");
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(OpenAdapter(u"emu0"), 0u);  // open already
  EXPECT_TRUE(Call(ZUZUZUVO_CLOSE_ADAPTER, &first, 4));
  EXPECT_FALSE(Call(ZUZUZUVO_CLOSE_ADAPTER, &first, 4));
  // Reopening the same adapter gives a new id, so an id kept from before the close does not match
  // the new opening.
  EXPECT_NE(OpenAdapter(u"emu0"), first);
}

TEST_F(EmuDeviceTest, AdapterInfoGoesOutWithItsPrefixAndComesBack) {
  uint8_t exchange[kCapAdaptInfoIoSize];
  ASSERT_TRUE(Call(ZUZUZUVO_GET_ADAPTINFO, u"emu1", 10, exchange, sizeof exchange));
  ADAPTINFO info;
  // The structure starts after the 4 prefix bytes. It is copied out and back rather than cast,
  // since the byte buffer promises no suitable alignment.
  std::memcpy(&info, exchange + 4, sizeof info);
  EXPECT_EQ(info.byMac[5], 2);
  info.dwIpCount = 1;
  info.dwIp[0] = 0x0100007F;
  std::memcpy(exchange + 4, &info, sizeof info);
  ASSERT_TRUE(Call(ZUZUZUVO_SET_ADAPTINFO, exchange, sizeof exchange));
  uint8_t again[kCapAdaptInfoIoSize];
  ASSERT_TRUE(Call(ZUZUZUVO_GET_ADAPTINFO, u"emu1", 10, again, sizeof again));
  EXPECT_EQ(std::memcmp(exchange, again, sizeof again), 0);
  // These bytes were accepted a moment ago, so the changed prefix is the only possible reason for
  // the refusal.
  exchange[3] ^= 0x80;  // an unknown prefix
  EXPECT_FALSE(Call(ZUZUZUVO_SET_ADAPTINFO, exchange, sizeof exchange));
}

TEST_F(EmuDeviceTest, CaptureNeedsRingsAndEventsAndFillsTheReceiveRing) {
  const uint32_t id = OpenAdapter(u"emu0");
  CapIdValue start = {id, 1};
  EXPECT_FALSE(Call(ZUZUZUVO_START_CAPTURE, &start, sizeof start));  // nothing mapped yet
  CapEventRecord record;
  const CapShareMemory memory = SetUpAdapter(id, record);
  // Plain locals are needed because the googletest macros take their operands by reference, which
  // does not suit packed fields.
  const uint64_t recvRing = memory.qwRecvRing, sendRing = memory.qwSendRing;  // out of the packed record
  ASSERT_NE(recvRing, 0u);
  ASSERT_NE(sendRing, 0u);
  EXPECT_NE(recvRing, sendRing);
  // The rings and events are ready at this point, so this shows that frames are refused until
  // capture has been started.
  EXPECT_FALSE(device.Inject(0, reinterpret_cast<const uint8_t*>("x"), 1, 1, 0));  // not capturing
  ASSERT_TRUE(Call(ZUZUZUVO_START_CAPTURE, &start, sizeof start));
  const uint8_t frame[3] = {7, 8, 9};
  ASSERT_TRUE(device.Inject(0, frame, sizeof frame, 1, 2));
  EXPECT_EQ(device.WaitEvents(&record.hRecv, 1, 1000), 0);
  uint8_t* received = RingReadNext(reinterpret_cast<uint8_t*>(recvRing));
  ASSERT_NE(received, nullptr);
  // The 3 frame bytes plus 10 more that the record length counts. The kind and flag checked next
  // are the last two arguments of Inject, and the frame itself begins at kRingRecordHead.
  EXPECT_EQ(RingRecordLength(received), 13u);
  EXPECT_EQ(received[kRecordKind], 1);
  EXPECT_EQ(received[kRecordFlag], 2);
  EXPECT_EQ(received[kRingRecordHead + 2], 9);
}

TEST_F(EmuDeviceTest, DrainsTheSendRingWhenTheSendEventIsSignalled) {
  const uint32_t id = OpenAdapter(u"emu0");
  CapEventRecord record;
  const CapShareMemory memory = SetUpAdapter(id, record);
  const CapIdValue start = {id, 0};  // sending only
  ASSERT_TRUE(Call(ZUZUZUVO_START_CAPTURE, &start, sizeof start));
  auto* ring = reinterpret_cast<uint8_t*>(memory.qwSendRing);
  const uint8_t frame[60] = {0xAA};
  // All five packets are in the ring before the single signal below, so one signal has to drain
  // everything, not one packet.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(RingWritePacket(frame, sizeof frame, ring));
  device.SetEvent(record.hSend);
  ASSERT_TRUE(device.WaitSent(0, 5, 5000));
  EmuSentFrame sent;
  ASSERT_TRUE(device.TakeSent(0, sent));
  EXPECT_EQ(sent.bytes.size(), 60u);
  EXPECT_EQ(sent.kind, kRingOwnKind);
  // Equal offsets mean the reader has caught up with the writer and the ring is empty.
  EXPECT_EQ(RingGetPosition(ring).readOffset, RingGetPosition(ring).writeOffset);
  EXPECT_TRUE(Call(ZUZUZUVO_CLOSE_ADAPTER, &id, 4));
  // Closing the adapter takes its rings away, so the local ring pointer must not be used after the
  // close.
  EXPECT_EQ(device.Ring(0, true), nullptr);
}

TEST_F(EmuDeviceTest, EventRegistrationNeedsExistingNames) {
  const uint32_t id = OpenAdapter(u"emu0");
  CapEventRecord record = {};
  record.dwAdapterId = id;
  // Copies the seven letters only; the zeroed record supplies the nul.
  std::copy_n(u"missing", 7, record.szSend);
  EXPECT_FALSE(Call(ZUZUZUVO_CREATE_EVENTS, &record, sizeof record));
  CapResetEventRecord reset = {};
  std::copy_n(u"missing", 7, reset.szName);
  EXPECT_FALSE(Call(ZUZUZUVO_SET_RESET_EVENT, &reset, sizeof reset));
  // Creating the event under the name is what lets the request that was just refused succeed.
  reset.hEvent = device.CreateEvent(reset.szName);
  EXPECT_TRUE(Call(ZUZUZUVO_SET_RESET_EVENT, &reset, sizeof reset));
  EXPECT_TRUE(device.RaiseReset());
  EXPECT_EQ(device.WaitEvents(&reset.hEvent, 1, 1000), 0);
}

TEST_F(EmuDeviceTest, FaultsWearOffAfterTheirCount) {
  device.FailCall(ZUZUZUVO_SET_PROXY, 2);
  const uint32_t value = 5;
  EXPECT_FALSE(Call(ZUZUZUVO_SET_PROXY, &value, 4));
  EXPECT_FALSE(Call(ZUZUZUVO_SET_PROXY, &value, 4));
  EXPECT_TRUE(Call(ZUZUZUVO_SET_PROXY, &value, 4));
  // Calls that were made to fail are counted too: two failures and one success give 3.
  EXPECT_EQ(device.CallCount(ZUZUZUVO_SET_PROXY), 3u);
  EXPECT_EQ(device.Value(0, QXCAP_EMU_PROXY), 5u);
  device.ZeroAdapterId(1);
  EXPECT_EQ(OpenAdapter(u"emu0"), 0u);
  EXPECT_NE(OpenAdapter(u"emu0"), 0u);
}

// Checks the table without a device: handles made or opened under one name share one signal, and a
// successful wait uses that signal up.
TEST(EventTableTest, AutoResetNamedEvents) {
  CEventTable events;
  const uint32_t first = events.Create(u"one");
  // A null name makes an event that cannot be opened by name.
  const uint32_t second = events.Create(nullptr);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  const uint32_t same = events.Create(u"one");  // opens the existing event
  EXPECT_EQ(events.Open(u"none"), 0u);
  const uint32_t opened = events.Open(u"one");
  ASSERT_NE(opened, 0u);

  // Wait returns a position in this array, so 0 means second and 1 means first, the reverse of the
  // order of creation.
  const uint32_t both[2] = {second, first};
  EXPECT_EQ(events.Wait(both, 2, 0), kCapWaitTimeout);
  EXPECT_TRUE(events.Set(opened));
  EXPECT_TRUE(events.Set(same));  // still one signal
  EXPECT_EQ(events.Wait(both, 2, 0), 1);
  EXPECT_EQ(events.Wait(both, 2, 10), kCapWaitTimeout);

  // The order of the two threads does not matter: a signal set before the wait begins stays set
  // until a wait takes it.
  std::thread setter([&] { events.Set(second); });
  EXPECT_EQ(events.Wait(both, 2, kCapWaitInfinite), 0);
  setter.join();

  events.Close(first);
  events.Close(same);
  events.Close(opened);
  EXPECT_FALSE(events.Set(first));
  EXPECT_EQ(events.Open(u"one"), 0u);  // the name went with its last handle
  EXPECT_EQ(events.Wait(&first, 1, 0), kCapWaitFailed);
  events.FailCreates(1);
  EXPECT_EQ(events.Create(u"two"), 0u);
  EXPECT_NE(events.Create(u"two"), 0u);
}

// An event fed from a pipe: its pump takes one byte and sets the event.
class CapEventSourceTest : public ::testing::Test {
 protected:
  int pipe_[2] = {-1, -1};
  CCapEvent fed = CCapEvent::Make();
  CCapEvent other = CCapEvent::Make();
  // Atomic, like pumpThread, because the pump runs on whichever thread is waiting, which need not
  // be the test's own.
  std::atomic<int> pumped{0};
  std::atomic<std::thread::id> pumpThread;

  void SetUp() override {
    // Non-blocking, so a pump that finds the pipe empty returns without a signal instead of
    // hanging the waiting thread.
    ASSERT_EQ(pipe2(pipe_, O_NONBLOCK | O_CLOEXEC), 0);
    // Pump is called through this and is virtual, so a derived fixture can replace it without
    // attaching again.
    fed.AttachSource(pipe_[0], [this] { return Pump(); });
  }
  void TearDown() override {
    // Detaching comes before the closes so that no waiter can still read a descriptor that is
    // closed or whose number has been reused. A test may already have detached the source itself.
    fed.DetachSource();
    close(pipe_[0]);
    close(pipe_[1]);
  }
  virtual bool Pump() {
    char byte;
    pumpThread = std::this_thread::get_id();
    // Takes one byte per call, so a second byte stays in the pipe for a later wait and signals are
    // not merged.
    if (read(pipe_[0], &byte, 1) == 1) {
      ++pumped;
      fed.Set();
    }
    return false;
  }
  void Feed() { ASSERT_EQ(write(pipe_[1], "x", 1), 1); }
  int Wait(uint32_t timeoutMs) {
    // The array holds copies, which still stand for the same events. A result of 0 means fed and 1
    // means other.
    const CCapEvent both[2] = {fed, other};
    return CCapEvent::WaitAny(both, 2, timeoutMs);
  }
};

TEST_F(CapEventSourceTest, TheWaitingThreadRunsThePump) {
  EXPECT_EQ(Wait(0), kCapWaitTimeout);
  Feed();
  EXPECT_EQ(Wait(0), 0);  // what waited already is taken without sleeping
  auto later = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Feed();
  });
  EXPECT_EQ(Wait(kCapWaitInfinite), 0);  // and what comes while it sleeps wakes it
  later.get();
  EXPECT_EQ(pumped, 2);
  EXPECT_EQ(pumpThread.load(), std::this_thread::get_id());
  EXPECT_EQ(Wait(0), kCapWaitTimeout);  // one signal per pumped byte
}

TEST_F(CapEventSourceTest, OtherEventsWakeAWaiterThatWatchesADescriptor) {
  auto setter = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    other.Set();
  });
  EXPECT_EQ(Wait(kCapWaitInfinite), 1);
  setter.get();
  // Nothing was written to the pipe, so waking for the other event must not have run the pump.
  EXPECT_EQ(pumped, 0);
}

// A pump that holds until released, to see what a detach does meanwhile.
class CapEventHeldPumpTest : public CapEventSourceTest {
 protected:
  // A promise can be fulfilled only once, so this fixture allows a single pump run; a second one
  // would throw from set_value.
  std::promise<void> entered;
  std::promise<void> release;
  bool Pump() override {
    entered.set_value();
    release.get_future().wait();
    return CapEventSourceTest::Pump();
  }
};

TEST_F(CapEventHeldPumpTest, DetachWaitsForARunningPumpThatNeverRunsAgain) {
  Feed();
  auto waiter = std::async(std::launch::async, [&] { return Wait(kCapWaitInfinite); });
  // Makes sure the pump is already running, otherwise the detach could finish before there was
  // anything to wait for.
  entered.get_future().wait();
  std::atomic<bool> detached{false};
  auto detacher = std::async(std::launch::async, [&] {
    fed.DetachSource();
    detached = true;
  });
  // Gives a detach that does not wait enough time to return and be noticed. A slow machine cannot
  // make the check below fail wrongly, because the pump is still held.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(detached);
  // Must come before detacher.get(), since the detach waits for the pump and the pump waits for
  // this.
  release.set_value();
  detacher.get();
  EXPECT_EQ(waiter.get(), 0);  // the byte it was pumping still signals
  Feed();
  EXPECT_EQ(Wait(50), kCapWaitTimeout);  // a detached source is not read any more
  EXPECT_EQ(pumped, 1);
}

TEST(CapEventSinkTest, EverySignalIsTakenOnOneThreadAtATime) {
  const CCapEvent event = CCapEvent::Make();
  std::mutex mutex;
  std::vector<int> queued;
  int taken = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  event.Set();  // before the sink: taken when it is attached
  queued.push_back(-1);
  event.AttachSink([&] {
    // Counted before the lock is taken; inside the lock the mutex would keep the calls apart and
    // hide an overlap.
    if (++inside > 1) overlapped = true;
    std::lock_guard lock(mutex);
    taken += static_cast<int>(queued.size());
    queued.clear();
    --inside;
  });
  EXPECT_EQ(taken, 1);

  constexpr int kThreads = 8, kItems = 2000;
  std::vector<std::thread> setters;
  for (int t = 0; t < kThreads; ++t) {
    setters.emplace_back([&] {
      for (int i = 0; i < kItems; ++i) {
        {
          // The item is queued before the signal, so whoever runs the sink for that signal can
          // find it. The lock ends before Set because Set may run the sink on this very thread,
          // and the sink locks the same mutex.
          std::lock_guard lock(mutex);
          queued.push_back(i);
        }
        event.Set();
      }
    });
  }
  for (std::thread& setter : setters) setter.join();
  // That is 1 + 8 * 2000 = 16001. The plain int can be read without the lock because all setters
  // have been joined.
  EXPECT_EQ(taken, 1 + kThreads * kItems);  // nothing was left behind by a setter that found the sink busy
  EXPECT_FALSE(overlapped);

  event.DetachSink();
  // This item stays in the queue: with the sink detached, Set no longer runs it and the total does
  // not move.
  queued.push_back(0);
  event.Set();
  EXPECT_EQ(taken, 1 + kThreads * kItems);
}

TEST(DriverSettingTest, ChoosesTheBackend) {
  // Starts as true so that the first check proves the function writes false and does not merely
  // leave the flag alone.
  bool packet = true;
  EXPECT_EQ(ParseDriverSetting(nullptr, packet), std::vector<std::string>{});
  EXPECT_FALSE(packet);
  EXPECT_EQ(ParseDriverSetting("emulated", packet), std::vector<std::string>{});
  EXPECT_FALSE(packet);
  // The empty entry between the two commas is dropped, leaving two names.
  EXPECT_EQ(ParseDriverSetting("afpacket:veth0,,veth1", packet), (std::vector<std::string>{"veth0", "veth1"}));
  EXPECT_TRUE(packet);
  // An unknown setting gives no value at all, unlike the empty list above, which is a valid choice
  // that names no interfaces.
  EXPECT_EQ(ParseDriverSetting("bogus", packet), std::nullopt);
}

}  // namespace
