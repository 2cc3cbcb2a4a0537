// The emulated capture device fed from AF_PACKET sockets: each adapter is a named network interface. Frames that
// the interface receives fill the adapter's receive ring (kind 1, or kind 4 for frames this host sent out, which
// are never forwarded), and frames drained from the send ring go out on the interface.
//
// The device has no threads of its own: the socket is the source of the adapter's receive event (CCapEvent), so
// the thread that waits on that event takes the frames waiting on the socket into the ring, a batch per call; and
// the send event has a sink, so the thread that signals it sends what waits in the send ring, as a frame given to
// send() goes out on the caller's thread. A kernel driver's work, too, runs in the kernel and not on a thread of
// the process. It keeps no copies of the frames it sent.
#pragma once

#include <string>
#include <vector>

#include "capture/EmuDevice.h"

// Receive buffer of each adapter's socket: room for bursts of many thousand frames while the library is busy
// (far more than the system's default, as a capture driver's own queue would hold).
constexpr int kPacketSocketBuffer = 16 << 20;

class CSocketBatch;

class CPacketDevice : public CEmuDevice {
 public:
  explicit CPacketDevice(const std::vector<std::string>& interfaces);
  ~CPacketDevice() override;

 protected:
  bool AttachAdapter(EmuAdapter& adapter) override;
  void DetachAdapter(EmuAdapter& adapter) override;
  bool StartFeed(EmuAdapter& adapter) override;
  void StopFeed(EmuAdapter& adapter) override;
  void StartDrain(EmuAdapter& adapter) override;
  void StopDrain(EmuAdapter& adapter) override;
  void SetPromiscuous(EmuAdapter& adapter) override;
  void Transmit(EmuAdapter& adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag) override;

 private:
  // Takes one batch from the socket into the receive ring (a full ring drops what it refuses): true when it took
  // any, so that more may follow.
  bool Pump(EmuAdapter& adapter, CSocketBatch& batch);
};
