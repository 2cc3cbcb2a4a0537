/* QXCapDll, the packet capture library: lists the capture driver's adapters, opens one for capture and raw sending
 * through two shared-memory rings, hands captured frames to the caller's packet callback and passes a filter rule,
 * a proxy value and a net mask to the driver. Usable from C and from C++.
 *
 * Calling order: CAPDLL_GetAdaptLists first (it opens the device; a non-null reset callback sets up the reset
 * notification, also when the device is already open); the setters whenever the device is open; each adapter
 * opened once until it is closed (opening it again fails); CAPDLL_SendPacket from any thread, also from inside a
 * packet callback; CAPDLL_CloseAdapt per adapter and CAPDLL_StopCapturePacket at the end. Listing again keeps the
 * entries, and so the handles, of open adapters. The management calls (all but CAPDLL_SendPacket) are made from
 * one thread at a time; a callback may make them too. Failures are reported only as 0 or a null handle.
 *
 * Callbacks: packet callbacks of all adapters never run at the same time. The frame and the kind and flag bytes
 * lie in shared memory and are valid only during the call, and no longer once the callback closed its adapter.
 * Library threads are stopped through events and joined, never killed: a callback that never returns holds up the
 * close of its adapter.
 *
 * Driver backends, chosen when the library first needs its driver:
 *   QXCAP_DRIVER unset or "emulated"   the emulated capture device inside the library (the default);
 *   QXCAP_DRIVER="afpacket:IF1,IF2"    the emulated device fed from AF_PACKET sockets on the named interfaces:
 *                                      their frames arrive through the receive ring, and what the library sends
 *                                      goes out on the interface (needs CAP_NET_RAW);
 *   any other value                    no device: CAPDLL_GetAdaptLists returns 0.
 * Test hook: a test-support library that defines QXCapEmuAttach (capture/EmuControl.h) receives the control table
 * of the emulated device when the library is loaded, through which tests inject frames and faults.
 */
#ifndef QXCAPDLL_H
#define QXCAPDLL_H

#include <stdint.h>

#if defined(__GNUC__)
#define CAPDLL_API __attribute__((visibility("default")))
#else
#define CAPDLL_API
#endif

/* Wide text is UTF-16. */
#ifdef __cplusplus
typedef char16_t CAPDLL_WCHAR;
#else
typedef uint16_t CAPDLL_WCHAR;
#endif

/* The handle of an open adapter: the address of its entry in the library's table. */
typedef void* CAPDLL_HANDLE;

#define CAPDLL_MAX_FRAME 4086u       /* longest frame that CAPDLL_SendPacket can send */
#define CAPDLL_KERULE_SIZE 2229836u  /* the filter rule record, passed to the driver unread */
#define CAPDLL_WORKMODE_NOFORWARD 0u /* received frames are not forwarded */
#define CAPDLL_WORKMODE_NOPROMISC 2u /* the capture open does not request promiscuous mode */
#define CAPDLL_KIND_NOFORWARD 4u     /* a received record of this kind is never forwarded */

#pragma pack(push, 1)
/* An adapter's addresses as the driver keeps them; the library writes only the address fields. 718 bytes. */
typedef struct ADAPTINFO {
  uint32_t dwIpCount;    /* 0 to 5 */
  uint32_t dwIp[5];      /* IPv4 addresses, network byte order */
  uint32_t dwMask[5];    /* net masks, network byte order */
  uint32_t dwGateway[5]; /* gateways, network byte order */
  uint8_t byDriver1[8];
  uint8_t byMac[6];
  uint8_t byDriver2[640];
} ADAPTINFO;

/* The driver's filter rule; its layout belongs to the driver. */
typedef struct _KERULE {
  uint8_t byData[CAPDLL_KERULE_SIZE];
} _KERULE;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ADAPTINFO) == 718, "ADAPTINFO is 718 bytes");
extern "C" {
#endif

/* frame, kind and flag lie in the receive ring; the callback may change the kind byte (kind 4 is not forwarded). */
typedef void (*PacketCallback)(CAPDLL_HANDLE adapter, void* context, const uint8_t* frame, uint32_t length,
                               uint8_t* kind, uint8_t* flag);
typedef void (*ExceptionCallback)(CAPDLL_HANDLE adapter, void* context);
typedef void (*ResetCallback)(void);

/* "netsnare 3.6" (static). */
CAPDLL_API const char* CAPDLL_GetVersion(void);
CAPDLL_API const char* CAPDLL_GetVersion1(void);

/* Fills buffer (*length bytes) with the driver's adapter-name list and sets *length to the bytes returned.
 * 1, or 0 when the device cannot be opened (*length := 0). */
CAPDLL_API int32_t CAPDLL_GetAdaptLists(void* buffer, uint32_t* length, ResetCallback onReset);

/* 1 when info was filled, else 0. */
CAPDLL_API int32_t CAPDLL_GetAdaptInfo(const CAPDLL_WCHAR* name, ADAPTINFO* info);

/* Opens a listed adapter for capture and sending. A handle, or null. */
CAPDLL_API CAPDLL_HANDLE CAPDLL_OpenAdaptComAndCap(const CAPDLL_WCHAR* name, uint32_t workMode, PacketCallback onPacket,
                                                   ExceptionCallback onException);
/* Opens a listed adapter mainly for sending; startFlag goes to the driver's start of capture. A handle, or null. */
CAPDLL_API CAPDLL_HANDLE CAPDLL_OpenAdaptOnlyCommunicate(const CAPDLL_WCHAR* name, uint32_t workMode,
                                                         uint32_t startFlag, PacketCallback onPacket,
                                                         ExceptionCallback onException);

/* 1 when the frame was written into the send ring; 0 for a null or closed handle, a frame longer than
 * CAPDLL_MAX_FRAME or a full send ring (the frame is lost). */
CAPDLL_API int32_t CAPDLL_SendPacket(CAPDLL_HANDLE adapter, const uint8_t* frame, uint32_t length);

/* The rule is global: the handle selects nothing. Non-zero on success. */
CAPDLL_API int32_t CAPDLL_SetFilterRule(CAPDLL_HANDLE adapter, const _KERULE* rule);
CAPDLL_API int32_t CAPDLL_ReSetFilterRule(CAPDLL_HANDLE adapter);
CAPDLL_API int32_t CAPDLL_SetProxy(uint32_t value);
CAPDLL_API int32_t CAPDLL_SetNetMask(uint32_t value);

/* An unknown handle is ignored; the entry keeps its name, so the adapter can be opened again. */
CAPDLL_API void CAPDLL_CloseAdapt(CAPDLL_HANDLE adapter);
/* Closes every adapter and the device and ends the reset notification. */
CAPDLL_API void CAPDLL_StopCapturePacket(void);

/* Not used; 0. */
extern CAPDLL_API uint32_t nQXCapDll;

#ifdef __cplusplus
}

/* Carries no data. */
class CAPDLL_API CQXCapDll {
 public:
  CQXCapDll();
  CQXCapDll& operator=(const CQXCapDll& other);
};
#endif

#endif /* QXCAPDLL_H */
