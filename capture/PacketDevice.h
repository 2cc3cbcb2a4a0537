// The emulated capture device fed from AF_PACKET sockets: each adapter is a named network interface. Frames that
// the interface receives fill the adapter's receive ring (kind 1, or kind 4 for frames this host sent out, which
// are never forwarded), and frames drained from the send ring go out on the interface.
#pragma once

#include <string>
#include <vector>

#include "capture/EmuDevice.h"

// Receive buffer of each adapter's socket: room for a burst of several thousand frames while the feed is not
// scheduled (more than the system's default, as a capture driver's own queue would hold).
constexpr int kPacketSocketBuffer = 4 << 20;

class CPacketDevice : public CEmuDevice {
 public:
  explicit CPacketDevice(const std::vector<std::string>& interfaces);
  ~CPacketDevice() override;

 protected:
  bool AttachAdapter(EmuAdapter& adapter) override;
  void DetachAdapter(EmuAdapter& adapter) override;
  bool StartFeed(EmuAdapter& adapter) override;
  void StopFeed(EmuAdapter& adapter) override;
  void SetPromiscuous(EmuAdapter& adapter) override;
  void Transmit(EmuAdapter& adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag) override;

 private:
  // Takes up to batch frames per call from the socket and hands each call's frames to the ring at once.
  void FeedLoop(EmuAdapter* adapter, uint32_t batch);
  // Puts every frame into the ring, waiting for room while it is full: false when the feed is to stop.
  bool Hand(EmuAdapter& adapter, const EmuFrame* frames, uint32_t count);
};
