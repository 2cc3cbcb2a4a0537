/* The whole life of the capture library as a C caller sees it, through its public header: list, information,
 * open both ways, frames received through the packet callback, sends from the callback and from other threads,
 * filter rule, proxy and net mask, reset and exception notifications, close and stop. The emulated device's
 * test control (from lw_capture_test_support) injects the frames and reads what was sent. */
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "capture/EmuControl.h"
#include "capture/include/QXCapDll.h"

/* Runs one scenario against the emulated device, with main calling each step once in a fixed
   order. Later steps rely on the handles, counters and adapter state that earlier ones left
   behind, so a step cannot be moved or run alone. The library's callbacks record what they see in
   atomics, and the main thread polls those with WaitFor before it judges a result. CHECK counts
   and prints a failure but lets the run go on, so one broken step can make later ones fail too.
   The exit code is 1 if a check failed or the test control was unusable. */
#define FRAME_LENGTH 64u
#define RECEIVED_FRAMES 100u
#define SEND_THREADS 4
#define SENDS_PER_THREAD 250
/* In byte 1 of a frame injected on emu0 this makes OnPacket answer instead of counting. Receive
   leaves that byte 0 on emu0. */
#define REPLY_MARK 0xEEu

static const QXCapEmuControl* emu;
/* A plain int, because CHECK is used on the main thread only. A CHECK in a callback or in SendMany
   would race on it. */
static int checks;
static atomic_int failures;

/* The condition is evaluated once, so calls with side effects such as Inject may stand inside it. */
#define CHECK(condition)                                                            \
  do {                                                                              \
    ++checks;                                                                       \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      atomic_fetch_add(&failures, 1);                                               \
    }                                                                               \
  } while (0)

static CAPDLL_HANDLE captureHandle;
/* OnPacket and SendMany read this from other threads without a lock, so it must be set before the
   first frame is injected and stay unchanged while frames are in flight. */
static CAPDLL_HANDLE sendHandle;
static atomic_uint capturedFrames;
static atomic_uint sendAdapterFrames;
/* Counts frames with an unexpected context, length or kind as well as those out of order. */
static atomic_uint outOfOrder;
static atomic_uint repliesSent;
static atomic_uint resets;
static atomic_uint exceptions;
static atomic_uintptr_t exceptionAdapter;

static void OnPacket(CAPDLL_HANDLE adapter, void* context, const uint8_t* frame, uint32_t length, uint8_t* kind,
                     uint8_t* flag) {
  (void)flag;
  if (context != NULL || length != FRAME_LENGTH || *kind != 1) atomic_fetch_add(&outOfOrder, 1);
  if (adapter == sendHandle) {
    atomic_fetch_add(&sendAdapterFrames, 1);
    return;
  }
  /* The reply goes out from inside the callback, on the adapter whose frame is being delivered.
     Send looks for its 60 bytes. */
  if (frame[1] == REPLY_MARK) {
    uint8_t reply[60];
    memset(reply, REPLY_MARK, sizeof reply);
    if (CAPDLL_SendPacket(adapter, reply, sizeof reply) == 1) atomic_fetch_add(&repliesSent, 1);
    return;
  }
  /* The count so far, cut to a byte, is the number the next frame must carry: with seven counted,
     frame 7 is due. The comparison therefore has to come before the increment. */
  if (frame[0] != (uint8_t)atomic_load(&capturedFrames)) atomic_fetch_add(&outOfOrder, 1);
  atomic_fetch_add(&capturedFrames, 1);
}

static void OnException(CAPDLL_HANDLE adapter, void* context) {
  (void)context;
  /* Stored before the counter goes up, so that the handle is already there when WaitFor sees the
     new count. */
  atomic_store(&exceptionAdapter, (uintptr_t)adapter);
  atomic_fetch_add(&exceptions, 1);
}

static void OnReset(void) { atomic_fetch_add(&resets, 1); }

/* Waits at most five seconds for counter to reach value. */
static int WaitFor(atomic_uint* counter, unsigned value) {
  const struct timespec pause = {0, 1000000};
  for (int i = 0; i < 5000; ++i) {
    if (atomic_load(counter) >= value) return 1;
    nanosleep(&pause, NULL);
  }
  /* One last look, for a counter that got there during the final pause. */
  return atomic_load(counter) >= value;
}

/* Sums the send results and hands the total back through pthread_join, so the threads share no
   counter. The argument is the thread's number, carried in the pointer itself. */
static void* SendMany(void* argument) {
  const uint8_t base = (uint8_t)(uintptr_t)argument;
  uint8_t frame[FRAME_LENGTH];
  memset(frame, base, sizeof frame);
  intptr_t sent = 0;
  for (int i = 0; i < SENDS_PER_THREAD; ++i) {
    frame[1] = (uint8_t)i;
    sent += CAPDLL_SendPacket(sendHandle, frame, sizeof frame);
  }
  return (void*)sent;
}

static void SetUpDevice(void) {
  static const CAPDLL_WCHAR name0[] = u"emu0";
  static const CAPDLL_WCHAR name1[] = u"emu1";
  const QXCapEmuAdapter adapters[2] = {{name0, {0x02, 0x51, 0x58, 0, 0, 1}}, {name1, {0x02, 0x51, 0x58, 0, 0, 2}}};
  QXCapEmuSystemAdapter system;
  memset(&system, 0, sizeof system);
  /* The system adapter gets emu0's MAC, and ListAndDescribe expects these addresses back when it
     asks for emu0. */
  memcpy(system.mac, adapters[0].mac, 6);
  system.addressCount = 2;
  system.addresses[0] = 0x050200C0u; /* 192.0.2.5 in network order */
  system.masks[0] = 0x00FFFFFFu;
  system.addresses[1] = 0x063363C6u; /* 198.51.99.6 */
  system.masks[1] = 0x0000FFFFu;
  system.gatewayCount = 1;
  system.gateways[0] = 0x010200C0u;
  emu->Reset();
  CHECK(emu->SetAdapters(adapters, 2) == 1);
  emu->SetSystemAdapters(&system, 1);
}

static void ListAndDescribe(void) {
  CHECK(strcmp(CAPDLL_GetVersion(), "netsnare 3.6") == 0);
  CHECK(strcmp(CAPDLL_GetVersion1(), "netsnare 3.6") == 0);

  uint8_t list[1024];
  /* Goes in as the size of the buffer and comes back as the number of bytes used. */
  uint32_t length = sizeof list;
  CHECK(CAPDLL_GetAdaptLists(list, &length, OnReset) == 1);
  /* Each name is UTF-16, low byte first, with a NUL after it, and one more NUL closes the list: 5
     + 5 + 1 units, 22 bytes. */
  static const uint8_t expected[] = {'e', 0, 'm', 0, 'u', 0, '0', 0, 0, 0, 'e', 0, 'm', 0, 'u', 0, '1', 0, 0, 0, 0, 0};
  CHECK(length == sizeof expected);
  CHECK(memcmp(list, expected, sizeof expected) == 0);

  ADAPTINFO info;
  /* A non-zero filling, so that a field the call leaves unwritten does not pass for a real value. */
  memset(&info, 0xAB, sizeof info);
  CHECK(CAPDLL_GetAdaptInfo(u"emu0", &info) == 1);
  CHECK(info.dwIpCount == 2);
  CHECK(info.dwIp[0] == 0x050200C0u && info.dwMask[0] == 0x00FFFFFFu);
  CHECK(info.dwIp[1] == 0x063363C6u && info.dwMask[1] == 0x0000FFFFu);
  CHECK(info.dwGateway[0] == 0x010200C0u);
  CHECK(info.byMac[0] == 0x02 && info.byMac[5] == 1);
  CHECK(CAPDLL_GetAdaptInfo(u"none", &info) == 0);
}

/* Both adapters share the same callbacks, so the handle passed to them is what tells their events
   apart. */
static void Open(void) {
  captureHandle = CAPDLL_OpenAdaptComAndCap(u"emu0", CAPDLL_WORKMODE_NOFORWARD, OnPacket, OnException);
  CHECK(captureHandle != NULL);
  sendHandle = CAPDLL_OpenAdaptOnlyCommunicate(u"emu1", CAPDLL_WORKMODE_NOFORWARD, 1, OnPacket, OnException);
  CHECK(sendHandle != NULL && sendHandle != captureHandle);
  CHECK(CAPDLL_OpenAdaptComAndCap(u"emu0", 0, OnPacket, OnException) == NULL); /* open already */
  CHECK(emu->Value(0, QXCAP_EMU_PROMISC) == 1);
  CHECK(emu->Value(1, QXCAP_EMU_PROMISC) == 0);
  CHECK(emu->Value(1, QXCAP_EMU_STARTFLAG) == 1);
}

static void Receive(void) {
  uint8_t frame[FRAME_LENGTH];
  memset(frame, 0, sizeof frame);
  for (unsigned i = 0; i < RECEIVED_FRAMES; ++i) {
    frame[0] = (uint8_t)i;
    CHECK(emu->Inject(0, frame, sizeof frame, 1, 0) == 1);
  }
  CHECK(WaitFor(&capturedFrames, RECEIVED_FRAMES));
  /* WaitFor is also content with a higher count, so the exact number needs its own check. */
  CHECK(atomic_load(&capturedFrames) == RECEIVED_FRAMES);

  frame[1] = 0x42;
  CHECK(emu->Inject(1, frame, sizeof frame, 1, 0) == 1);
  CHECK(WaitFor(&sendAdapterFrames, 1));
  /* OnPacket notes a fault before it counts the frame, so after both waits the faults of all 101
     frames are in. */
  CHECK(atomic_load(&outOfOrder) == 0);
}

static void Send(void) {
  /* From inside the packet callback. */
  uint8_t frame[FRAME_LENGTH];
  memset(frame, 0, sizeof frame);
  frame[1] = REPLY_MARK;
  CHECK(emu->Inject(0, frame, sizeof frame, 1, 0) == 1);
  CHECK(WaitFor(&repliesSent, 1));
  CHECK(emu->WaitSent(0, 1, 5000) == 1);
  uint8_t sent[128];
  uint32_t length = 0;
  uint8_t kind = 0, flag = 0;
  CHECK(emu->TakeSent(0, sent, sizeof sent, &length, &kind, &flag) == 1);
  CHECK(length == 60 && sent[0] == REPLY_MARK && sent[59] == REPLY_MARK);
  /* A frame the library sends carries kind 8 and flag 4, not the 1 and 0 of the injected frame
     that caused it. */
  CHECK(kind == 8 && flag == 4);

  /* From several threads at once. */
  pthread_t threads[SEND_THREADS];
  for (int i = 0; i < SEND_THREADS; ++i) pthread_create(&threads[i], NULL, SendMany, (void*)(uintptr_t)(i + 1));
  intptr_t total = 0;
  for (int i = 0; i < SEND_THREADS; ++i) {
    void* sentCount = NULL;
    pthread_join(threads[i], &sentCount);
    total += (intptr_t)sentCount;
  }
  /* Reaches 4 * 250 = 1000 only if no send was refused while the threads competed. */
  CHECK(total == SEND_THREADS * SENDS_PER_THREAD);
  CHECK(emu->WaitSent(1, SEND_THREADS * SENDS_PER_THREAD, 5000) == 1);

  CHECK(CAPDLL_SendPacket(NULL, frame, sizeof frame) == 0);
  /* One byte over the limit must be refused, and the limit itself accepted. */
  static uint8_t tooLong[CAPDLL_MAX_FRAME + 1];
  CHECK(CAPDLL_SendPacket(sendHandle, tooLong, sizeof tooLong) == 0);
  CHECK(CAPDLL_SendPacket(sendHandle, tooLong, CAPDLL_MAX_FRAME) == 1);
}

static void Settings(void) {
  _KERULE* rule = calloc(1, sizeof *rule);
  CHECK(rule != NULL);
  /* CHECK does not stop the run, so the null case needs its own way out. */
  if (!rule) return;
  /* The device reports the first four bytes as a little-endian word: 44 33 22 11 becomes
     0x11223344. */
  rule->byData[0] = 0x44;
  rule->byData[1] = 0x33;
  rule->byData[2] = 0x22;
  rule->byData[3] = 0x11;
  CHECK(CAPDLL_SetFilterRule(captureHandle, rule) != 0);
  CHECK(emu->Value(0, QXCAP_EMU_RULE_SET) == 1);
  CHECK(emu->Value(0, QXCAP_EMU_RULE_HEAD) == 0x11223344u);
  CHECK(CAPDLL_ReSetFilterRule(captureHandle) != 0);
  CHECK(emu->Value(0, QXCAP_EMU_RULE_SET) == 0);
  free(rule);
  CHECK(CAPDLL_SetProxy(0x1F90u) != 0);
  CHECK(emu->Value(0, QXCAP_EMU_PROXY) == 0x1F90u);
  CHECK(CAPDLL_SetNetMask(0x00FFFFFFu) != 0);
  CHECK(emu->Value(0, QXCAP_EMU_NETMASK) == 0x00FFFFFFu);
}

/* The reset callback was registered through CAPDLL_GetAdaptLists and the exception callback when
   the adapters were opened, so both steps must have run. */
static void Notifications(void) {
  CHECK(emu->RaiseReset() == 1);
  CHECK(WaitFor(&resets, 1));
  CHECK(emu->RaiseException(0) == 1);
  CHECK(WaitFor(&exceptions, 1));
  CHECK(atomic_load(&exceptionAdapter) == (uintptr_t)captureHandle);
}

static void CloseAndStop(void) {
  uint8_t frame[FRAME_LENGTH] = {0};
  CAPDLL_CloseAdapt(captureHandle);
  CHECK(emu->Value(0, QXCAP_EMU_ADAPTER_ID) == 0);
  /* Uses the old handle on purpose: after the close it must be refused. */
  CHECK(CAPDLL_SendPacket(captureHandle, frame, sizeof frame) == 0);
  /* The entry keeps its name: the adapter opens again. */
  captureHandle = CAPDLL_OpenAdaptComAndCap(u"emu0", CAPDLL_WORKMODE_NOPROMISC, OnPacket, OnException);
  CHECK(captureHandle != NULL);
  CAPDLL_CloseAdapt(captureHandle);
  CAPDLL_CloseAdapt(sendHandle);
  CAPDLL_StopCapturePacket();
  CHECK(emu->Value(0, QXCAP_EMU_DEVICE_OPENED) == 0);
  CHECK(emu->Value(0, QXCAP_EMU_RESET_EVENT) == 0);
  CAPDLL_StopCapturePacket(); /* nothing open: harmless */
}

int main(void) {
  emu = QXCapTestControl();
  /* A size other than this build's means the function table may be laid out differently, so
     nothing is called through it. */
  if (!emu || emu->size != sizeof *emu) {
    fprintf(stderr, "the emulated device's test control is missing\n");
    return 1;
  }
  SetUpDevice();
  ListAndDescribe();
  Open();
  Receive();
  Send();
  Settings();
  Notifications();
  CloseAndStop();
  const int failed = atomic_load(&failures);
  printf("lifecycle: %d passed, %d failed\n", checks - failed, failed);
  return failed ? 1 : 0;
}
