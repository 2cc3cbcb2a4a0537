// The capture driver's interface as the library uses it: the device path, the control codes (device type 0x12,
// buffered, any access) and the records that cross the control calls. All multi-byte fields are little-endian.
#pragma once

#include <cstdint>

#include "capture/include/QXCapDll.h"

inline constexpr char16_t kCapDevicePath[] = u"\\\\.\\Zuzuzuvo";

constexpr uint32_t kCapDeviceType = 0x12;
constexpr uint32_t kCapMethodBuffered = 0;
constexpr uint32_t kCapAnyAccess = 0;

constexpr uint32_t ZUZUZUVO_GET_ADATPTLIST = 0x122004;
constexpr uint32_t ZUZUZUVO_OPEN_ADAPTER = 0x122008;
constexpr uint32_t ZUZUZUVO_CLOSE_ADAPTER = 0x12200c;
constexpr uint32_t ZUZUZUVO_LOCK_SHAREMEMORY = 0x12202c;
constexpr uint32_t ZUZUZUVO_START_CAPTURE = 0x122048;
constexpr uint32_t ZUZUZUVO_SET_RESET_EVENT = 0x12204c;
constexpr uint32_t ZUZUZUVO_STOP_CAPTURE = 0x12205c;
constexpr uint32_t ZUZUZUVO_GET_ADAPTINFO = 0x122088;
constexpr uint32_t ZUZUZUVO_SET_ADAPTINFO = 0x122090;
constexpr uint32_t ZUZUZUVO_SET_FILTER_RULE = 0x122098;
constexpr uint32_t ZUZUZUVO_RESET_FILTER_RULE = 0x12209c;
constexpr uint32_t ZUZUZUVO_SET_NETMASK = 0x1220a0;
constexpr uint32_t ZUZUZUVO_SET_PROXY = 0x1220a4;
constexpr uint32_t ZUZUZUVO_SET_PROMISC = 0x1221d0;
constexpr uint32_t ZUZUZUVO_SET_WORKMODE = 0x122200;
constexpr uint32_t ZUZUZUVO_CREATE_EVENTS = 0x122228;

constexpr uint32_t kCapNameUnits = 256;  // every name field: 255 code units and a NUL

#pragma pack(push, 1)
// The rings are mapped into this process, whose addresses are 64 bits wide: the two ring addresses are u64, so the
// record is 20 bytes (id at +0, receive ring at +4, send ring at +12).
struct CapShareMemory {
  uint32_t dwAdapterId;
  uint64_t qwRecvRing;
  uint64_t qwSendRing;
};
#pragma pack(pop)
static_assert(sizeof(CapShareMemory) == 20);

// Event handles are the driver seam's 32-bit handles, so the record keeps its 2,068 bytes.
struct CapEventRecord {
  uint32_t dwAdapterId;
  uint32_t hSend;
  uint32_t hRecv;
  uint32_t hException;
  uint32_t hExitSend;
  char16_t szSend[kCapNameUnits];
  char16_t szRecv[kCapNameUnits];
  char16_t szException[kCapNameUnits];
  char16_t szExitSend[kCapNameUnits];
};
static_assert(sizeof(CapEventRecord) == 2068);

struct CapResetEventRecord {
  uint32_t hEvent;
  char16_t szName[kCapNameUnits];
};
static_assert(sizeof(CapResetEventRecord) == 516);

// {adapter id, value}: start of capture (start flag), stop of capture (0), work mode.
struct CapIdValue {
  uint32_t dwAdapterId;
  uint32_t dwValue;
};
static_assert(sizeof(CapIdValue) == 8);

// The adapter-information exchange: a driver-defined u32 prefix, then ADAPTINFO.
constexpr uint32_t kCapAdaptInfoIoSize = 4 + sizeof(ADAPTINFO);
static_assert(kCapAdaptInfoIoSize == 722);
