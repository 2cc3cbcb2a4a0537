// The capture library's process state: the device handle, the reset notification, the table of 20 adapters whose
// entry addresses are the callers' handles, and the process-wide callback lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/CapEvent.h"
#include "capture/CapLock.h"
#include "capture/DriverRecords.h"
#include "capture/NameList.h"
#include "capture/include/QXCapDll.h"

struct CapReceiveContext;

// A short-lived thread that runs one exception callback; done is set when the callback has returned.
struct CapExceptionThread {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

struct CapAdapter {
  uint32_t dwWorkMode = 0;
  uint32_t dwPromisc = 0;
  uint32_t dwAdapterId = 0;  // 0 while the adapter is not open
  char16_t szName[kCapNameUnits] = {};
  CapShareMemory shareMemory = {};
  ADAPTINFO adaptInfo = {};
  CapEventRecord events = {};
  uint32_t hExitEvent = 0;  // the receive thread's
  std::thread receiveThread;
  std::shared_ptr<CapReceiveContext> receive;
  PacketCallback packetCallback = nullptr;
  ExceptionCallback exceptionCallback = nullptr;
  void* context = nullptr;  // always null
  // The adapter lock serialises the writers of the send ring. It lives as long as the entry, so that a sender
  // never waits on a freed lock; lockExists and sendRing, under it, say whether the adapter takes frames, and the
  // send and exception events are resolved once for every sender.
  CCapLock lock;
  bool lockExists = false;
  uint8_t* sendRing = nullptr;
  CCapEvent sendEvent;
  CCapEvent exceptionEvent;
  std::atomic<bool> sendDamageReported{false};
  std::mutex exceptionMutex;
  std::vector<CapExceptionThread> exceptionThreads;
  bool listed = false;  // the entry holds an adapter of the last listing, or an open one
};

struct CapProcess {
  uint32_t hDevice = 0;
  std::atomic<ResetCallback> resetCallback{nullptr};
  CapResetEventRecord resetEvent = {};
  uint32_t hResetExit = 0;
  std::thread resetThread;
  std::shared_ptr<std::atomic<bool>> resetStop;
  uint32_t adapterCount = 0;
  CapAdapter adapters[kCapMaxAdapters];
  CCapLock callbackLock;  // serialises the packet callbacks of all adapters
};

// Created at load and never destroyed, since library threads may outlive the caller's last call.
CapProcess& CapState();
// The entry whose address is handle, or null.
CapAdapter* CapFindByHandle(CAPDLL_HANDLE handle);
