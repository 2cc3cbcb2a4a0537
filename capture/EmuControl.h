/* Test control of the emulated capture device, as a table of C functions. QXCapDll hands the table, when it is
 * loaded, to QXCapEmuAttach if the process defines that function (the test-support library lw_capture_test_support
 * does, and gives it back through QXCapTestControl). The library itself exports nothing of this.
 * Adapters are named by their index in the device's adapter list. */
#ifndef QXCAP_EMUCONTROL_H
#define QXCAP_EMUCONTROL_H

#include <stdint.h>

#include "capture/include/QXCapDll.h"

#define QXCAP_EMU_ALWAYS 0xFFFFFFFFu /* a fault that never wears off */
#define QXCAP_EMU_DEVICE_OPEN 0u     /* FailCall code: opening the device */

typedef struct QXCapEmuAdapter {
  const CAPDLL_WCHAR* name; /* NUL-terminated */
  uint8_t mac[6];
} QXCapEmuAdapter;

/* One entry of the system's adapter table (SetSystemAdapters). */
typedef struct QXCapEmuSystemAdapter {
  uint8_t mac[6];
  uint32_t addressCount;
  uint32_t addresses[8]; /* network byte order */
  uint32_t masks[8];
  uint32_t gatewayCount;
  uint32_t gateways[8];
} QXCapEmuSystemAdapter;

/* What Value reports. */
enum {
  QXCAP_EMU_ADAPTER_ID = 1, /* driver id while open, else 0 */
  QXCAP_EMU_CAPTURING,      /* 1 while the receive ring is filled */
  QXCAP_EMU_PROMISC,
  QXCAP_EMU_WORKMODE,
  QXCAP_EMU_STARTFLAG,
  QXCAP_EMU_DROPPED, /* frames the full receive ring refused */
  QXCAP_EMU_PROXY,   /* device-wide from here on; adapter ignored */
  QXCAP_EMU_NETMASK,
  QXCAP_EMU_RULE_SET,      /* 1 while a filter rule is set */
  QXCAP_EMU_RULE_HEAD,     /* first 4 bytes of the last rule */
  QXCAP_EMU_DEVICE_OPENED, /* 1 while the device is open */
  QXCAP_EMU_RESET_EVENT    /* 1 while a reset event is registered */
};

/* Event names (EventName): the four of an adapter, then the reset event. */
enum { QXCAP_EMU_EV_SEND = 0, QXCAP_EMU_EV_RECV, QXCAP_EMU_EV_EXCEPTION, QXCAP_EMU_EV_EXIT_SEND, QXCAP_EMU_EV_RESET };

typedef struct QXCapEmuControl {
  uint32_t size; /* sizeof(QXCapEmuControl) */
  /* Default adapters, the real system table, no faults, counters cleared. Adapters stay while any is open. */
  void (*Reset)(void);
  /* Replaces the adapter list; 0 while an adapter is open. */
  int (*SetAdapters)(const QXCapEmuAdapter* adapters, uint32_t count);
  /* Bytes answered to the list call instead of the adapters' names; null restores the names. */
  void (*SetListBytes)(const uint8_t* bytes, uint32_t length);
  void (*SetSystemAdapters)(const QXCapEmuSystemAdapter* adapters, uint32_t count);
  /* Writes a frame into the adapter's receive ring and signals the receive event: 1, or 0 when the adapter is
   * not capturing or the ring is full. */
  int (*Inject)(uint32_t adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag);
  int (*RaiseException)(uint32_t adapter);
  int (*RaiseReset)(void);
  /* While held, the device leaves the send ring undrained. */
  void (*HoldSend)(uint32_t adapter, int hold);
  /* Oldest frame drained from the send ring and not yet taken: 1 when one was taken. */
  int (*TakeSent)(uint32_t adapter, uint8_t* buffer, uint32_t capacity, uint32_t* length, uint8_t* kind, uint8_t* flag);
  uint64_t (*SentCount)(uint32_t adapter);
  /* 1 once SentCount reached count, 0 after timeoutMs. */
  int (*WaitSent)(uint32_t adapter, uint64_t count, uint32_t timeoutMs);
  /* Whether drained frames are kept for TakeSent (the default); counting goes on either way. */
  void (*KeepSent)(int keep);
  /* The next times calls with this control code (or QXCAP_EMU_DEVICE_OPEN) fail. */
  void (*FailCall)(uint32_t code, uint32_t times);
  /* The next times adapter opens succeed with adapter id 0. */
  void (*ZeroAdapterId)(uint32_t times);
  /* The next times shared-memory calls succeed without mapping the rings. */
  void (*UnmapRings)(uint32_t times);
  /* The next times event creations fail. */
  void (*FailEvents)(uint32_t times);
  uint32_t (*CallCount)(uint32_t code);
  /* The adapter's mapped receive (send = 0) or send ring, or null. */
  uint8_t* (*Ring)(uint32_t adapter, int send);
  uint32_t (*Value)(uint32_t adapter, uint32_t what);
  /* The name the adapter registered for an event: its length in code units (copied NUL-terminated), 0 if none. */
  uint32_t (*EventName)(uint32_t adapter, uint32_t which, CAPDLL_WCHAR* buffer, uint32_t units);
  /* Frames the AF_PACKET backend takes from its socket at a time (1 to 128, 64 by default), before it signals the
   * receive event once; for captures started from here on. */
  void (*SetFeedBatch)(uint32_t frames);
} QXCapEmuControl;

#ifdef __cplusplus
extern "C" {
#endif
/* Defined by a test-support library, never by QXCapDll. */
void QXCapEmuAttach(const QXCapEmuControl* control);
/* lw_capture_test_support: the attached table, or null. */
const QXCapEmuControl* QXCapTestControl(void);
#ifdef __cplusplus
}
#endif

#endif /* QXCAP_EMUCONTROL_H */
