// The seam between the capture library and its capture driver: the device opened by path, synchronous control
// calls with in and out buffers, and named auto-reset events. Two backends implement it: the emulated device
// (CEmuDevice) and the emulated device fed from AF_PACKET sockets (CPacketDevice).
#pragma once

#include <cstdint>

#include "capture/CapEvent.h"

class IQXCapDriver {
 public:
  virtual ~IQXCapDriver() = default;

  // The device handle, or 0. One handle at a time: the device is opened without sharing.
  virtual uint32_t Open(const char16_t* path) = 0;
  // One control call; returned receives the bytes written to out.
  virtual bool Control(uint32_t device, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                       uint32_t* returned) = 0;
  virtual void Close(uint32_t device) = 0;

  // Auto-reset events, not signalled when created; a null name makes an unnamed one. Handles are never 0.
  virtual uint32_t CreateEvent(const char16_t* name) = 0;
  virtual bool SetEvent(uint32_t event) = 0;
  // The index of the event whose signal was taken, kCapWaitTimeout or kCapWaitFailed (CapEvent.h).
  virtual int WaitEvents(const uint32_t* events, uint32_t count, uint32_t timeoutMs) = 0;
  virtual void CloseEvent(uint32_t event) = 0;
  // The event behind a handle (empty when there is none), for a thread that sets or waits on it for every batch.
  virtual CCapEvent ResolveEvent(uint32_t event) = 0;
};

// The process's driver, chosen on first use from the QXCAP_DRIVER environment variable.
IQXCapDriver& QXCapDriver();
